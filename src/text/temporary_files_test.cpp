// The names of the program's temporaries, and the removal of those that a
// killed run left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "text/console.h"
#include "text/temporary_files.h"
#include "text/whole_file.h"

#include "support/working_folder.h"

namespace stormsewer {
namespace {

namespace fs = std::filesystem;
using testing_support::file_bytes;
using testing_support::write_file_bytes;

// Only the folder is taken from `beside`: a file name of 250 characters adds nothing to the length
// of the result.
TEST(TemporaryName, IsShortAndInTheFolderOfTheFinalName) {
    const std::string long_name(250, 'x');
    EXPECT_EQ(temporary_name(long_name, 4194304, 99), "stormsewer-4194304-99.tmp");
    EXPECT_EQ(temporary_name("input_system.dat", 17, 0), "stormsewer-17-0.tmp");
    EXPECT_EQ(temporary_name("out/" + long_name, 17, 3), "out/stormsewer-17-3.tmp");
}

// An empty `owner` means that the name must not be taken for a temporary.
struct OwnerCase {
    const char* name;
    std::optional<std::uint64_t> owner;
};

// The refused names each break the pattern in one place: text before or after it, a number that is
// absent, signed or mixed with letters, a third number, and last a process number too large for 64
// bits.
TEST(TemporaryOwner, OnlyNamesOfThePatternHaveOne) {
    const OwnerCase cases[] = {
        {"stormsewer-17-0.tmp", 17},
        {"stormsewer-4194304-12.tmp", 4194304},
        {"stormsewer-17-0.tmp.bak", std::nullopt},
        {"stormsewer-17.tmp", std::nullopt},
        {"stormsewer--0.tmp", std::nullopt},
        {"stormsewer-17-.tmp", std::nullopt},
        {"stormsewer-1x-0.tmp", std::nullopt},
        {"stormsewer-+17-0.tmp", std::nullopt},
        {"stormsewer-17-0-1.tmp", std::nullopt},
        {"input_system.dat.17-0.tmp", std::nullopt},
        {"my-stormsewer-17-0.tmp", std::nullopt},
        {"stormsewer-99999999999999999999999-0.tmp", std::nullopt},
    };
    for (const OwnerCase& c : cases) EXPECT_EQ(temporary_owner(c.name), c.owner) << c.name;
}

// The number of a process that has ended.
std::uint64_t ended_process() {
    const pid_t child = ::fork();
    // _exit ends the child at once, without the exit handlers and stream flushes it inherited from
    // the test program.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The wait has already collected the child, so not even a zombie keeps this number in use.
    return static_cast<std::uint64_t>(child);
}

class LeftTemporaries : public testing_support::WorkingFolder {};

// Fills the folder with entries that differ from a removable temporary in one respect each, sweeps
// once, and compares the whole listing.
TEST_F(LeftTemporaries, ThoseOfEndedProcessesGoAndNothingElse) {
    const std::uint64_t ended = ended_process();
    const std::string own = temporary_name("x", static_cast<std::uint64_t>(::getpid()), 0);
    const std::string left = temporary_name("x", ended, 0);
    // The first name fits the pattern but belongs to this running process; the other three give no
    // owner at all.
    const std::string kept[] = {own, "notes.tmp", "stormsewer-1x-0.tmp",
                                "input_system.dat." + std::to_string(ended) + "-0.tmp"};
    for (const std::string& name : kept) write_file_bytes(name, "kept");
    write_file_bytes(left, "left by a killed run");
    // An empty file with another attempt number goes too: neither the size nor the attempt counts.
    write_file_bytes(temporary_name("x", ended, 1), "");
    // A folder or a link of the pattern is nothing the program made.
    fs::create_directory(temporary_name("x", ended, 2));
    // The target is a regular file, so a check that followed the link would take this entry for a
    // temporary.
    fs::create_symlink("notes.tmp", temporary_name("x", ended, 3));

    remove_left_temporaries(".");

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no set order, so both lists are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    // The folder and the link stay; attempts 0 and 1 of the ended process are the two entries that
    // must be absent.
    expected.push_back(temporary_name("x", ended, 2));
    expected.push_back(temporary_name("x", ended, 3));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // The contents are compared as well, which shows that notes.tmp was not touched through the
    // link.
    for (const std::string& name : kept) EXPECT_EQ(file_bytes(name), "kept") << name;
}

// The sweep runs between begin and commit, while the writer is this very process; the commit must
// still deliver every byte written before it.
TEST_F(LeftTemporaries, AWholeFileBeingWrittenIsNotLeftBehind) {
    console::WholeFile file;
    std::string reason;
    ASSERT_TRUE(file.begin("to.dat", reason)) << reason;
    file.write("being written");
    remove_left_temporaries(".");
    ASSERT_TRUE(file.commit("to.dat", reason)) << reason;
    EXPECT_EQ(file_bytes("to.dat"), "being written");
}

TEST(NameFits, TellsANameTooLongForTheFolder) {
    std::string reason;
    // 255 bytes is the usual limit for one name on Linux file systems, so 256 is the first length
    // refused.
    EXPECT_TRUE(console::name_fits(std::string(255, 'n'), reason)) << reason;
    // A folder that does not exist is no matter of length, so the name still counts as fitting.
    EXPECT_TRUE(console::name_fits("no_such_folder/name", reason)) << reason;
    EXPECT_FALSE(console::name_fits(std::string(256, 'n'), reason));
    // This is the system's own text for ENAMETOOLONG, as glibc words it.
    EXPECT_EQ(reason, "File name too long");
}

}  // namespace
}  // namespace stormsewer
