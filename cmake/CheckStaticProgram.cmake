# Fails when a Windows program imports a DLL of the MinGW runtime (libstdc++,
# libgcc, libwinpthread, ...), which a user would not have beside it: such a
# program was not linked with -static. Windows' own DLLs never start with
# "lib".
#
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -P CheckStaticProgram.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}"
  OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} imports no DLL at all: not a Windows program?")
endif()
set(runtime "")
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" lower)
  if(lower MATCHES "^lib")
    list(APPEND runtime "${dll}")
  endif()
endforeach()
if(runtime)
  message(FATAL_ERROR "${PROGRAM} needs ${runtime} beside it; link it with -static")
endif()
