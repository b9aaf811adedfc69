# Runs the program once on a scenario and checks what it left, byte for byte.
#
#   cmake -DPROGRAM=<exe> [-DEMULATOR=<launcher|args>] -DINPUT_DIR=<dir>
#         [-DEXTRA_INPUTS=<file|file...>] -DANSWERS=<file> -DEXPECTED_DIR=<dir>
#         [-DEXPECTED_STATUS=<n>] -DWORK_DIR=<dir> -P RunScenario.cmake
#
# The files of INPUT_DIR and the EXTRA_INPUTS (the shipped duct table, say)
# are copied into a fresh WORK_DIR/folder, where the
# program runs with ANSWERS as its standard input, behind EMULATOR when one is
# given (its words separated by "|", since a list would not survive the test
# command line). Then:
# - its exit status must be EXPECTED_STATUS (0 when not given);
# - EXPECTED_DIR/stdout must equal its standard output;
# - every other file of EXPECTED_DIR must equal the file of that name that the
#   run left in its folder;
# - the run must leave no file that is neither an input nor expected (a copy
#   of the input written by a run that should have stopped, for instance).
cmake_minimum_required(VERSION 3.25)

foreach(required PROGRAM INPUT_DIR ANSWERS EXPECTED_DIR WORK_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RunScenario: ${required} is not set")
  endif()
endforeach()
if(NOT DEFINED EXPECTED_STATUS)
  set(EXPECTED_STATUS 0)
endif()
string(REPLACE "|" ";" launcher "${EMULATOR}")

set(folder "${WORK_DIR}/folder")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${folder}")

file(GLOB inputs RELATIVE "${INPUT_DIR}" "${INPUT_DIR}/*")
foreach(name IN LISTS inputs)
  file(COPY "${INPUT_DIR}/${name}" DESTINATION "${folder}")
endforeach()
string(REPLACE "|" ";" extra_inputs "${EXTRA_INPUTS}")
foreach(path IN LISTS extra_inputs)
  file(COPY "${path}" DESTINATION "${folder}")
  get_filename_component(name "${path}" NAME)
  list(APPEND inputs "${name}")
endforeach()

execute_process(
  COMMAND ${launcher} "${PROGRAM}"
  WORKING_DIRECTORY "${folder}"
  INPUT_FILE "${ANSWERS}"
  OUTPUT_FILE "${WORK_DIR}/stdout"
  ERROR_FILE "${WORK_DIR}/stderr"
  RESULT_VARIABLE status
  TIMEOUT 120)

set(failures "")

# Offset of the first byte where two files differ, for the message.
function(first_difference expected actual result)
  file(READ "${expected}" left HEX)
  file(READ "${actual}" right HEX)
  string(LENGTH "${left}" left_length)
  string(LENGTH "${right}" right_length)
  set(offset 0)
  set(step 64)
  while(offset LESS left_length AND offset LESS right_length)
    string(SUBSTRING "${left}" ${offset} ${step} left_part)
    string(SUBSTRING "${right}" ${offset} ${step} right_part)
    if(NOT left_part STREQUAL right_part)
      if(step EQUAL 2)
        break()
      endif()
      set(step 2)
      continue()
    endif()
    math(EXPR offset "${offset} + ${step}")
  endwhile()
  math(EXPR byte "${offset} / 2")
  math(EXPR left_bytes "${left_length} / 2")
  math(EXPR right_bytes "${right_length} / 2")
  set(${result} "first difference at byte ${byte} (expected ${left_bytes} bytes, got ${right_bytes})" PARENT_SCOPE)
endfunction()

function(compare expected actual label)
  if(NOT EXISTS "${actual}")
    set(failures "${failures}\n  ${label}: not written" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${expected}" "${actual}"
    RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
  if(different)
    first_difference("${expected}" "${actual}" where)
    set(failures "${failures}\n  ${label}: differs from ${expected}, ${where}; see ${actual}" PARENT_SCOPE)
  endif()
endfunction()

if(NOT status STREQUAL EXPECTED_STATUS)
  set(failures "${failures}\n  exit status: expected ${EXPECTED_STATUS}, got ${status}")
endif()

compare("${EXPECTED_DIR}/stdout" "${WORK_DIR}/stdout" "standard output")

file(GLOB expected_files RELATIVE "${EXPECTED_DIR}" "${EXPECTED_DIR}/*")
list(REMOVE_ITEM expected_files stdout)
foreach(name IN LISTS expected_files)
  compare("${EXPECTED_DIR}/${name}" "${folder}/${name}" "${name}")
endforeach()

file(GLOB left_behind RELATIVE "${folder}" "${folder}/*")
foreach(name IN LISTS left_behind)
  if(NOT name IN_LIST inputs AND NOT name IN_LIST expected_files)
    set(failures "${failures}\n  ${name}: written, but not expected")
  endif()
endforeach()

if(failures)
  file(READ "${WORK_DIR}/stderr" errors)
  message(FATAL_ERROR "Scenario ${EXPECTED_DIR} with answers ${ANSWERS}:${failures}\n"
    "standard error:\n${errors}")
endif()
