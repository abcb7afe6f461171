// Profile files on disk: reading tolerates damaged files, writing changes only
// the one entry and replaces the file atomically.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ProfileFile.h"
#include "tests/support/TempConfigHome.h"

namespace {

namespace fs = std::filesystem;
using platform::ReadProfileString;
using platform::WriteProfileString;

// Each test works in the folder of its own TempConfigHome member, since gtest builds a new fixture
// for each test.
class ProfileFileTest : public testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return config.Path() + "/" + name; }

    // Writes the text in binary mode, so CRLF and odd bytes land on disk unchanged, and returns
    // the full path; with the default name each call overwrites the same test.ini.
    std::string Write(const std::string& content, const std::string& name = "test.ini") const
    {
        const std::string file = PathOf(name);
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    // Reads the whole file back byte for byte, to compare with the expected text.
    static std::string Content(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // One byte below the size limit, with [A] X=1 in front.
    std::string FullFile(const std::string& name) const
    {
        // The prefix "[A]\nX=1\n[B]\n;" is 13 bytes, and 13 + (2^20 - 15) x's + the final newline
        // = 2^20 - 1, one byte under the 1 MiB limit.
        const std::string file = Write("[A]\nX=1\n[B]\n;" + std::string((1 << 20) - 15, 'x') + "\n", name);
        EXPECT_EQ(fs::file_size(file), (1u << 20) - 1);
        return file;
    }

    // The sentinel default tells a missing entry apart from one whose stored value is empty.
    static std::string Read(const std::string& file, const std::string& section, const std::string& key)
    {
        return ReadProfileString(file, section, key, "<default>");
    }

    TempConfigHome config;
};

// Three folders are created on the way; the second write of FREKQUENY1 changes its value in place,
// keeping it before AMPLITUDEI, while the new COMPORT section goes at the end.
TEST_F(ProfileFileTest, WritesCreateFolderFileSectionAndKey)
{
    const std::string file = PathOf("a/b/c/settings.ini");
    WriteProfileString(file, "GENERATOR", "FREKQUENY1", "500000");
    WriteProfileString(file, "COMPORT", "COM", "5");
    WriteProfileString(file, "GENERATOR", "AMPLITUDEI", "4095");
    WriteProfileString(file, "GENERATOR", "FREKQUENY1", "-1000");
    EXPECT_EQ(Content(file), "[GENERATOR]\nFREKQUENY1=-1000\nAMPLITUDEI=4095\n[COMPORT]\nCOM=5\n");
    EXPECT_EQ(Read(file, "GENERATOR", "FREKQUENY1"), "-1000");
    EXPECT_EQ(Read(file, "COMPORT", "COM"), "5");
    // Only the file itself remains: no temporary left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("a/b/c")), fs::directory_iterator()), 1);
}

struct TReadCase {
    const char* Name;
    std::string Content;
    const char* Section;
    const char* Key;
    std::string Expected;
};

TEST_F(ProfileFileTest, ReadsDefaultsTrimmedValuesAndDamagedFiles)
{
    // 2^19 bytes, half the limit.
    const std::string longValue(1 << 19, 'v');  // long, yet within the 1 MiB a profile file may have
    const TReadCase cases[] = {
        {"missing section", "[OTHER]\nCOM=7\n", "COMPORT", "COM", "<default>"},
        {"missing key", "[COMPORT]\nCOMX=7\n", "COMPORT", "COM", "<default>"},
        {"empty value is stored text", "[COMPORT]\nCOM=\n", "COMPORT", "COM", ""},
        {"blanks around names and value", "  [ comport ]  \n\t com \t=  7 9 \t\n", "COMPORT", "COM", "7 9"},
        {"any case", "[ComPort]\ncOm=8\n", "COMPORT", "COM", "8"},
        {"byte order mark", "\xEF\xBB\xBF[COMPORT]\nCOM=9\n", "COMPORT", "COM", "9"},
        {"CRLF", "[A]\r\nX=1\r\n[COMPORT]\r\nCOM=10\r\n", "COMPORT", "COM", "10"},
        {"no final newline", "[COMPORT]\nCOM=11", "COMPORT", "COM", "11"},
        {"first duplicate wins", "[COMPORT]\nCOM=12\nCOM=13\n[COMPORT]\nCOM=14\n", "COMPORT", "COM", "12"},
        {"key in a repeated section", "[COMPORT]\nX=1\n[B]\n[COMPORT]\nCOM=15\n", "COMPORT", "COM", "15"},
        {"key outside sections", "COM=1\n[COMPORT]\n", "COMPORT", "COM", "<default>"},
        {"comment lines", "[COMPORT]\n;COM=1\n#COM=2\nCOM=16\n", "COMPORT", "COM", "16"},
        {"invalid UTF-8 and garbage", "\xFF\xFE\x80garbage\n[\x80\xFF]\nno equals\n[COMPORT\n[COMPORT]\nCOM=\xC3(\n",
         "COMPORT", "COM", "\xC3("},
        {"very long line", "[COMPORT]\nNOTE=" + longValue + "\nCOM=17\n", "COMPORT", "NOTE", longValue},
        {"value holding equals signs", "[COMPORT]\nCOM=a=b\n", "COMPORT", "COM", "a=b"},
        {"over 1 MiB: not read at all", "[COMPORT]\nCOM=18\n;" + std::string(1 << 20, 'x') + "\n", "COMPORT", "COM",
         "<default>"},
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Read(Write(c.Content), c.Section, c.Key), c.Expected);
    }
    // A missing file and a folder both read as the default, but only the folder is reported as a
    // problem.
    EXPECT_EQ(Read(PathOf("absent.ini"), "COMPORT", "COM"), "<default>");
    EXPECT_EQ(Read(config.Path(), "COMPORT", "COM"), "<default>");
    EXPECT_EQ(platform::ProfileFileProblem(PathOf("absent.ini")), "");
    EXPECT_EQ(platform::ProfileFileProblem(config.Path()), "not a regular file");
    // "[A]\n" is 4 bytes, so 4 + (2^20 - 4) is exactly 1 MiB and passes, while one more semicolon
    // makes 2^20 + 1 bytes and is refused.
    EXPECT_EQ(platform::ProfileFileProblem(Write("[A]\n" + std::string((1 << 20) - 4, ';'))), "");  // 1 MiB exactly
    EXPECT_EQ(platform::ProfileFileProblem(Write("[A]\n" + std::string((1 << 20) - 3, ';'))), "larger than 1024 KiB");
}

struct TWriteCase {
    const char* Name;
    std::string Before;
    const char* Section;
    const char* Key;
    const char* Value;
    std::string After;
};

// Every line the write does not own stays byte for byte.
TEST_F(ProfileFileTest, WritesChangeOnlyTheirEntry)
{
    // Replacing rewrites the whole line as KEY=value, dropping its blanks and trailing comment; a
    // missing key goes after the section's last entry but before the blank lines that close it;
    // line endings follow the file's own.
    const TWriteCase cases[] = {
        {"replace in place", "; settings\n[GENERATOR]\n  FREKQUENY1 = 1 ; old\nAMPLITUDEI=4\n\n[SWEEP]\nSTEP=3\n",
         "GENERATOR", "FREKQUENY1", "2",
         "; settings\n[GENERATOR]\nFREKQUENY1=2\nAMPLITUDEI=4\n\n[SWEEP]\nSTEP=3\n"},
        {"replace in other case keeps the file's spelling", "[generator]\nFrekQuenY1=1\n", "GENERATOR", "FREKQUENY1",
         "2", "[generator]\nFrekQuenY1=2\n"},
        {"first duplicate replaced", "[A]\nK=1\nK=2\n", "A", "K", "3", "[A]\nK=3\nK=2\n"},
        {"append before the blank lines ending the section", "[A]\nX=1\n\n\n[B]\nY=2\n", "A", "K", "3",
         "[A]\nX=1\nK=3\n\n\n[B]\nY=2\n"},
        {"append to the last section", "[A]\nX=1\n\n", "A", "K", "3", "[A]\nX=1\nK=3\n\n"},
        {"append after a line without newline", "[A]\nX=1", "A", "K", "3", "[A]\nX=1\nK=3\n"},
        {"append to an empty section", "[A]\n[B]\n", "A", "K", "3", "[A]\nK=3\n[B]\n"},
        {"new section at the end", "[A]\nX=1", "B", "K", "3", "[A]\nX=1\n[B]\nK=3\n"},
        {"CRLF kept", "[A]\r\nX=1\r\n", "A", "K", "3", "[A]\r\nX=1\r\nK=3\r\n"},
        {"CRLF kept for a new section", "[A]\r\nX=1", "B", "K", "3", "[A]\r\nX=1\r\n[B]\r\nK=3\r\n"},
        {"byte order mark and odd bytes kept", "\xEF\xBB\xBF\xFF\x80 junk\n[A]\nX=\xC3(\n", "A", "X", "1",
         "\xEF\xBB\xBF\xFF\x80 junk\n[A]\nX=1\n"},
        {"empty value", "[A]\nX=1\n", "A", "X", "", "[A]\nX=\n"},
    };
    // Each case also reads the value back, so what was written is what the reader finds.
    for (const TWriteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = Write(c.Before);
        WriteProfileString(file, c.Section, c.Key, c.Value);
        EXPECT_EQ(Content(file), c.After);
        EXPECT_EQ(Read(file, c.Section, c.Key), c.Value);
    }
}

// A value with a line break must not smuggle a line (or a section) into the file.
TEST_F(ProfileFileTest, LineBreaksInAValueStayInItsEntry)
{
    // Each CR and LF of the value turns into a blank, so "\r\n" gives two blanks and the
    // [GENERATOR] text stays part of the COM value.
    const std::string file = Write("[COMPORT]\nCOM=5\n");
    WriteProfileString(file, "COMPORT", "COM", "7\r\n[GENERATOR]\nFREKQUENY1=1");
    EXPECT_EQ(Content(file), "[COMPORT]\nCOM=7  [GENERATOR] FREKQUENY1=1\n");
    EXPECT_EQ(Read(file, "GENERATOR", "FREKQUENY1"), "<default>");
}

// The write goes to the file the link points to, and the link itself is not replaced by a regular
// file.
TEST_F(ProfileFileTest, WriteThroughASymbolicLinkKeepsTheLink)
{
    const std::string target = Write("[A]\nX=1\n", "real.ini");
    const std::string link = PathOf("link.ini");
    fs::create_symlink(target, link);
    WriteProfileString(link, "A", "X", "2");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Content(target), "[A]\nX=2\n");
}

// Runs as root in the test environment, so file modes cannot make a place
// unwritable: a regular file in the place of the folder and a name too long
// for the temporary file stand in.
TEST_F(ProfileFileTest, FailedWriteRaisesAndLeavesTheOldFile)
{
    // A regular file where a folder is needed makes the write fail; the message names the full
    // path, and the blocking file is not touched.
    const std::string blocker = Write("not a folder", "blocker");
    const std::string below = blocker + "/AD9854.INI";
    try {
        WriteProfileString(below, "A", "X", "1");
        ADD_FAILURE() << "no error";
    } catch (const platform::EProfileWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + below);
    }
    EXPECT_EQ(Content(blocker), "not a folder");

    // The name itself fits, but the temporary file beside it cannot be made, so the write fails
    // and the old content stays.
    const std::string longName(250, 'n');
    const std::string old = Write("[A]\nX=old\n", longName);
    EXPECT_THROW(WriteProfileString(old, "A", "X", "new"), platform::EProfileWriteError);
    EXPECT_EQ(Content(old), "[A]\nX=old\n");
    // Only blocker and the long-named file are in the folder, so no temporary is left after the
    // failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(config.Path()), fs::directory_iterator()), 2);

    // Writing to a folder's path fails and leaves the folder in place.
    EXPECT_THROW(WriteProfileString(config.Path(), "A", "X", "1"), platform::EProfileWriteError);
    EXPECT_TRUE(fs::is_directory(config.Path()));
}

// ---- Whole sections ----------------------------------------------------------

struct TSectionCase {
    const char* Name;
    std::string Before;
    const char* Section;
    platform::TProfileEntries Entries;
    std::string After;
};

// A section is replaced whole; what a person wrote around and inside it stays.
TEST_F(ProfileFileTest, SectionsAreReadAndReplacedWholeKeepingForeignLines)
{
    // Section names match in any case and the file's spelling of the header is kept; keys not in
    // the new entries (OLD) are removed while comments stay; a new section in a non-empty file is
    // set apart by a blank line.
    const TSectionCase cases[] = {
        {"new file", "", "SLOT 1", {{"A", "1"}, {"B", "2"}}, "[SLOT 1]\nA=1\nB=2\n"},
        {"new section set apart", "; mine\n[X]\nK=v", "SLOT 1", {{"A", "1"}},
         "; mine\n[X]\nK=v\n\n[SLOT 1]\nA=1\n"},
        {"replaced in place, comments and other sections kept",
         "[SLOT 1]\n; note\nA=0\nOLD=9\n\n; next\n[PRESET x]\nA=5\n", "slot 1", {{"A", "1"}},
         "[SLOT 1]\n; note\nA=1\n\n; next\n[PRESET x]\nA=5\n"},
        {"a later twin goes, its comment stays", "[S]\nA=0\n[T]\nB=1\n[s]\n; c\nA=7\n", "S", {{"A", "2"}},
         "[S]\nA=2\n[T]\nB=1\n; c\n"},
        {"emptied section keeps its header", "[S]\nA=0\n", "S", {}, "[S]\n"},
        {"CRLF kept", "[S]\r\nA=0\r\n", "S", {{"A", "1"}, {"B", "2"}}, "[S]\r\nA=1\r\nB=2\r\n"},
    };
    for (const TSectionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = Write(c.Before);
        platform::WriteProfileSection(file, c.Section, c.Entries);
        EXPECT_EQ(Content(file), c.After);
        EXPECT_EQ(platform::ReadProfileSection(file, c.Section), c.Entries);
    }

    // Listing gives each section once, in its first spelling and trimmed, so [B] does not appear
    // beside [b].
    const std::string file = Write("[b]\nK = v \n;K=x\n[A]\n[B]\nK=w\n[ PRESET Ü ]\n");
    EXPECT_EQ(platform::ReadProfileSectionNames(file), (std::vector<std::string>{"b", "A", "PRESET Ü"}));
    // Reading B finds the first section of that name, trims " v " to "v", and skips the ;K=x
    // comment.
    EXPECT_EQ(platform::ReadProfileSection(file, "B"), (platform::TProfileEntries{{"K", "v"}}));
    // A section that exists but is empty gives an empty list; one that does not exist gives no
    // value at all.
    EXPECT_EQ(platform::ReadProfileSection(file, "A"), platform::TProfileEntries{});
    EXPECT_FALSE(platform::ReadProfileSection(file, "C").has_value());

    // Erasing removes every section of that name with its entries, [b] and [B] alike, but the
    // comment line stays; a second erase finds nothing and returns false.
    EXPECT_TRUE(platform::EraseProfileSection(file, "B"));
    EXPECT_EQ(Content(file), ";K=x\n[A]\n[ PRESET Ü ]\n");
    EXPECT_FALSE(platform::EraseProfileSection(file, "B"));

    // A key holding '=', a value holding a line break and an empty key are each refused with
    // invalid_argument, and the file text stays as it was.
    for (const platform::TProfileEntries& bad : {platform::TProfileEntries{{"K=1", "v"}}, {{"K", "v\n[A]"}}, {{"", "v"}}})
        EXPECT_THROW(platform::WriteProfileSection(file, "A", bad), std::invalid_argument);
    EXPECT_EQ(Content(file), ";K=x\n[A]\n[ PRESET Ü ]\n");
}

// Every way of changing the file keeps its guards: what is not a regular file
// of at most 1 MiB is neither read nor replaced, a read-only file stays, a
// link stays a link, and no write leaves a file the next read would refuse.
TEST_F(ProfileFileTest, EveryWriteKeepsTheFileGuards)
{
    // The three ways of changing a file, each run against the same set of files that must be
    // refused or must be changed in place.
    const std::function<void(const std::string&)> writes[] = {
        [](const std::string& file) { WriteProfileString(file, "A", "X", "2"); },
        [](const std::string& file) { platform::WriteProfileSection(file, "A", {{"X", "2"}}); },
        [](const std::string& file) { platform::EraseProfileSection(file, "A"); },
    };
    for (std::size_t w = 0; w < std::size(writes); ++w) {
        SCOPED_TRACE(w);
        const auto& write = writes[w];

        // A fifo is no regular file: the write throws, reading gives nothing, and the fifo stays a
        // fifo.
        const std::string fifo = PathOf("fifo" + std::to_string(w));
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        EXPECT_THROW(write(fifo), platform::EProfileWriteError);
        EXPECT_FALSE(platform::ReadProfileSection(fifo, "A").has_value());
        EXPECT_TRUE(platform::ReadProfileSectionNames(fifo).empty());
        EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);

        const std::string zero = PathOf("zero" + std::to_string(w));
        // A link to /dev/zero leads to a device, not a regular file, so the write is refused and
        // the link stays.
        fs::create_symlink("/dev/zero", zero);
        EXPECT_THROW(write(zero), platform::EProfileWriteError);
        EXPECT_FALSE(platform::ReadProfileSection(zero, "A").has_value());
        EXPECT_TRUE(fs::is_symlink(zero));

        // 4 + 4 + 1 + 2^20 + 1 = 2^20 + 10 bytes, over the limit; the size check afterwards shows
        // the file untouched.
        const std::string huge = Write("[A]\nX=1\n;" + std::string(1 << 20, 'x') + "\n", "huge" + std::to_string(w));
        EXPECT_THROW(write(huge), platform::EProfileWriteError);
        EXPECT_EQ(fs::file_size(huge), (1u << 20) + 10);

        const std::string readOnly = Write("[A]\nX=1\n", "ro" + std::to_string(w));
        // The tests run as root (see the comment on the failed-write test), yet the write must
        // still refuse with this reason and leave both the mode and the content as they were.
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
        try {
            write(readOnly);
            ADD_FAILURE() << "no error";
        } catch (const platform::EProfileWriteError& error) {
            EXPECT_EQ(error.Reason(), "the file is read-only");
        }
        EXPECT_EQ(Content(readOnly), "[A]\nX=1\n");
        EXPECT_EQ(fs::status(readOnly).permissions(), fs::perms::owner_read | fs::perms::group_read);

        // A write through a link changes the target, whose content therefore differs afterwards,
        // while the link remains a link.
        const std::string target = Write("[A]\nX=1\n", "target" + std::to_string(w));
        const std::string link = PathOf("link" + std::to_string(w));
        fs::create_symlink(target, link);
        write(link);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_NE(Content(target), "[A]\nX=1\n");

        // A file just below the limit still takes a write that does not grow it.
        const std::string full = FullFile("full" + std::to_string(w));
        // Setting X to 2 in place of 1, replacing [A] with the same entry, or erasing [A] keeps
        // the size at or below 2^20 - 1, so each write succeeds and the result still passes the
        // size check.
        write(full);
        EXPECT_EQ(platform::ProfileFileProblem(full), "");
    }

    // The write that would push it over the limit fails; the old file stays.
    const std::string full = FullFile("full");
    // The whole text is kept to show that the failing writes below change nothing.
    const std::string before = Content(full);
    try {
        // GROWS=1 and its newline add 8 bytes to a file that is one byte under the limit.
        WriteProfileString(full, "B", "GROWS", "1");
        ADD_FAILURE() << "no error";
    } catch (const platform::EProfileWriteError& error) {
        EXPECT_EQ(error.Reason(), "it would grow larger than 1024 KiB, which is not read back");
    }
    // A new section C would grow the file as well and fails the same way.
    EXPECT_THROW(platform::WriteProfileSection(full, "C", {{"K", "1"}}), platform::EProfileWriteError);
    EXPECT_EQ(Content(full), before);
}

TEST_F(ProfileFileTest, RelativeFileNamesAreReportedInFull)
{
    Write("x", "blocker");
    // The working folder is changed for the relative name and put back afterwards, so later tests
    // see the usual one.
    const fs::path previous = fs::current_path();
    fs::current_path(config.Path());
    try {
        // The message gives the name resolved against the working folder, not as it was passed.
        WriteProfileString("blocker/AD9854.INI", "A", "X", "1");
        ADD_FAILURE() << "no error";
    } catch (const platform::EProfileWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + config.Path() + "/blocker/AD9854.INI");
    }
    fs::current_path(previous);
}

} // namespace
