/*
 * Checks that a file is written whole or not at all. Each test works in its own folder and counts
 * the entries afterwards, since a leftover temporary would show up as one more. The reason string
 * is filled on failure and printed when a write fails unexpectedly.
 */
#include "report/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/working_folder.h"

namespace stormsewer {
namespace {

namespace fs = std::filesystem;
using testing_support::file_bytes;
using testing_support::WorkingFolder;
using testing_support::write_file_bytes;

class WholeFile : public WorkingFolder {};

// Counts files, folders and links alike, but does not look inside sub-folders.
std::size_t entries_in(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

TEST_F(WholeFile, WritesNewAndReplacesExisting) {
    std::string reason;
    ASSERT_TRUE(write_file_whole("out.csv", "first\r\n", reason)) << reason;
    EXPECT_EQ("first\r\n", file_bytes("out.csv"));
    const std::string big(3'000'000, 'x');
    ASSERT_TRUE(write_file_whole("out.csv", big, reason)) << reason;
    EXPECT_EQ(big, file_bytes("out.csv"));
    EXPECT_EQ(1u, entries_in("."));  // no temporary left beside it
}

TEST_F(WholeFile, ReplacesALinkWithoutWritingThroughIt) {
    write_file_bytes("kept.txt", "the user's own file");
    std::error_code error;
    // The error code form does not throw, so a system that refuses links skips the test instead of
    // failing it.
    fs::create_symlink("kept.txt", "out.svg", error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    std::string reason;
    ASSERT_TRUE(write_file_whole("out.svg", "<svg/>", reason)) << reason;
    EXPECT_EQ("the user's own file", file_bytes("kept.txt"));
    EXPECT_FALSE(fs::is_symlink("out.svg"));
    EXPECT_EQ("<svg/>", file_bytes("out.svg"));
}

TEST_F(WholeFile, FailureSaysWhyAndLeavesNothing) {
    // A folder of that name cannot be replaced by a file; a missing folder
    // cannot hold the temporary.
    fs::create_directory("taken.csv");
    // The content lets the last check show that the folder was left as it was.
    write_file_bytes("taken.csv/inside", "x");
    for (const std::string name : {"taken.csv", "missing/out.csv"}) {
        std::string reason;
        EXPECT_FALSE(write_file_whole(name, "data", reason)) << name;
        EXPECT_FALSE(reason.empty()) << name;
    }
    EXPECT_TRUE(fs::is_directory("taken.csv"));
    // The one entry is taken.csv itself: no temporary remains, and no "missing" folder was made.
    EXPECT_EQ(1u, entries_in("."));
    EXPECT_EQ(1u, entries_in("taken.csv"));
}

}  // namespace
}  // namespace stormsewer
