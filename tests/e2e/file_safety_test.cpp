// A run never loses or writes through a user's file: the report and the copy
// are new files of the run folder, every write is checked, the copy is whole
// or absent, the input is read once and never blocks, and one run at a time
// designs the system of a folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scenario_support.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

const std::string ONE_LINE_ANSWERS = "\n\n1\n\n1\n\n1\n1\n\n\n";
const std::string REPORT = "line_from_A1_to_A1.txt";
const std::string COPY = "input_system_from_A1_to_A1.dat";

// Standard error with its line ends as LF (the Windows program ends its
// lines with CR LF).
std::string messages(const fs::path& file) {
    std::string text = file_bytes(file);
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    // The check's errors and warnings on the system file come first; these
    // cases look at what follows them.
    while (text.starts_with("stormsewer: warning: input_system.dat:") ||
           text.starts_with("stormsewer: error: input_system.dat:")) {
        text.erase(0, text.find('\n') + 1);
    }
    return text;
}

// The reason a full disk gives, in the words of either system.
bool is_full_disk(const std::string& errors) {
    return errors.find("No space left on device") != std::string::npos ||
           errors.find("Disk full") != std::string::npos ||
           errors.find("There is not enough space on the disk") != std::string::npos;
}

// A fresh folder with the two input files and the answers.
fs::path prepare(const std::string& scenario, const std::string& system_text,
                 const std::string& answers = ONE_LINE_ANSWERS) {
    const fs::path folder = scratch_folder("safety_" + scenario);
    write_file_bytes(folder / "input_system.dat", system_text);
    write_file_bytes(folder / "circular_duct.dat", shipped("circular_duct.dat"));
    write_file_bytes(folder / "run.answers", answers);
    return folder;
}

// Runs the shell text in the folder, through sh; returns
// the exit status (-1 when it did not exit on its own).
int run_in(const fs::path& folder, const std::string& shell_text) {
    const std::string command = "cd '" + folder.string() + "' && " + shell_text;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#define SKIP_UNDER_WINE(why) \
    if (under_wine()) GTEST_SKIP() << why

std::string quoted_program_path() { return "timeout 20 '" + program_path() + "'"; }

// Names in the folder that are neither the inputs nor the run's captures:
// what the program left behind.
std::set<std::string> left_behind(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "input_system.dat" || name == "circular_duct.dat" ||
            name.rfind("run.", 0) == 0) {
            continue;
        }
        names.insert(name);
    }
    return names;
}

// This test's name, fit for a folder name.
std::string test_name() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& character : name) {
        if (character == '/') character = '_';
    }
    return name;
}

// The report of a normal run of the one-line system, to compare with.
std::string normal_report() {
    static const std::string report = [] {
        // A folder of this test's own: the tests may run at the same time.
        const fs::path folder = prepare("normal_" + test_name(), SystemFile{}.text());
        run_in(folder, quoted_program_path() + " < run.answers > run.stdout 2> run.stderr");
        return file_bytes(folder / REPORT);
    }();
    return report;
}

// ---- Links planted under the names of the report and the copy ----

struct PlantedLink {
    const char* name;
    const char* link_name;  // the report or the copy
    bool symbolic;
    bool to_input;  // to input_system.dat, else to a file outside the folder
};

const PlantedLink LINK_CASES[] = {
    {"copy_hard_linked_to_input", "input_system_from_A1_to_A1.dat", false, true},
    {"copy_symlinked_to_input", "input_system_from_A1_to_A1.dat", true, true},
    {"report_symlinked_to_input", "line_from_A1_to_A1.txt", true, true},
    {"report_symlinked_outside", "line_from_A1_to_A1.txt", true, false},
    {"copy_symlinked_outside", "input_system_from_A1_to_A1.dat", true, false},
};

class LinkedName : public ::testing::TestWithParam<PlantedLink> {};

TEST_P(LinkedName, IsReplacedAndNothingIsWrittenThroughIt) {
    const PlantedLink& c = GetParam();
    const std::string input = SystemFile{}.text();
    const fs::path folder = prepare(std::string("link_") + c.name, input);
    const fs::path outside = folder.parent_path() / (std::string(c.name) + "_outside.txt");
    write_file_bytes(outside, "a file outside the run folder");
    const fs::path target = c.to_input ? folder / "input_system.dat" : outside;
    if (c.symbolic) {
        fs::create_symlink(target, folder / c.link_name);
    } else {
        fs::create_hard_link(target, folder / c.link_name);
    }

    const int status =
        run_in(folder, quoted_program_path() + " < run.answers > run.stdout 2> run.stderr");
    EXPECT_EQ(file_bytes(folder / "input_system.dat"), input);
    EXPECT_EQ(file_bytes(outside), "a file outside the run folder");
    if (under_wine() && c.to_input && status == 1) {
        // Wine shows a link as the file it points to, here the input held
        // open and locked by the run, and refuses to replace it: a stop,
        // with the input intact.
        EXPECT_NE(messages(folder / "run.stderr").find("Access denied"), std::string::npos);
        return;
    }
    ASSERT_EQ(status, 0) << messages(folder / "run.stderr");
    EXPECT_EQ(file_bytes(folder / COPY), input);
    EXPECT_EQ(file_bytes(folder / REPORT), normal_report());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / COPY)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / REPORT)));
    EXPECT_EQ(left_behind(folder), (std::set<std::string>{REPORT, COPY}));
    fs::remove(outside);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedName, ::testing::ValuesIn(LINK_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// ---- Writes that fail ----

// The one-line system with `bytes` of comments after its records: they are
// not read as records but belong to the copy.
std::string system_with_trailing(std::size_t bytes) {
    std::string text = SystemFile{}.text();
    const std::size_t wanted = text.size() + bytes;
    while (text.size() < wanted) text += "a comment after the records\r\n";
    return text;
}

struct FailingWrite {
    const char* name;
    std::string shell;          // how the program is run
    std::string message_start;  // what standard error begins with
    std::string reason;
};

const FailingWrite WRITE_CASES[] = {
    {"console_on_full_device", "PROGRAM < run.answers > /dev/full 2> run.stderr",
     "stormsewer: cannot write to standard output: ", "No space left on device"},
    // The reader is gone before the first write, and SIGPIPE is ignored:
    // the write fails instead of killing the run.
    {"console_into_closed_pipe",
     "trap '' PIPE; "
     "{ sleep 0.3; PROGRAM < run.answers 2> run.stderr; echo $? > run.status; } | true; "
     "exit $(cat run.status)",
     "stormsewer: cannot write to standard output: ", "Broken pipe"},
};

class FailingWriteStops : public ::testing::TestWithParam<FailingWrite> {};

TEST_P(FailingWriteStops, WithAMessageAndStatusOne) {
    const FailingWrite& c = GetParam();
    const fs::path folder = prepare(std::string("write_") + c.name, SystemFile{}.text());
    std::string shell = c.shell;
    shell.replace(shell.find("PROGRAM"), 7, quoted_program_path());
    const int status = run_in(folder, shell);
    const std::string errors = messages(folder / "run.stderr");
    EXPECT_EQ(status, 1) << errors;
    if (under_wine()) {
        // The Windows runtime gives its own reasons (a closed pipe is an
        // "Invalid argument" there).
        EXPECT_EQ(errors.rfind(c.message_start, 0), 0u) << errors;
    } else {
        EXPECT_EQ(errors, c.message_start + c.reason + "\n");
    }
    // A stop makes no copy and leaves no temporary.
    EXPECT_FALSE(fs::exists(folder / COPY));
    for (const auto& name : left_behind(folder)) EXPECT_EQ(name, REPORT);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingWriteStops, ::testing::ValuesIn(WRITE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// The reader of standard output goes away after the first byte (as `| head
// -c 1` does), before the run has its answers, whatever SIGPIPE's
// disposition at the start: the next write fails and the run stops as on
// any failed write, instead of dying of the signal beside its temporary.
struct ClosedPipe {
    const char* name;
    void (*disposition)(int);
};

const ClosedPipe CLOSED_PIPE_CASES[] = {
    {"sigpipe_default", SIG_DFL},
    {"sigpipe_ignored", SIG_IGN},
};

class ClosedPipeStops : public ::testing::TestWithParam<ClosedPipe> {};

TEST_P(ClosedPipeStops, WithTheWriteErrorAndNoTemporary) {
    SKIP_UNDER_WINE("SIGPIPE does not reach the Windows program");
    const ClosedPipe& c = GetParam();
    const fs::path folder = prepare(std::string("closed_pipe_") + c.name, SystemFile{}.text());
    int answers[2];
    int console[2];
    ASSERT_EQ(::pipe(answers), 0);
    ASSERT_EQ(::pipe(console), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        const int errors = ::open("run.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(answers[0], 0);
        ::dup2(console[1], 1);
        ::dup2(errors, 2);
        for (int descriptor : {answers[0], answers[1], console[0], console[1], errors}) {
            ::close(descriptor);
        }
        std::signal(SIGPIPE, c.disposition);
        const std::string binary = program_path();
        ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(answers[0]);
    ::close(console[1]);
    char first = 0;
    EXPECT_EQ(::read(console[0], &first, 1), 1);
    ::close(console[0]);
    // Answers for the whole design: the run writes on until a write fails.
    (void)!::write(answers[1], ONE_LINE_ANSWERS.data(), ONE_LINE_ANSWERS.size());
    ::close(answers[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(messages(folder / "run.stderr"),
              "stormsewer: cannot write to standard output: Broken pipe\n");
    for (const auto& name : left_behind(folder)) EXPECT_EQ(name, REPORT);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedPipeStops, ::testing::ValuesIn(CLOSED_PIPE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// A block whose write fails stops the run there: the report is cut where it
// failed, the answers taken so far are kept, one message names the report.
// A file size limit makes the write fail (SIGXFSZ ignored: the write then
// fails with EFBIG).
struct LimitedWrite {
    const char* name;
    const char* console;  // where standard output goes
    const char* failing;  // the file the message names
};

const LimitedWrite LIMITED_WRITE_CASES[] = {
    // Standard output through a pipe, out of the limit's reach.
    {"report_cut_short", "| cat > run.stdout", "line_from_L1_to_L3000.txt"},
    // Standard output a file under the limit too: the console, which holds
    // fewer bytes a line, gets there later.
    {"report_and_console_cut_short", "> run.stdout", "line_from_L1_to_L3000.txt"},
};

class LimitedWriteStops : public ::testing::TestWithParam<LimitedWrite> {};

TEST_P(LimitedWriteStops, WhereTheWriteFailed) {
    SKIP_UNDER_WINE("a file size limit does not reach the Windows program");
    const LimitedWrite& c = GetParam();
    SystemFile system;
    system.lines.clear();
    for (int k = 1; k <= 3000; ++k) {
        system.lines.push_back({"L" + std::to_string(k), "1000", "50", "0.5", k == 1 ? "0" : "1"});
    }
    struct Outcome {
        int status;
        std::string console, errors, report, answers;
        std::set<std::string> files;
    };
    const auto run = [&] {
        const fs::path folder = prepare(std::string("limited_") + c.name, system.text(), "");
        // 1 MiB: the report of 3000 lines is about 3 MB.
        const int status =
            run_in(folder, "{ trap '' XFSZ; ulimit -f 2048; " + quoted_program_path() +
                               " --speed 1 --record < /dev/null 2> run.stderr; echo "
                               "$? > run.status; } " +
                               c.console);
        EXPECT_EQ(status, 0);
        return Outcome{std::stoi(file_bytes(folder / "run.status")),
                       file_bytes(folder / "run.stdout"),
                       file_bytes(folder / "run.stderr"),
                       file_bytes(folder / c.failing),
                       file_bytes(folder / "answers_from_L1_to_L3000.txt"),
                       left_behind(folder)};
    };
    const Outcome stopped = run();

    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.errors, std::string("stormsewer: cannot write the report ") + c.failing +
                                  ": File too large; the report is incomplete\n");
    EXPECT_EQ(stopped.report.size(), 1024u * 1024) << "cut at the limit (blocks of 512 bytes)";
    EXPECT_FALSE(stopped.answers.empty());
    EXPECT_EQ(stopped.files.count("input_system_from_L1_to_L3000.dat"), 0u) << "no copy";
}

INSTANTIATE_TEST_SUITE_P(Cases, LimitedWriteStops, ::testing::ValuesIn(LIMITED_WRITE_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// A file system of a few blocks (or of `size`), mounted for the test where
// that is allowed.
class TinyFileSystem : public ::testing::Test {
protected:
    explicit TinyFileSystem(const char* size = "size=64k") : size_(size) {}
    void SetUp() override {
        // One file system per case: the cases may run at the same time.
        mount_point_ = scratch_folder("safety_tiny_fs_" + test_name());
        if (::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, size_) != 0) {
            GTEST_SKIP() << "a file system cannot be mounted here";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount(mount_point_.c_str());
    }
    const char* size_;
    fs::path mount_point_;
    bool mounted_ = false;
};

struct FullDisk {
    const char* name;
    // Room left on the disk beside the inputs, counted from the size of the
    // input's copy: 0 leaves room for the copy and nothing for the report;
    // -1 leaves one block too few for the copy (and, once its temporary is
    // gone, enough for the report).
    int blocks_beyond_copy;
    const char* failing_file;  // the file the message names
    // The copy is written as the input is read, so a copy that cannot be
    // written stops the run before the menu: no answer is asked in vain.
    bool stops_before_the_menu;
};

class FullDiskStops : public TinyFileSystem, public ::testing::WithParamInterface<FullDisk> {};

const FullDisk FULL_DISK_CASES[] = {
    // The copy of a large input fills the disk; the report cannot be written.
    {"report_cannot_be_written", 0, "line_from_A1_to_A1.txt", false},
    {"copy_cannot_be_written", -1, "input_system_from_A1_to_A1.dat", true},
};

TEST_P(FullDiskStops, WithoutSayingTheResultsAreSaved) {
    const FullDisk& c = GetParam();
    const fs::path folder = mount_point_;
    const std::string input = system_with_trailing(16 * 1024);
    write_file_bytes(folder / "input_system.dat", input);
    write_file_bytes(folder / "circular_duct.dat", shipped("circular_duct.dat"));
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(folder.c_str(), &disk), 0);
    const std::size_t block = disk.f_frsize;
    const std::size_t copy_blocks = (input.size() + block - 1) / block;
    const std::size_t room =
        static_cast<std::size_t>(static_cast<long>(copy_blocks) + c.blocks_beyond_copy);
    // The rest of the disk is taken by a file of the user's.
    write_file_bytes(folder / "filler", std::string((disk.f_bavail - room) * block, 'f'));
    const fs::path captures = scratch_folder(std::string("safety_full_") + c.name);
    write_file_bytes(captures / "run.answers", ONE_LINE_ANSWERS);
    const auto capture = [&](const char* name) { return "'" + (captures / name).string() + "'"; };
    const int status =
        run_in(folder, quoted_program_path() + " < " + capture("run.answers") + " > " +
                           capture("run.stdout") + " 2> " + capture("run.stderr"));
    const std::string errors = messages(captures / "run.stderr");
    EXPECT_EQ(status, 1) << errors;
    EXPECT_EQ(errors.rfind(std::string("stormsewer: cannot "), 0), 0u) << errors;
    EXPECT_NE(errors.find(c.failing_file), std::string::npos) << errors;
    EXPECT_TRUE(is_full_disk(errors)) << errors;
    if (std::string(c.failing_file) == REPORT) {
        EXPECT_NE(errors.find("the report is incomplete"), std::string::npos) << errors;
        EXPECT_EQ(file_bytes(captures / "run.stdout").find("The results are saved in"),
                  std::string::npos);
    }
    EXPECT_EQ(file_bytes(folder / "input_system.dat"), input);
    EXPECT_FALSE(fs::exists(folder / COPY));
    for (const auto& name : left_behind(folder)) {
        if (name != "filler") {
            EXPECT_EQ(name, REPORT);
            EXPECT_FALSE(c.stops_before_the_menu) << "a report was begun";
        }
    }
    const std::string console = file_bytes(captures / "run.stdout");
    EXPECT_EQ(console.find("Check the reference variable") == std::string::npos,
              c.stops_before_the_menu)
        << console;
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDiskStops, ::testing::ValuesIn(FULL_DISK_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// ---- The records of a large system, kept in a file of the folder ----

// A system whose records take more than a few megabytes, so that a run keeps
// them in a temporary file of its folder while it designs: 1,100 lines whose
// labels (but the first and the last, which name the files) are 4,000
// characters long.
constexpr std::size_t LONG_LABEL_LINES = 1100;

std::string long_label(std::size_t k) {
    if (k == 1) return "A1";
    if (k == LONG_LABEL_LINES) return "Z9";
    return "W" + std::to_string(k) + std::string(3990, 'w');
}

std::string system_of_long_labels() {
    SystemFile system;
    system.lines.clear();
    for (std::size_t k = 1; k <= LONG_LABEL_LINES; ++k) {
        // 156.25 m^2 is 2^-6 ha: the sum of the surfaces is exact in single.
        system.lines.push_back({long_label(k), "156.25", "10", "0.5", k == 1 ? "0" : "1"});
    }
    return system.text();
}

const std::string LONG_REPORT = "line_from_A1_to_Z9.txt";
const std::string LONG_COPY = "input_system_from_A1_to_Z9.dat";

// The summary, written once every line is designed, reads each record back
// from that file: every label in its place, and the surfaces of all the
// lines in the total (1,100 times 156.25 m^2); the file goes at the end.
TEST(RecordsKeptInAFile, ALargeSystemIsSummedUpFromItsRecordsReadBack) {
    const std::string input = system_of_long_labels();
    const fs::path folder = prepare("records_in_a_file", input, "");
    const int status = run_in(folder, quoted_program_path() +
                                          " --slope 0.01 < run.answers > run.stdout 2> run.stderr");
    ASSERT_EQ(status, 0) << messages(folder / "run.stderr");
    EXPECT_EQ(file_bytes(folder / LONG_COPY), input);
    EXPECT_EQ(left_behind(folder),
              (std::set<std::string>{LONG_REPORT, LONG_COPY, "answers_from_A1_to_Z9.txt"}));

    const std::string report = file_bytes(folder / LONG_REPORT);
    std::size_t at = report.rfind("Line from   L           ST");
    ASSERT_NE(at, std::string::npos);
    for (std::size_t k = 1; k <= LONG_LABEL_LINES; ++k) {
        at = report.find("\r\n    " + long_label(k) + " ", at);
        ASSERT_NE(at, std::string::npos) << "the summary row of line " << k;
    }
    const std::size_t total = report.find("Total surface of the line is        [m^2]", at);
    ASSERT_NE(total, std::string::npos);
    const std::string total_line = report.substr(total, report.find("\r\n", total) - total);
    EXPECT_TRUE(total_line.ends_with(" 171875.00")) << total_line;
}

// Room for the input and its copy, each of about 4.5 MB.
class RecordsFileOnAFullDisk : public TinyFileSystem {
protected:
    RecordsFileOnAFullDisk() : TinyFileSystem("size=16m") {}
};

// A disk with room for the copy but not for the records' file: the run
// stops before the menu and says so, and leaves nothing behind.
TEST_F(RecordsFileOnAFullDisk, StopsBeforeTheMenuAndLeavesNothing) {
    const fs::path folder = mount_point_;
    const std::string input = system_of_long_labels();
    write_file_bytes(folder / "input_system.dat", input);
    write_file_bytes(folder / "circular_duct.dat", shipped("circular_duct.dat"));
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(folder.c_str(), &disk), 0);
    const std::size_t block = disk.f_frsize;
    const std::size_t room = (input.size() + block - 1) / block + 8;
    write_file_bytes(folder / "filler", std::string((disk.f_bavail - room) * block, 'f'));
    const fs::path captures = scratch_folder("safety_records_full_captures");
    write_file_bytes(captures / "run.answers", "\n\n1\n");
    const auto capture = [&](const char* name) { return "'" + (captures / name).string() + "'"; };
    const int status =
        run_in(folder, quoted_program_path() + " < " + capture("run.answers") + " > " +
                           capture("run.stdout") + " 2> " + capture("run.stderr"));
    const std::string errors = messages(captures / "run.stderr");
    EXPECT_EQ(status, 1) << errors;
    EXPECT_EQ(errors.rfind("stormsewer: cannot keep the lines of input_system.dat in the current "
                           "folder: ",
                           0),
              0u)
        << errors;
    EXPECT_TRUE(is_full_disk(errors)) << errors;
    EXPECT_EQ(file_bytes(folder / "input_system.dat"), input);
    EXPECT_EQ(left_behind(folder), (std::set<std::string>{"filler"}));
    EXPECT_EQ(file_bytes(captures / "run.stdout").find("Check the reference variable"),
              std::string::npos);
}

// ---- Inputs that are not regular files, closed standard descriptors ----

struct OddInput {
    const char* name;
    const char* file;  // input_system.dat or circular_duct.dat
    bool fifo;         // else a folder
    const char* message;
};

const OddInput ODD_INPUT_CASES[] = {
    {"system_file_fifo", "input_system.dat", true,
     "stormsewer: cannot open input_system.dat in the current folder: it is not a regular file "
     "(a FIFO, a socket or a device)\n"},
    {"system_file_folder", "input_system.dat", false,
     "stormsewer: cannot open input_system.dat in the current folder: it is a folder, not a "
     "file\n"},
    {"duct_table_fifo", "circular_duct.dat", true,
     "stormsewer: cannot read circular_duct.dat: it is not a regular file (a FIFO, a socket or a "
     "device)\n"},
};

class OddInputStops : public ::testing::TestWithParam<OddInput> {};

TEST_P(OddInputStops, AtOnceWithoutBlocking) {
    const OddInput& c = GetParam();
    if (c.fifo) SKIP_UNDER_WINE("Windows has no FIFO among the files of a folder");
    const fs::path folder = prepare(std::string("odd_") + c.name, SystemFile{}.text());
    fs::remove(folder / c.file);
    if (c.fifo) {
        ASSERT_EQ(::mkfifo((folder / c.file).c_str(), 0600), 0);
    } else {
        fs::create_directory(folder / c.file);
    }
    const auto start = std::chrono::steady_clock::now();
    const int status =
        run_in(folder, quoted_program_path() + " < run.answers > run.stdout 2> run.stderr");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(messages(folder / "run.stderr"), c.message);
    EXPECT_TRUE(left_behind(folder).empty()) << *left_behind(folder).begin();
}

INSTANTIATE_TEST_SUITE_P(Cases, OddInputStops, ::testing::ValuesIn(ODD_INPUT_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(ClosedStandardDescriptor, StdoutClosedKeepsTheConsoleOutOfTheReport) {
    SKIP_UNDER_WINE("Wine's own start-up takes the closed descriptor before the program runs");
    const fs::path folder = prepare("stdout_closed", SystemFile{}.text());
    const int status = run_in(folder, quoted_program_path() + " < run.answers >&- 2> run.stderr");
    ASSERT_EQ(status, 0) << messages(folder / "run.stderr");
    EXPECT_EQ(file_bytes(folder / REPORT), normal_report());
    EXPECT_EQ(file_bytes(folder / COPY), SystemFile{}.text());
}

TEST(ClosedStandardDescriptor, StdinClosedIsNoAnswersNotTheSystemFile) {
    // More than one block of the file after its records: read as answers,
    // these lines would carry the run through the whole design.
    std::string input = SystemFile{}.text();
    for (int i = 0; i < 40000; ++i) input += "1\r\n";
    const fs::path folder = prepare("stdin_closed", input);
    const int status = run_in(folder, quoted_program_path() + " <&- > run.stdout 2> run.stderr");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(messages(folder / "run.stderr"),
              "stormsewer: the input ended before the design was complete; the report " + REPORT +
                  " keeps the work done so far\n");
    EXPECT_EQ(file_bytes(folder / "input_system.dat"), input);
    EXPECT_EQ(left_behind(folder), (std::set<std::string>{REPORT}));
}

// ---- A run kept waiting at a pause, by answers that have not come ----

// In a child just forked: the program in the folder, with standard input
// from the file named and standard output and error into run.stdout and
// run.stderr, and the stopping signals at their defaults, whatever this test
// process has.
[[noreturn]] void become_program(const fs::path& folder, const char* input,
                                 const char* option = nullptr) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    const int in = ::open(input, O_RDONLY);
    const int out = ::open("run.stdout", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open("run.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal_number, SIG_DFL);
    const std::string binary = program_path();
    ::execl(binary.c_str(), binary.c_str(), option, static_cast<char*>(nullptr));
    ::_exit(127);
}

// The program with standard input from a FIFO that this process holds open
// and writes later: the run waits at its first question meanwhile.
class WaitingRun {
public:
    explicit WaitingRun(const fs::path& folder, const char* option = nullptr) : folder_(folder) {
        const fs::path fifo = folder / "run.fifo";
        ::mkfifo(fifo.c_str(), 0600);
        pid_ = ::fork();
        if (pid_ == 0) become_program(folder, "run.fifo", option);
        writer_ = ::open(fifo.c_str(), O_WRONLY);
    }
    ~WaitingRun() {
        if (writer_ != -1) ::close(writer_);
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Waits until the condition holds, for 20 seconds.
    template <typename Condition>
    bool wait_until(Condition condition) const {
        for (int i = 0; i < 2000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool shows(const std::string& text) const {
        return file_bytes(folder_ / "run.stdout").find(text) != std::string::npos;
    }
    // Answers written and the FIFO left open: more may come.
    void send(const std::string& answers) const {
        (void)!::write(writer_, answers.data(), answers.size());
    }
    void answer(const std::string& answers) {
        send(answers);
        ::close(writer_);
        writer_ = -1;
    }
    void signal(int signal_number) const { ::kill(pid_, signal_number); }
    int wait_status() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }

private:
    fs::path folder_;
    pid_t pid_ = -1;
    int writer_ = -1;
    bool waited_ = false;
};

TEST(OneRunPerFolder, ASecondRunStopsAtOnceAndTheFirstIsUnmixed) {
    const fs::path folder = prepare("two_runs", SystemFile{}.text());
    WaitingRun first(folder);
    ASSERT_TRUE(first.wait_until([&] { return first.shows("DATA FOR THE SYSTEM"); }));

    const int second = run_in(folder, quoted_program_path() +
                                          " < run.answers > run.second_stdout "
                                          "2> run.second_stderr");
    EXPECT_EQ(second, 1);
    EXPECT_EQ(messages(folder / "run.second_stderr"),
              "stormsewer: another run is designing this system: input_system.dat of this folder "
              "is in use\n");

    first.answer(ONE_LINE_ANSWERS);
    const int status = first.wait_status();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << messages(folder / "run.stderr");
    EXPECT_EQ(file_bytes(folder / REPORT), normal_report());
    EXPECT_EQ(file_bytes(folder / COPY), SystemFile{}.text());
}

// Answers through a pipe whose writer holds back the end of an answer: the
// run reads on what has come, then waits in the middle of that answer with
// the report and the console written up to its question; the rest makes it
// the ordinary run.
TEST(AnswersHeldBack, TheRunWaitsWithEverythingBeforeTheQuestionWritten) {
    SKIP_UNDER_WINE("a FIFO does not reach the Windows program as it reaches a POSIX one");
    const fs::path folder = prepare("held_back", SystemFile{}.text());
    WaitingRun run(folder);
    // The two pauses, the menu, the catchment pause, and the first digit of
    // the speed with no line end after it.
    run.send("\n\n1\n\n1");
    const auto last_report_line = [&] {
        const auto lines = split_lines(file_bytes(folder / REPORT));
        return lines.empty() ? std::string() : lines.back();
    };
    // The catchment row is the last thing written before the question.
    EXPECT_TRUE(run.wait_until([&] { return last_report_line().rfind("100 ", 0) == 0; }))
        << last_report_line();
    EXPECT_TRUE(run.shows("  Line from A1"));

    run.answer(std::string(ONE_LINE_ANSWERS).substr(6));
    const int status = run.wait_status();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << messages(folder / "run.stderr");
    EXPECT_EQ(file_bytes(folder / REPORT), normal_report());
    EXPECT_EQ(file_bytes(folder / COPY), SystemFile{}.text());
}

// Answers separated by commas, sent a few at a time: the answers file is
// written as the answers are kept and holds every answer taken whenever the
// run waits for the next.
TEST(AnswersHeldBack, EveryAnswerTakenIsInTheAnswersFileWhileTheRunWaits) {
    SKIP_UNDER_WINE("a FIFO does not reach the Windows program as it reaches a POSIX one");
    const fs::path folder = prepare("held_back_recorded", SystemFile{}.text());
    const fs::path answers = folder / "answers_from_A1_to_A1.txt";
    WaitingRun run(folder, "--record");
    // Each piece ends with a field's comma: the run takes it and waits for
    // the next question's answer.
    const struct {
        const char* piece;
        const char* kept;  // the answers file while the run waits after it
    } pieces[] = {
        {",,1,", "\n\n1\n"},              // the two pauses and the menu
        {",1,,1,", "\n\n1\n\n1\n\n1\n"},  // the catchment pause, v, a pause and D
    };
    for (const auto& piece : pieces) {
        run.send(piece.piece);
        EXPECT_TRUE(run.wait_until([&] { return file_bytes(answers) == piece.kept; }))
            << "after «" << piece.piece << "»: «" << file_bytes(answers) << "»";
    }
    run.answer("1,,,");
    const int status = run.wait_status();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << messages(folder / "run.stderr");
    EXPECT_EQ(file_bytes(answers), ONE_LINE_ANSWERS);
    EXPECT_EQ(file_bytes(folder / REPORT), normal_report());
}

class Interrupted : public ::testing::TestWithParam<int> {};

TEST_P(Interrupted, RunLeavesNoCopyAndNoTemporary) {
    const int signal_number = GetParam();
    SKIP_UNDER_WINE("POSIX signals do not reach the Windows program as such");
    // A large input, so that its copy is long in the making.
    const std::string input = system_with_trailing(30 * 1024 * 1024);
    const fs::path folder = prepare("interrupted_" + std::to_string(signal_number), input);
    WaitingRun run(folder);
    // Interrupted while the copy's temporary is being written or waits to be
    // renamed at the end.
    ASSERT_TRUE(run.wait_until([&] { return !left_behind(folder).empty(); }));
    run.signal(signal_number);
    const int status = run.wait_status();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(left_behind(folder).empty()) << *left_behind(folder).begin();
    EXPECT_EQ(file_bytes(folder / "input_system.dat"), input);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& test_info) {
                             return std::string(strsignal(test_info.param));
                         });

// ---- Memory ----

// Three million short records (60 MB): far more than a limit of 160 MB lets
// a run hold.
std::string huge_system() {
    constexpr int RECORDS = 3000000;
    std::string input = "Huge\r\nsystem\r\n80,\r\n40,\r\n0.5,\r\n0,\r\n40,\r\n1e30,\r\n" +
                        std::to_string(RECORDS) + ",\r\nLines\r\n";
    for (int k = 0; k < RECORDS; ++k) input += "L,\r\n1,\r\n1,\r\n1,\r\n0,\r\n";
    return input;
}

TEST(OutOfMemory, IsAStopWithAMessage) {
    if (ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's shadow memory needs no address limit";
    SKIP_UNDER_WINE("an address-space limit stops Wine itself");
    const std::string input = huge_system();
    const fs::path folder = prepare("out_of_memory", input);
    const int status = run_in(folder, "ulimit -v 160000; " + quoted_program_path() +
                                          " < run.answers > run.stdout 2> run.stderr");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(messages(folder / "run.stderr"),
              "stormsewer: out of memory: the system is too large to design with the memory "
              "available\n");
    EXPECT_TRUE(left_behind(folder).empty()) << *left_behind(folder).begin();
}

// The commands that read a file whole before they write anything: each stops
// with the same message and status 1, under a limit smaller than that file,
// and writes nothing.
struct MemoryShort {
    const char* name;
    const char* arguments;
    const char* big_file;  // made larger than the limit
    bool answers;          // the big file holds answers, else a system
};

const MemoryShort MEMORY_CASES[] = {
    {"check", "check big.dat", "big.dat", false},
    {"join", "join -o out.dat big.dat big.dat", "big.dat", false},
    {"resume", "--resume big.txt", "big.txt", true},
};

void PrintTo(const MemoryShort& c, std::ostream* out) { *out << c.name; }

class OutOfMemoryCommand : public ::testing::TestWithParam<MemoryShort> {};

TEST_P(OutOfMemoryCommand, StopsWithTheMessageAndWritesNothing) {
    if (ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's shadow memory needs no address limit";
    SKIP_UNDER_WINE("an address-space limit stops Wine itself");
    const MemoryShort& c = GetParam();
    const fs::path folder = prepare(std::string("out_of_memory_") + c.name, SystemFile{}.text());
    write_file_bytes(folder / c.big_file,
                     c.answers ? std::string(60 * 1024 * 1024, '\n') : huge_system());
    // 40 MB: room for the program, not for the file's bytes.
    const int status = run_in(folder, std::string("ulimit -v 40000; ") + quoted_program_path() +
                                          " " + c.arguments +
                                          " < run.answers > run.stdout 2> run.stderr");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(messages(folder / "run.stderr"),
              "stormsewer: out of memory: the system is too large to design with the memory "
              "available\n");
    EXPECT_EQ(file_bytes(folder / "run.stdout"), "");
    EXPECT_EQ(left_behind(folder), (std::set<std::string>{c.big_file}));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfMemoryCommand, ::testing::ValuesIn(MEMORY_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// ---- Temporaries: names that fit, those a killed run left, a signal at creation ----

bool is_temporary_name(const std::string& name) {
    return name.rfind("stormsewer-", 0) == 0 && name.size() > 4 &&
           name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// A run killed outright (no handler runs) leaves its temporary; the next
// run that holds the folder's lock removes it and designs as usual.
TEST(KilledRun, ItsTemporaryGoesWithTheNextRun) {
    SKIP_UNDER_WINE("POSIX signals do not reach the Windows program as such");
    const std::string input = system_with_trailing(30 * 1024 * 1024);
    const fs::path folder = prepare("killed_run", input);
    {
        WaitingRun run(folder);
        ASSERT_TRUE(run.wait_until([&] { return !left_behind(folder).empty(); }));
        run.signal(SIGKILL);
        const int status = run.wait_status();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
    }
    const std::set<std::string> left = left_behind(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(is_temporary_name(*left.begin())) << *left.begin();

    const int status =
        run_in(folder, quoted_program_path() + " < run.answers > run.stdout 2> run.stderr");
    ASSERT_EQ(status, 0) << messages(folder / "run.stderr");
    EXPECT_EQ(left_behind(folder), (std::set<std::string>{REPORT, COPY}));
    EXPECT_EQ(file_bytes(folder / COPY), input);
}

// A run that does not get the lock touches nothing: the temporary may be
// the other run's.
TEST(KilledRun, ARunRefusedByTheLockRemovesNothing) {
    SKIP_UNDER_WINE("the process numbers of Wine are not those of the system");
    const fs::path folder = prepare("refused_removes_nothing", SystemFile{}.text());
    WaitingRun first(folder);
    ASSERT_TRUE(first.wait_until([&] { return first.shows("DATA FOR THE SYSTEM"); }));
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string left = "stormsewer-" + std::to_string(ended) + "-0.tmp";
    write_file_bytes(folder / left, "left by a killed run");

    EXPECT_EQ(run_in(folder, quoted_program_path() +
                                 " < run.answers > run.second_stdout 2> run.second_stderr"),
              1);
    EXPECT_EQ(file_bytes(folder / left), "left by a killed run");
    first.answer(ONE_LINE_ANSWERS);
    const int status = first.wait_status();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << messages(folder / "run.stderr");
    EXPECT_TRUE(fs::exists(folder / left)) << "removed by the first run, which began before it";
}

// The report's name, from labels of a line of the given size, is as long as
// a name may be or nearly: the temporaries never make it too long, and a copy
// whose name does not fit stops the run before anything is made.
struct LongName {
    const char* name;
    std::size_t label_size;
    int status;
    std::string message;  // empty: none
};

void PrintTo(const LongName& c, std::ostream* out) { *out << c.name; }

std::string label_of(std::size_t size) { return std::string(size, 'L'); }

std::string report_of(std::size_t size) {
    return "line_from_" + label_of(size) + "_to_" + label_of(size) + ".txt";
}

const LongName LONG_NAME_CASES[] = {
    // The report 246 bytes, the copy 254.
    {"every_name_fits", 114, 0, ""},
    // The report 248 bytes, the copy 256.
    {"copy_name_too_long", 115, 1,
     "stormsewer: cannot copy input_system.dat to input_system_from_" + label_of(115) + "_to_" +
         label_of(115) + ".dat: File name too long\n"},
    // The report 256 bytes.
    {"report_name_too_long", 119, 1,
     "stormsewer: cannot create the report " + report_of(119) + ": File name too long\n"},
};

class LongNames : public ::testing::TestWithParam<LongName> {};

TEST_P(LongNames, AreMadeWhenTheyFitOrStopTheRunBeforeAnythingIsMade) {
    SKIP_UNDER_WINE("a Windows path has a limit of its own on its whole length");
    const LongName& c = GetParam();
    SystemFile system;
    system.lines[0].label = label_of(c.label_size);
    const fs::path folder = prepare(std::string("long_name_") + c.name, system.text());
    const int status = run_in(folder, quoted_program_path() +
                                          " --record --csv --plot < run.answers > run.stdout "
                                          "2> run.stderr");
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(messages(folder / "run.stderr"), c.message);
    const std::set<std::string> left = left_behind(folder);
    const std::string console = file_bytes(folder / "run.stdout");
    if (c.status == 0) {
        const std::string labels = label_of(c.label_size) + "_to_" + label_of(c.label_size);
        EXPECT_EQ(left, (std::set<std::string>{report_of(c.label_size),
                                               "input_system_from_" + labels + ".dat",
                                               "answers_from_" + labels + ".txt",
                                               "line_from_" + labels + ".csv",
                                               "line_from_" + labels + ".svg"}));
        EXPECT_EQ(report_of(c.label_size).size(), 246u);
    } else {
        EXPECT_TRUE(left.empty()) << *left.begin();
        EXPECT_EQ(console.find("Check the reference variable"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongNames, ::testing::ValuesIn(LONG_NAME_CASES),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// A signal that comes right as the copy's temporary is created (sent from
// within the open that creates it) waits until the temporary is registered
// for removal: the run ends by the signal and leaves nothing behind.
TEST(SignalAtCreation, WaitsUntilTheTemporaryIsRegisteredForRemoval) {
    SKIP_UNDER_WINE("POSIX signals do not reach the Windows program as such");
    if (ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's runtime must be loaded first";
    const fs::path folder = prepare("signal_at_creation", SystemFile{}.text());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LD_PRELOAD", STORMSEWER_SIGNAL_AT_CREATION_PATH, 1);
        become_program(folder, "run.answers");
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal never came: exit status "
                                     << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(left_behind(folder).empty()) << *left_behind(folder).begin();
    EXPECT_EQ(file_bytes(folder / "input_system.dat"), SystemFile{}.text());
}

}  // namespace
