// A design recorded in an answers file, replayed through the plain program,
// and resumed from the first answers of it with the rest typed at a terminal
// or piped: the report, the copy and the answers file are those of the whole
// design.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "scenario_support.h"
#include "terminal_run.h"

namespace {

using namespace e2e;

const std::string REPORT = "line_from_A1_to_M2.txt";
const std::string COPY = "input_system_from_A1_to_M2.dat";
const std::string ANSWERS = "answers_from_A1_to_M2.txt";

std::map<std::string, std::string> example_files() {
    return {{"input_system.dat", shipped("input_system.dat")},
            {"circular_duct.dat", shipped("circular_duct.dat")}};
}

std::filesystem::path example_folder(const std::string& scenario) {
    const std::filesystem::path folder = scratch_folder(scenario);
    for (const auto& [name, bytes] : example_files()) write_file_bytes(folder / name, bytes);
    return folder;
}

// The answers an engineer typed for the shipped example, one a line.
std::vector<std::string> typed_answers(const std::string& mode) {
    const std::string text =
        file_bytes(source_dir() / "tests" / "e2e" / "answers" / ("example_mode" + mode + ".txt"));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

std::vector<std::string> tail(const std::vector<std::string>& lines, std::size_t from) {
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
}

// The first m lines of an answers file.
// A one-line message as standard error on Windows ends it: CR LF.
std::string with_crlf(std::string message) {
    message.insert(message.size() - 1, "\r");
    return message;
}

std::string first_lines(const std::string& text, std::size_t m) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < m; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

std::size_t line_count(const std::string& text) { return count_of(text, "\n"); }

void expect_same_design(const ProgramRun& run, const ProgramRun& whole) {
    EXPECT_EQ(run.file(REPORT), whole.file(REPORT));
    EXPECT_EQ(run.file(COPY), whole.file(COPY));
    EXPECT_EQ(run.file(ANSWERS), whole.file(ANSWERS));
}

const std::vector<std::string> MODES = {"1", "2", "3"};

// The whole design typed at a terminal with --record, once per mode: a menu
// answer and a fixed value refused and asked again on the way, each after a
// line holding two numbers.
const TerminalRun& whole_typed_design(const std::string& mode) {
    static std::map<std::string, TerminalRun> runs;
    auto found = runs.find(mode);
    if (found != runs.end()) return found->second;
    std::vector<std::string> typed = typed_answers(mode);
    typed.insert(typed.begin() + 4, "0");    // before the fixed value of A1
    typed.insert(typed.begin() + 4, "1,5");  // before that
    typed.insert(typed.begin() + 2, "4");    // before the menu answer
    typed.insert(typed.begin() + 2, "4 5");  // before that
    // Tests run in parallel, each in a process of its own: a folder apiece.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string scenario =
        "typed_whole_" + mode + "_" + test->test_suite_name() + "_" + test->name();
    for (char& c : scenario) {
        if (c == '/') c = '_';
    }
    const TerminalRun run = run_at_terminal(example_folder(scenario), typed, {"--record"});
    return runs.emplace(mode, run).first->second;
}

class RecordedDesign : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(EachMode, RecordedDesign, ::testing::ValuesIn(MODES),
                         [](const auto& test_info) { return "mode" + test_info.param; });

TEST_P(RecordedDesign, TypedAtATerminalKeepsOnlyTheAcceptedAnswersAndReplaysPiped) {
    const TerminalRun& typed = whole_typed_design(GetParam());
    ASSERT_EQ(typed.exit_status, 0) << typed.errors;
    EXPECT_NE(typed.console.find("   The answer must be 1, 2 or 3\r\n"), std::string::npos);
    EXPECT_NE(typed.console.find("The value must be a positive number\r\n"), std::string::npos);
    EXPECT_EQ(count_of(typed.console, "Type one number, with a decimal point (1.5, not 1,5)\r\n"),
              2u);

    // One answer a line, the refused ones left out: the file is as long as
    // the answers of the design.
    const std::string answers = typed.file(ANSWERS);
    const std::vector<std::string> accepted = typed_answers(GetParam());
    EXPECT_EQ(line_count(answers), accepted.size());
    EXPECT_EQ(first_lines(answers, 5), joined(accepted, 0, 5));

    // Piped into the plain program in a copy of the folder, the file gives
    // the same design, and the plain program keeps no answers.
    const ProgramRun replay = run_program("replay_typed_" + GetParam(), example_files(), answers);
    ASSERT_EQ(replay.exit_status, 0) << replay.errors;
    EXPECT_EQ(replay.file(REPORT), typed.file(REPORT));
    EXPECT_EQ(replay.file(COPY), typed.file(COPY));
    EXPECT_FALSE(replay.has_file(ANSWERS));
}

TEST_P(RecordedDesign, PipedKeepsTheAnswersAsReadAndReplaysToTheSameConsole) {
    const std::string answers = joined(typed_answers(GetParam()), 0, 1000);
    const ProgramRun recorded =
        run_program("record_piped_" + GetParam(), example_files(), answers, {"--record"});
    ASSERT_EQ(recorded.exit_status, 0) << recorded.errors;
    // Typed or piped, the same answers make the same file.
    EXPECT_EQ(recorded.file(ANSWERS), whole_typed_design(GetParam()).file(ANSWERS));

    const ProgramRun replay =
        run_program("replay_piped_" + GetParam(), example_files(), recorded.file(ANSWERS));
    ASSERT_EQ(replay.exit_status, 0) << replay.errors;
    EXPECT_EQ(replay.console, recorded.console);
    EXPECT_EQ(replay.file(REPORT), recorded.file(REPORT));
    EXPECT_EQ(replay.file(COPY), recorded.file(COPY));
}

// Resumed after the first m answers of the whole design: none of them, the
// two first pauses, the menu, part of the first line, most of the design,
// and all of it.
TEST_P(RecordedDesign, ResumedAfterItsFirstAnswersWithTheRestTypedIsTheWholeDesign) {
    const TerminalRun& whole = whole_typed_design(GetParam());
    ASSERT_EQ(whole.exit_status, 0) << whole.errors;
    const std::string answers = whole.file(ANSWERS);
    const std::vector<std::string> accepted = typed_answers(GetParam());
    for (std::size_t m : {std::size_t{0}, std::size_t{2}, std::size_t{3}, std::size_t{9},
                          accepted.size() - 3, accepted.size()}) {
        SCOPED_TRACE("resumed after " + std::to_string(m) + " answers");
        const std::filesystem::path folder =
            example_folder("resume_typed_" + GetParam() + "_" + std::to_string(m));
        write_file_bytes(folder / "first.txt", first_lines(answers, m));
        const TerminalRun run =
            run_at_terminal(folder, tail(accepted, m), {"--resume", "first.txt"});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        expect_same_design(run, whole);
        // The first question the file does not answer is the first one
        // shown: before it, nothing is asked.
        if (m == 3) {
            const std::size_t heading = run.console.find("  Line from A1");
            ASSERT_NE(heading, std::string::npos);
            EXPECT_GT(run.console.find("? "), heading);
            EXPECT_EQ(run.console.find("Choose [1,2 or 3]"), std::string::npos);
        }
    }
}

TEST_P(RecordedDesign, ResumedWithTheRestPipedIsTheWholePipedDesign) {
    const std::vector<std::string> accepted = typed_answers(GetParam());
    const std::string all = joined(accepted, 0, accepted.size());
    const ProgramRun whole =
        run_program("whole_piped_" + GetParam(), example_files(), all, {"--record"});
    ASSERT_EQ(whole.exit_status, 0) << whole.errors;
    for (std::size_t m : {std::size_t{1}, std::size_t{5}, accepted.size() / 2}) {
        SCOPED_TRACE("resumed after " + std::to_string(m) + " answers");
        auto files = example_files();
        files["first.txt"] = joined(accepted, 0, m);
        const ProgramRun run =
            run_program("resume_piped_" + GetParam() + "_" + std::to_string(m), files,
                        joined(accepted, m, accepted.size()), {"--resume", "first.txt"});
        ASSERT_EQ(run.exit_status, 0) << run.errors;
        expect_same_design(run, whole);
        EXPECT_EQ(run.console, whole.console);
    }
}

// The answers file of the design itself, cut short and resumed: it is read
// whole before the run replaces it, and ends holding every answer.
TEST(ResumedDesign, FromTheAnswersFileOfTheSameNameReplacesItWithTheWholeDesign) {
    const TerminalRun& whole = whole_typed_design("2");
    ASSERT_EQ(whole.exit_status, 0) << whole.errors;
    const std::vector<std::string> accepted = typed_answers("2");
    const std::size_t m = 60;
    const std::filesystem::path folder = example_folder("resume_same_name");
    write_file_bytes(folder / ANSWERS, first_lines(whole.file(ANSWERS), m));
    const TerminalRun run = run_at_terminal(folder, tail(accepted, m), {"--resume", ANSWERS});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    expect_same_design(run, whole);
}

// The worked example of the README: at line M1 the diameter 1.2 is typed as
// 12 and accepted; the terminal is closed at the next question. The last
// three lines of the answers file are deleted and the design resumed from
// it, the rest typed.
TEST(ResumedDesign, UndoesASlipAsTheReadmeShows) {
    const std::vector<std::string> accepted = typed_answers("1");
    ASSERT_EQ(accepted[110], "1.2");  // the answer mistyped
    std::vector<std::string> with_slip(accepted.begin(), accepted.begin() + 110);
    with_slip.insert(with_slip.end(), {"12", "1", ""});

    const std::filesystem::path folder = example_folder("readme_undo");
    const TerminalRun& whole = whole_typed_design("1");
    ASSERT_EQ(whole.exit_status, 0) << whole.errors;
    const std::string kept_before_closing = first_lines(whole.file(ANSWERS), 110) + "12\n1\n\n";
    const TerminalRun slipped = run_at_terminal(folder, with_slip, {"--record"}, [&] {
        return file_bytes(folder / ANSWERS) == kept_before_closing;
    });
    EXPECT_TRUE(slipped.hung_up);
    EXPECT_NE(slipped.exit_status, 0);
    EXPECT_NE(slipped.console.find("For the line from M1 y/D= "), std::string::npos);
    EXPECT_NE(slipped.console.find(" D[m]= 12 Q[l/s]="), std::string::npos);
    // On disk when the terminal closed: every answer up to the question the
    // program was waiting on.
    const std::string answers = file_bytes(folder / ANSWERS);
    ASSERT_EQ(answers, kept_before_closing);
    ASSERT_EQ(answers.substr(answers.size() - 10), "1.1\n12\n1\n\n");

    write_file_bytes(folder / ANSWERS, first_lines(answers, line_count(answers) - 3));
    const TerminalRun resumed = run_at_terminal(folder, tail(accepted, 110), {"--resume", ANSWERS});
    ASSERT_EQ(resumed.exit_status, 0) << resumed.errors;
    // The first prompt shown is the diameter asked again at M1 (Wine's
    // console draws the prompts without the blank of their "? ").
    if (!under_wine()) {
        EXPECT_EQ(resumed.console.find("? "),
                  resumed.console.find("                    y/D>0.85, Choose again D[m]=? ") + 48);
    }
    expect_same_design(resumed, whole);
}

TEST(ResumedDesign, WithAMissingOrUnreadableFileIsAUsageErrorThatWritesNothing) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"missing", {"--resume", "no_such_answers.txt"}},
        {"a folder", {"--resume", "answers_folder"}},
        {"with a fixed value", {"--resume", "first.txt", "--speed", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto files = example_files();
        files["answers_folder"] = FOLDER;
        files["first.txt"] = "\n\n1\n";
        const ProgramRun run = run_program("resume_usage", files, "", c.arguments);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.console, "");
        EXPECT_NE(run.errors.find("Usage: stormsewer"), std::string::npos) << run.errors;
        EXPECT_EQ(run.files(), files) << "nothing written";
    }
}

// An answer of the file that its question refuses stops the run as a piped
// answer would, naming the line of the file it stands on.
TEST(ResumedDesign, StopsAtAnAnswerOfTheFileThatIsRefused) {
    const struct {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        {"the menu", "\n\n5\n",
         "stormsewer: the answer to the menu must be 1, 2 or 3 (answers file first.txt, line 3)\n"},
        {"a fixed value", "\n\n1\n\n-1\n",
         "stormsewer: the fixed value of line A1 must be a positive number (answers file "
         "first.txt, line 5)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto files = example_files();
        files["first.txt"] = c.file;
        // The keyboard would answer well: it is never asked.
        const ProgramRun run =
            run_program("resume_refused", files, "\n\n1\n\n1\n", {"--resume", "first.txt"});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors, under_wine() ? with_crlf(c.message) : c.message);
        EXPECT_TRUE(run.has_file(REPORT));
        EXPECT_FALSE(run.has_file(COPY));
        // The answers before the refused one are kept.
        EXPECT_EQ(run.file(ANSWERS), first_lines(c.file, line_count(c.file) - 1));
    }
}

}  // namespace

namespace {

// Answers on one line, separated by commas, blanks or lone CRs, are all
// there at once as much as answers one a line are: the run waits for none of
// them, and its answers file is made once and written on, never made anew
// for a question (each new file would be a rename onto its name).
struct Separated {
    const char* name;
    const char* separator;
};

const Separated SEPARATED_CASES[] = {
    {"line_feeds", "\n"}, {"commas", ","},         {"blanks", " "},
    {"lone_crs", "\r"},   {"commas_and_blanks", ", "},
};

class AnswersSeparatedBy : public ::testing::TestWithParam<Separated> {};

// Renames onto `name` in the folder while the command runs.
int renames_onto(const std::filesystem::path& folder, const std::string& name,
                 const std::string& command) {
    const int watch = ::inotify_init1(IN_NONBLOCK);
    // The creation and the leaving of each temporary are watched too: an
    // event the same as the one before it, not yet read, would count once.
    constexpr std::uint32_t WATCHED = IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO;
    if (watch == -1 || ::inotify_add_watch(watch, folder.c_str(), WATCHED) == -1) return -1;
    const int status = std::system(command.c_str());
    int renames = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1000000;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & IN_Q_OVERFLOW) != 0) renames += 1000000;
            if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name == event->name) {
                ++renames;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return renames;
}

TEST_P(AnswersSeparatedBy, MakeTheAnswersFileOnce) {
    constexpr int LINES = 300;
    SystemFile system;
    system.lines.clear();
    for (int k = 1; k <= LINES; ++k) {
        system.lines.push_back({"L" + std::to_string(k), "1", "50", "0.5", k == 1 ? "0" : "1"});
    }
    // "1" for every question: the speed mode, v = 1, D = 1 (the surfaces
    // are tiny), each line accepted, and any pause; a few to spare.
    std::string answers;
    for (int i = 0; i < 3 + LINES * 25 + 8; ++i) answers += std::string("1") + GetParam().separator;
    const std::string name = std::string("separated_") + GetParam().name;
    const std::filesystem::path folder = scratch_folder(name);
    write_file_bytes(folder / "input_system.dat", system.text());
    write_file_bytes(folder / "circular_duct.dat", shipped("circular_duct.dat"));
    write_file_bytes(folder / "run.answers", answers);
    const std::string answers_file = "answers_from_L1_to_L" + std::to_string(LINES) + ".txt";

    const int renames = renames_onto(folder, answers_file,
                                     "cd '" + folder.string() + "' && timeout 60 '" +
                                         program_path() +
                                         "' --record < run.answers > run.stdout 2> run.stderr");
    EXPECT_EQ(renames, 1) << file_bytes(folder / "run.stderr");
    // The same design, and the same answers kept, whatever the separator.
    std::string kept = "\n\n1\n";
    const std::string recorded = file_bytes(folder / answers_file);
    EXPECT_EQ(recorded.substr(0, kept.size()), kept);
    EXPECT_EQ(count_of(recorded, "1\n1\n"), static_cast<std::size_t>(LINES))
        << "D and the confirmation of every line";
    static std::string first;
    if (first.empty()) first = recorded;
    EXPECT_EQ(recorded, first);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswersSeparatedBy, ::testing::ValuesIn(SEPARATED_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

}  // namespace
