# The sanitizer build: AddressSanitizer and UndefinedBehaviorSanitizer over
# the program, its libraries and the whole test suite, every finding fatal.
#
# GCC leaves float-cast-overflow out of -fsanitize=undefined (clang has it
# in); it is named here because a NaN or an out-of-range value converted to an
# integer (a table row, a 16-bit kind, a count) is exactly what bad input can
# bring about in this program.
option(STORMSEWER_SANITIZE "Build everything with AddressSanitizer and UBSan" OFF)

if(STORMSEWER_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "STORMSEWER_SANITIZE needs GCC or Clang")
  endif()
  set(stormsewer_sanitizer_flags
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_compile_options(${stormsewer_sanitizer_flags})
  add_link_options(${stormsewer_sanitizer_flags})
endif()
