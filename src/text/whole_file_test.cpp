// Files written whole or not at all, and new files that never write through
// what was planted under their name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "text/console.h"
#include "text/text_channel.h"
#include "text/whole_file.h"

#include "support/working_folder.h"

namespace stormsewer {
namespace {

namespace fs = std::filesystem;
using testing_support::file_bytes;
using testing_support::write_file_bytes;

class WholeFileTest : public testing_support::WorkingFolder {
protected:
    static std::vector<std::string> names_in_folder() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(".")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(WholeFileTest, WritesEveryByteUnchanged) {
    // CR LF, a lone LF, byte 26 (end of file to some text readers), NUL,
    // every byte value, and more than one buffer's worth.
    std::string bytes = "line\r\nnext\n\x1a" + std::string(1, '\0') + "after";
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>((i * 7) % 256));

    std::string reason;
    ASSERT_TRUE(write_whole_file("to.dat", bytes, reason)) << reason;
    EXPECT_EQ(file_bytes("to.dat"), bytes);
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"to.dat"});
}

// What may stand under the final name before: each is replaced by a new
// regular file, and whatever it pointed to keeps its bytes.
struct Planted {
    const char* name;
    void (*plant)();
};

class PlantedUnderTheName : public WholeFileTest, public ::testing::WithParamInterface<Planted> {};

const Planted PLANTED[] = {
    {"longer_file", [] { write_file_bytes("to.dat", "a much longer earlier content"); }},
    {"empty_file", [] { write_file_bytes("to.dat", ""); }},
    {"hard_link",
     [] {
         write_file_bytes("kept.dat", "kept bytes");
         fs::create_hard_link("kept.dat", "to.dat");
     }},
    {"symbolic_link",
     [] {
         write_file_bytes("kept.dat", "kept bytes");
         fs::create_symlink("kept.dat", "to.dat");
     }},
    {"dangling_link", [] { fs::create_symlink("kept.dat", "to.dat"); }},
};

TEST_P(PlantedUnderTheName, IsReplacedNotWrittenThrough) {
    GetParam().plant();
    const bool kept_before = fs::exists("kept.dat");
    std::string reason;
    ASSERT_TRUE(write_whole_file("to.dat", "short", reason)) << reason;
    EXPECT_EQ(file_bytes("to.dat"), "short");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("to.dat")));
    if (kept_before) {
        EXPECT_EQ(file_bytes("kept.dat"), "kept bytes");
    }
    EXPECT_EQ(fs::exists("kept.dat"), kept_before) << "written through the link";
}

TEST_P(PlantedUnderTheName, ReportIsANewFileToo) {
    GetParam().plant();
    const bool kept_before = fs::exists("kept.dat");
    TextChannel report;
    open_output(report, "to.dat");
    ASSERT_TRUE(report.is_open()) << report.failure;
    write_text(report, "report", Separator::end);
    close_channel(report);
    EXPECT_EQ(file_bytes("to.dat"), "report\r\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("to.dat")));
    if (kept_before) {
        EXPECT_EQ(file_bytes("kept.dat"), "kept bytes");
    }
    EXPECT_EQ(fs::exists("kept.dat"), kept_before) << "written through the link";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedUnderTheName, ::testing::ValuesIn(PLANTED),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(WholeFileTest, UntouchedUntilCommittedAndNoTemporaryAfterwards) {
    write_file_bytes("to.dat", "old");
    std::string reason;
    {
        console::WholeFile file;
        ASSERT_TRUE(file.begin("to.dat", reason)) << reason;
        file.write("new bytes");
        EXPECT_EQ(file_bytes("to.dat"), "old");
        EXPECT_EQ(names_in_folder().size(), 2u) << "the temporary sits beside the final name";
        // Destroyed uncommitted: the temporary goes, the old file stays.
    }
    EXPECT_EQ(file_bytes("to.dat"), "old");
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"to.dat"});
}

TEST_F(WholeFileTest, FailedSourceLeavesTheFinalNameAsItWas) {
    write_file_bytes("to.dat", "old");
    console::WholeFile file;
    std::string reason;
    ASSERT_TRUE(file.begin("to.dat", reason));
    file.write("part of it");
    file.fail("Input/output error");
    EXPECT_FALSE(file.commit("to.dat", reason));
    EXPECT_EQ(reason, "Input/output error");
    EXPECT_EQ(file_bytes("to.dat"), "old");
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"to.dat"});
}

TEST_F(WholeFileTest, FailsWhereTheFolderCannotBeWritten) {
    std::string reason;
    EXPECT_FALSE(write_whole_file("no_such_folder/to.dat", "data", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(names_in_folder().empty());
}

TEST_F(WholeFileTest, AFolderUnderTheNameIsLeftAsItWas) {
    fs::create_directory("taken.csv");
    write_file_bytes("taken.csv/inside", "x");
    std::string reason;
    EXPECT_FALSE(write_whole_file("taken.csv", "data", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(fs::is_directory("taken.csv"));
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"taken.csv"});
    EXPECT_EQ(file_bytes("taken.csv/inside"), "x");
}

TEST_F(WholeFileTest, RegularFilesOnlyAreRead) {
    fs::create_directory("folder");
    std::string reason;
    EXPECT_EQ(console::open_regular_file("folder", reason), nullptr);
    EXPECT_EQ(reason, "it is a folder, not a file");
    reason.clear();
    EXPECT_EQ(console::open_regular_file("missing.dat", reason), nullptr);
    EXPECT_FALSE(reason.empty());

    write_file_bytes("data.dat", "12345");
    reason.clear();
    auto file = console::open_regular_file("data.dat", reason);
    ASSERT_NE(file, nullptr) << reason;
    EXPECT_EQ(console::size_at_opening(*file), 5u);
    char buffer[16];
    EXPECT_EQ(console::read_file(*file, buffer, sizeof buffer, reason), 5u);
    EXPECT_EQ(console::read_file(*file, buffer, sizeof buffer, reason), 0u);
}

// A run reads its system file twice through one opening (the check, then the
// design and the copy): both readings see the file as it was when opened,
// whatever is added to it meanwhile.
TEST_F(WholeFileTest, AnOpenFileIsReadAsItWasWhenOpenedAndAgainAfterARewind) {
    const std::string first = "Title\r\n" + std::string(100000, 'x') + "\r\n";
    write_file_bytes("system.dat", first);
    std::string reason;
    auto file = console::open_regular_file("system.dat", reason);
    ASSERT_NE(file, nullptr) << reason;
    {
        std::FILE* appended = std::fopen("system.dat", "ab");
        ASSERT_NE(appended, nullptr);
        std::fputs("added while the run reads\r\n", appended);
        std::fclose(appended);
    }
    ASSERT_EQ(fs::file_size("system.dat"), first.size() + 27);

    std::string bytes;
    ASSERT_TRUE(read_whole_file(*file, bytes, reason)) << reason;
    EXPECT_EQ(bytes, first);
    ASSERT_TRUE(console::rewind_file(*file, reason)) << reason;
    bytes.clear();
    ASSERT_TRUE(read_whole_file(*file, bytes, reason)) << reason;
    EXPECT_EQ(bytes, first);
}

// The copy of a system file starts on its way to the disk once its lines are
// read, while the run goes on writing the rest of it: what is written after
// is in the file as well, and a file abandoned or failed after that start
// leaves nothing behind, as one that never started.
TEST_F(WholeFileTest, StartedOnItsWayEarlyAndStillWholeOrNothing) {
    const std::string first(200000, 'a');
    std::string reason;
    {
        console::WholeFile file;
        ASSERT_TRUE(file.begin("to.dat", reason)) << reason;
        file.write(first);
        file.start_writeback();
        file.start_writeback();  // a second start is no second sync
        file.write("and the rest");
        ASSERT_TRUE(file.commit("to.dat", reason)) << reason;
    }
    EXPECT_EQ(file_bytes("to.dat"), first + "and the rest");
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"to.dat"});

    {
        console::WholeFile file;
        ASSERT_TRUE(file.begin("to.dat", reason)) << reason;
        file.write("abandoned");
        file.start_writeback();
        // Destroyed uncommitted.
    }
    {
        console::WholeFile file;
        ASSERT_TRUE(file.begin("to.dat", reason)) << reason;
        file.write("failed");
        file.start_writeback();
        file.fail("Input/output error");
        EXPECT_FALSE(file.commit("to.dat", reason));
        EXPECT_EQ(reason, "Input/output error");
    }
    EXPECT_EQ(file_bytes("to.dat"), first + "and the rest");
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"to.dat"});
}

// A reader of the bytes written reads them at any offset, still after the
// file is committed or abandoned; a read past the bytes written fails with a
// reason. A read at an offset leaves the place of read_file as it was. A
// file that failed has no reader.
TEST_F(WholeFileTest, AReaderReadsTheBytesWrittenAfterTheCommitOrTheAbandon) {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>((i * 13) % 256));
    const auto read_at = [](console::ReadableFile& file, std::uint64_t offset, std::size_t size) {
        std::string read(size, '\0');
        std::string reason;
        EXPECT_TRUE(console::read_file_at(file, offset, read.data(), size, reason)) << reason;
        return read;
    };
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "abandoned");
        std::string reason;
        std::shared_ptr<console::ReadableFile> reader;
        {
            console::WholeFile file;
            ASSERT_TRUE(file.begin("to.dat", reason)) << reason;
            file.write(bytes);
            reader = file.reader(reason);
            ASSERT_NE(reader, nullptr) << reason;
            EXPECT_EQ(console::size_at_opening(*reader), bytes.size());
            EXPECT_EQ(read_at(*reader, 0, 10), bytes.substr(0, 10));
            if (committed) {
                ASSERT_TRUE(file.commit("to.dat", reason)) << reason;
            }
        }
        EXPECT_EQ(read_at(*reader, 250000, 50000), bytes.substr(250000));
        EXPECT_EQ(read_at(*reader, 7, 65536), bytes.substr(7, 65536));
        char past[8] = {};
        reason.clear();
        EXPECT_FALSE(console::read_file_at(*reader, bytes.size() - 4, past, 8, reason));
        EXPECT_FALSE(reason.empty());
        reader.reset();
        EXPECT_EQ(names_in_folder(),
                  committed ? std::vector<std::string>{"to.dat"} : std::vector<std::string>{});
        fs::remove("to.dat");
    }

    // On a file opened for reading, read_file goes on where it was.
    write_file_bytes("opened.dat", bytes);
    std::string reason;
    const auto opened = console::open_regular_file("opened.dat", reason);
    ASSERT_NE(opened, nullptr) << reason;
    char part[3] = {};
    ASSERT_EQ(console::read_file(*opened, part, 3, reason), 3u);
    EXPECT_EQ(read_at(*opened, 200000, 3), bytes.substr(200000, 3));
    ASSERT_EQ(console::read_file(*opened, part, 3, reason), 3u);
    EXPECT_EQ(std::string(part, 3), bytes.substr(3, 3));

    console::WholeFile failed;
    ASSERT_TRUE(failed.begin("to.dat", reason)) << reason;
    failed.write("some bytes");
    failed.fail("No space left on device");
    reason.clear();
    EXPECT_EQ(failed.reader(reason), nullptr);
    EXPECT_EQ(reason, "No space left on device");
}

// Read whole through one opening: an empty file, and one cut short after it
// was opened, give what they hold.
TEST_F(WholeFileTest, AnOpenFileReadWholeMayBeEmptyOrCutShort) {
    write_file_bytes("empty.dat", "");
    write_file_bytes("cut.dat", std::string(150000, 'c'));
    std::string reason;
    auto empty = console::open_regular_file("empty.dat", reason);
    auto cut = console::open_regular_file("cut.dat", reason);
    ASSERT_NE(empty, nullptr) << reason;
    ASSERT_NE(cut, nullptr) << reason;
    fs::resize_file("cut.dat", 70000);

    std::string bytes = "left from before";
    ASSERT_TRUE(read_whole_file(*empty, bytes, reason)) << reason;
    EXPECT_EQ(bytes, "");
    ASSERT_TRUE(read_whole_file(*cut, bytes, reason)) << reason;
    EXPECT_EQ(bytes, std::string(70000, 'c'));
}

}  // namespace
}  // namespace stormsewer
