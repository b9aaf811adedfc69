# Tests of the Windows program, run under Wine on the build machine. The
# GoogleTest suites are not built for Windows; what is checked here is the
# program itself: that it needs no DLL beside it, and that it writes the same
# console bytes, report and files as on Linux for the same answers.
include_guard(GLOBAL)
enable_testing()

# The launcher of the toolchain file (/bin/sh and wine-run.sh).
set(WINE_RUN ${CMAKE_CROSSCOMPILING_EMULATOR})
if(NOT WINE_RUN)
  set(WINE_RUN /bin/sh ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh)
endif()
string(REPLACE ";" "|" wine_run_words "${WINE_RUN}")
set(windows_tests_dir ${PROJECT_BINARY_DIR}/windows-tests)

# A new Wine folder is made on first use; making it once, before the runs,
# keeps its messages out of their standard error and the runs from racing.
add_test(NAME windows_wine_folder COMMAND ${WINE_RUN} wineboot --init)
set_tests_properties(windows_wine_folder PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)

add_test(NAME windows_program_is_static
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:stormsewer>
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckStaticProgram.cmake)

# One run of the program: the files of `input_dir` and the `extra_inputs`
# ("|" between files) in a fresh folder, `answers` as standard input, then
# standard output, the files written and the exit status checked against
# `expected_dir` and `status`.
function(stormsewer_windows_scenario name input_dir extra_inputs answers expected_dir status)
  add_test(NAME windows_${name}
    COMMAND ${CMAKE_COMMAND}
            -DPROGRAM=$<TARGET_FILE:stormsewer>
            -DEMULATOR=${wine_run_words}
            -DINPUT_DIR=${input_dir}
            -DEXTRA_INPUTS=${extra_inputs}
            -DANSWERS=${answers}
            -DEXPECTED_DIR=${expected_dir}
            -DEXPECTED_STATUS=${status}
            -DWORK_DIR=${windows_tests_dir}/${name}
            -P ${PROJECT_SOURCE_DIR}/cmake/RunScenario.cmake)
  set_tests_properties(windows_${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 180)
endfunction()

# The smoke run: a system of two lines, read from a file with CR LF line ends
# as written on Windows and from one with LF line ends, with the shipped duct
# table; the answers end before the menu is answered, so the run stops there
# with status 1, its report holding the head alone. Answers from the null
# device (NUL on Windows) are no console either, although _isatty says so: no
# prompt may show.
set(smoke ${PROJECT_SOURCE_DIR}/tests/windows/smoke)
# name | input folder | answers | exit status
set(smoke_cases
  "smoke_crlf_input|crlf|${smoke}/answers_blank_lines|1"
  "smoke_lf_input|lf|${smoke}/answers_none|1"
  "smoke_null_device_answers|crlf|/dev/null|1")
foreach(case IN LISTS smoke_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 input)
  list(GET fields 2 answers)
  list(GET fields 3 status)
  stormsewer_windows_scenario(${name} ${smoke}/${input} ${PROJECT_SOURCE_DIR}/data/circular_duct.dat
    ${answers} ${smoke}/expected ${status})
endforeach()

# The Windows program behind one path, for test drivers that take a program
# to run: stormsewer-under-wine runs stormsewer.exe under Wine with the
# arguments and standard streams it is given.
set(program_under_wine ${PROJECT_BINARY_DIR}/stormsewer-under-wine)
file(GENERATE OUTPUT ${program_under_wine}
  CONTENT "#!/bin/sh\nexec /bin/sh '${PROJECT_SOURCE_DIR}/cmake/wine-run.sh' '$<TARGET_FILE:stormsewer>' \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The end-to-end scenarios of the Linux build, run against the Windows program:
# the same expected console bytes, reports, copies and exit statuses. Their
# GoogleTest driver is a Linux program, taken from a Linux build of this tree
# (the default preset's, unless told otherwise), and split into shards that
# run side by side.
set(STORMSEWER_HOST_TESTS_DIR ${PROJECT_SOURCE_DIR}/build/tests CACHE PATH
  "Test programs of a Linux build of this tree, run against the Windows program")
set(host_e2e_tests ${STORMSEWER_HOST_TESTS_DIR}/e2e_tests)
set(e2e_shards 8)
if(EXISTS ${host_e2e_tests})
  math(EXPR last_shard "${e2e_shards} - 1")
  foreach(shard RANGE ${last_shard})
    set(shard_dir ${windows_tests_dir}/e2e_shard_${shard})
    file(MAKE_DIRECTORY ${shard_dir})
    add_test(NAME windows_e2e_shard_${shard}
      COMMAND ${CMAKE_COMMAND} -E env
              GTEST_TOTAL_SHARDS=${e2e_shards} GTEST_SHARD_INDEX=${shard}
              STORMSEWER_BINARY=${program_under_wine}
              STORMSEWER_SOURCE_DIR=${PROJECT_SOURCE_DIR}
              ${host_e2e_tests}
      WORKING_DIRECTORY ${shard_dir})
    set_tests_properties(windows_e2e_shard_${shard} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)
  endforeach()
else()
  message(STATUS "No ${host_e2e_tests}: build the default preset first to run the "
                 "end-to-end scenarios against the Windows program")
endif()

# The program in a real terminal (tmux), through the Windows console layer:
# Wine gives the program a console of its own on the terminal, so prompts,
# clears, echo and line editing take the same road as in a Windows console.
set(terminal_session ${PROJECT_SOURCE_DIR}/tests/terminal/terminal_session.sh)
find_program(STORMSEWER_TMUX tmux)
if(STORMSEWER_TMUX AND EXISTS ${terminal_session})
  add_test(NAME windows_terminal_session
    COMMAND bash ${terminal_session} ${program_under_wine} ${PROJECT_SOURCE_DIR})
  set_tests_properties(windows_terminal_session PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 180)
endif()
