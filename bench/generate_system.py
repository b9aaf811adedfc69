#!/usr/bin/env python3
"""Writes a large storm sewer system for the benchmark, and an answers file.

The system is a few long branches: each begins with an EXT line and runs on
with many INT lines of tiny surfaces, with a MAIN line now and then. So the
sums of every kind of line run over long ranges: an INT line gathers its
whole branch so far, a MAIN line every line from line 1.

The answers are "1" for the two pauses before the menu, the design mode at
the menu, then "1" for every later question: a fixed value (v, TAU or i) of
1, D = 1, accepting each line, and any pause. The surfaces are small enough that a pipe of 1 m always carries
the flow, so no question ever repeats without end: the speed mode never
meets y/D > 0.9, and the shear-stress and slope modes never meet the
y/D > 1 question (whose answer 1 would ask for D = 1 again, for ever).

Usage: generate_system.py [--compact] LINES FOLDER [MODE...]
Writes FOLDER/input_system.dat and FOLDER/answers_MODE for each MODE
(default: 1 2 3). With --compact the records have empty descriptions and
LF line ends, 20 bytes each: the label (the line number in five base-36
digits), a surface of 1 m2, a length of 1 to 9 m, a PHI of 0.1 and the kind,
each followed by a comma: about the most lines a file of its size holds.
"""

import os
import random
import sys

BRANCH_LENGTH = 5000    # lines from one EXT line to the next
MAIN_EVERY = 97         # every 97th line of a branch is a MAIN line
SEED = 20240611         # the same system for the same number of lines

# A line takes at most 25 answers (speed mode: the catchment pause, v, 20
# iteration pauses, D, the confirmation and the end-of-line pause); the
# shear-stress and slope modes take fewer (at most 11 iteration pauses, the
# first D and the y/D of the non-convergence question). After the lines the
# run takes one more, the last pause; a few spare answers are never read.
ANSWERS_PER_LINE = 25
SPARE_ANSWERS = 8

HEADER = (
    "Benchmark system\r\n"
    "long branches of small INT lines with MAIN lines between them\r\n"
    "80, KS roughness of the pipes\r\n"
    "40, a of the rainfall curve\r\n"
    "0.5, n of the rainfall curve\r\n"
    "0, variability of the runoff coefficient\r\n"
    "40, first value of v0\r\n"
    "0.001, tolerance MIN\r\n"
    "{count}, number of lines\r\n"
    "Lines\r\n"
)


def kind_of(k):
    """EXT at the head of each branch, MAIN now and then, INT otherwise."""
    place = (k - 1) % BRANCH_LENGTH
    if place == 0:
        return 0
    if place % MAIN_EVERY == 0:
        return 2
    return 1


def system_text(count):
    rng = random.Random(SEED)
    parts = [HEADER.format(count=count)]
    for k in range(1, count + 1):
        surface_m2 = rng.choice(("0.5", "0.75", "1", "1.25", "1.5"))
        length_m = str(rng.randrange(20, 81))
        phi = rng.choice(("0.3", "0.45", "0.6", "0.75", "0.9"))
        parts.append(
            f"L{k}, line {k}\r\n"
            f"{surface_m2}, surface in m2\r\n"
            f"{length_m}, length in m\r\n"
            f"{phi}, PHI\r\n"
            f"{kind_of(k)}, kind\r\n"
        )
    return "".join(parts)


def base36(number, places):
    digits = "0123456789abcdefghijklmnopqrstuvwxyz"
    text = ""
    for _ in range(places):
        number, digit = divmod(number, 36)
        text = digits[digit] + text
    return text


def compact_system_text(count):
    rng = random.Random(SEED)
    parts = [HEADER.format(count=count)]
    for k in range(1, count + 1):
        length_m = rng.randrange(1, 10)
        parts.append(f"{base36(k, 5)},\n1,\n{length_m},\n.1,\n{kind_of(k)},\n")
    return "".join(parts)


def answers_text(count, mode):
    before_menu = "1\n1\n"  # the pauses after the data block and the report head
    return before_menu + f"{mode}\n" + "1\n" * (count * ANSWERS_PER_LINE + SPARE_ANSWERS)


def main(arguments):
    compact = arguments[:1] == ["--compact"]
    if compact:
        arguments = arguments[1:]
    if len(arguments) < 2:
        sys.stderr.write(__doc__)
        return 2
    count = int(arguments[0])
    folder = arguments[1]
    modes = arguments[2:] or ["1", "2", "3"]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "input_system.dat"), "w", newline="") as out:
        out.write(compact_system_text(count) if compact else system_text(count))
    for mode in modes:
        with open(os.path.join(folder, f"answers_{mode}"), "w", newline="") as out:
            out.write(answers_text(count, mode))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
