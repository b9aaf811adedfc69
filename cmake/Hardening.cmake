# The hardening a Linux distribution expects of a packaged program: a
# position-independent executable, stack protection, the checked variants of
# the C library's buffer functions, and a relocation table made read-only
# before the program starts. None of it changes what the program computes.
#
# The sanitizer build is left alone (ASan brings its own checks and does not
# mix with the checked C library), and so is the Windows program (MinGW's
# stack protector needs a runtime library the static program would carry).
option(STORMSEWER_HARDEN "Build with the hardening flags of a packaged program" ON)

if(STORMSEWER_HARDEN AND NOT STORMSEWER_SANITIZE AND NOT WIN32 AND NOT MSVC)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  # The checked functions need the optimizer; an unoptimized build would only warn.
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
