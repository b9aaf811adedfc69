# Sourced by the scripts that run the program on the shipped example.
#
# example_answers writes answers that design the example (any system of up to
# 100 lines whose flows fit pipes of 2 m at 1 m/s) at a fixed speed of 1 m/s
# with pipes of 2 m, whatever the number of iteration rounds of each line: the
# empty answers after the speed cover the pauses of up to 20 rounds, and those
# left over reach the diameter question as a diameter of 0, whose y/D is that
# of the last row searched, above 0.9, so the question is asked again. Answers
# left at the end stay unread.
example_answers() {
  printf '\n\n1\n'                      # the two pauses, the menu: fixed speed
  for _ in $(seq 1 100); do
    printf '\n1\n'                       # the catchment pause, the speed
    for _ in $(seq 1 21); do printf '\n'; done
    printf '2\n1\n\n'                    # D, accept the line, the end-of-line pause
  done
}
