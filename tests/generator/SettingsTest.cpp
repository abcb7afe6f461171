// Settings entries over a real settings file in a temporary config folder.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "logic/uCfg.h"
#include "platform/ProfileFile.h"
#include "tests/support/TempConfigHome.h"

namespace {

// One setting: its number, and the section, key and default text it maps to in the settings file.
struct EntryRow {
    std::uint32_t Number;
    const char* Section;
    const char* Key;
    const char* Default;
};

// Keys are spelled as the settings code uses them; numbers 5 to 9 have no entry.
const std::vector<EntryRow> Entries = {
    {0, "GENERATOR", "FREKQUENY1", "500000"},
    {1, "COMPORT", "COM", "5"},
    {2, "GENERATOR", "FREKQUENY2", "500000"},
    {3, "GENERATOR", "AMPLITUDEI", "4096"},
    {4, "GENERATOR", "AMPLITUDEQ", "4096"},
    {10, "SWEEP", "START_FEQ", "500000"},
    {11, "SWEEP", "STOP_FEQ", "1000000"},
    {12, "SWEEP", "STEP", "1000"},
    {13, "SWEEP", "SLEEP", "0"},
    {14, "SWEEP", "KIND", "LINEAR"},
    {15, "SWEEP", "POINTS", "101"},
    {16, "SWEEP", "DIRECTION", "UP"},
    {17, "SWEEP", "LIST_FILE", ""},
    {18, "SWEEP", "RELAY_ON_CHANGE", "0"},
    {19, "SWEEP", "RAMP_TIME_US", "1000"},
    {20, "GENERATOR", "SWEEPMODE", "0"},
    {21, "GENERATOR", "AMPLITUDECONTROL", "0"},
    {22, "GENERATOR", "OUTPUT", "QUADRATURE"},
    {23, "GENERATOR", "RELAY", "0"},
};

// Includes the largest 32-bit value, to show out-of-range numbers are ignored.
const std::vector<std::uint32_t> NumbersWithoutEntry = {5, 6, 7, 8, 9, 24, 100, 0xFFFFFFFFu};

// ReadSetting fills text in place; the preset "unchanged" shows when a number leaves the text
// alone.
std::string Read(std::uint32_t number, std::string text = "unchanged")
{
    uCfg::ReadSetting(number, text);
    return text;
}

TEST(Settings, MissingFileGivesTheDefaultsAndUnknownNumbersLeaveTheText)
{
    TempConfigHome home;
    for (const EntryRow& entry : Entries)
        EXPECT_EQ(Read(entry.Number), entry.Default) << entry.Number;
    for (std::uint32_t number : NumbersWithoutEntry)
        EXPECT_EQ(Read(number), "unchanged") << number;
    // Reading defaults does not create the settings file.
    EXPECT_FALSE(std::filesystem::exists(home.SettingsFile()));
}

TEST(Settings, WrittenEntriesReadBackAndLandUnderTheirSectionAndKey)
{
    TempConfigHome home;
    // Each value is distinct and starts with a minus, so number 0 writes "-1" rather than an empty
    // or zero text.
    for (const EntryRow& entry : Entries)
        uCfg::WriteSetting(entry.Number, "-" + std::to_string(entry.Number + 1));
    for (const EntryRow& entry : Entries) {
        SCOPED_TRACE(entry.Key);
        EXPECT_EQ(Read(entry.Number), "-" + std::to_string(entry.Number + 1));
        // Reads the file directly, with "?" as the fallback, to prove the value sits under the
        // entry's own section and key.
        const std::string stored = platform::ReadProfileString(home.SettingsFile(), entry.Section, entry.Key, "?");
        EXPECT_EQ(stored, "-" + std::to_string(entry.Number + 1));
    }
}

TEST(Settings, TextIsStoredAsItStands)
{
    TempConfigHome home;
    // Empty text, a number too big for 32 bits and a device path all come back exactly as written.
    for (const std::string text : {"abc", "", "5000000000", "/dev/ttyUSB0"}) {
        uCfg::WriteSetting(1, text);
        EXPECT_EQ(Read(1), text);
    }
}

TEST(Settings, NumbersWithoutEntryWriteNothing)
{
    TempConfigHome home;
    for (std::uint32_t number : NumbersWithoutEntry)
        uCfg::WriteSetting(number, "1");
    // Writing a number without an entry must not create the file.
    EXPECT_FALSE(std::filesystem::exists(home.SettingsFile()));
}

struct DamagedFile {
    const char* Name;
    std::string Content;
    // Expected text of entry 0 after reading the damaged content.
    std::string FreqStart;  // entry 0 as read
    std::string Step;       // entry 12 as read
};

TEST(Settings, DamagedFilesReadWithoutHarmAndAWriteKeepsTheirOtherLines)
{
    // Long lines, the file still below the 1 MiB a settings file may have.
    const std::string longLine(1 << 18, 'x');
    // The literal holds an embedded NUL; building the string with sizeof minus one keeps it and
    // drops only the terminator.
    const char garbage[] = "\x01\xff[[=\0==\n=\nFREKQUENY1\n]\n";
    const std::vector<DamagedFile> cases = {
        {"binary garbage", std::string(garbage, sizeof garbage - 1), "500000", "1000"},
        {"very long lines", longLine + "\n[GENERATOR]\n" + longLine + "=" + longLine + "\nFREKQUENY1=42\n", "42",
         "1000"},
        {"duplicate keys, the first counts", "[GENERATOR]\nFREKQUENY1=1\nFREKQUENY1=2\n[SWEEP]\nSTEP=3\nSTEP=4\n",
         "1", "3"},
        {"no trailing newline", "[SWEEP]\nSTEP=7\n[GENERATOR]\nFREKQUENY1=77", "77", "7"},
        {"CRLF line ends", "[GENERATOR]\r\nFREKQUENY1=77\r\n[SWEEP]\r\nSTEP=8\r\n", "77", "8"},
        {"byte order mark", "\xEF\xBB\xBF[GENERATOR]\nFREKQUENY1=77\n", "77", "1000"},
        {"names in another case", "[generator]\nfrekquenY1=9\n[Sweep]\nstep=10\n", "9", "10"},
        {"empty value", "[GENERATOR]\nFREKQUENY1=\n", "", "1000"},
        {"invalid number text", "[GENERATOR]\nFREKQUENY1=abc\n", "abc", "1000"},
    };
    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.Name);
        TempConfigHome home;
        // The comment and OTHER section appended to every case check that a write keeps lines it
        // does not own.
        home.WriteSettingsFile(c.Content + "\n; kept comment\n[OTHER]\nKEEP=me\n");
        EXPECT_EQ(Read(0), c.FreqStart);
        EXPECT_EQ(Read(12), c.Step);
        uCfg::WriteSetting(0, "123");
        EXPECT_EQ(Read(0), "123");
        // Entry 12 must read the same after the write to entry 0.
        EXPECT_EQ(Read(12), c.Step);
        const std::string after = home.ReadSettingsFile();
        EXPECT_NE(after.find("; kept comment"), std::string::npos);
        EXPECT_EQ(platform::ReadProfileString(home.SettingsFile(), "OTHER", "KEEP", "lost"), "me");
    }
}

TEST(Settings, AWriteKeepsTheEntriesItDoesNotOwn)
{
    TempConfigHome home;
    // FREKQUENY2 and START_FEQ are present in the file but never written here, and must survive
    // the writes.
    home.WriteSettingsFile("[GENERATOR]\nFREKQUENY1=1\nFREKQUENY2=222\n[SWEEP]\nSTART_FEQ=333\n");
    uCfg::WriteSetting(0, "2");
    uCfg::WriteSetting(11, "3");
    EXPECT_EQ(Read(2), "222");
    EXPECT_EQ(Read(10), "333");
    EXPECT_EQ(Read(0), "2");
    EXPECT_EQ(Read(11), "3");
}

TEST(Settings, AnUnwritableFolderRaisesUnableToWriteAndLosesNothing)
{
    TempConfigHome home;
    // A regular file where the settings folder belongs: even root cannot
    // create the settings file beneath it.
    const std::filesystem::path folder = std::filesystem::path(home.SettingsFile()).parent_path();
    // Writes a regular file at the folder's path, so the settings file cannot be created beneath
    // it.
    std::ofstream(folder) << "not a folder";
    try {
        uCfg::WriteSetting(0, "1");
        ADD_FAILURE() << "the write did not fail";
    } catch (const platform::EProfileWriteError& error) {
        // The message names the full settings file path.
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + uCfg::SettingsFilePath());
    }
    // The failed write leaves nothing behind, so the default still reads.
    EXPECT_EQ(Read(0), "500000");
    std::ifstream in(folder);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "not a folder");
}

TEST(Settings, ASettingsFileThatIsAFolderFailsTheWriteAndReadsDefaults)
{
    TempConfigHome home;
    // A folder at the settings file's own path makes the write fail.
    std::filesystem::create_directories(home.SettingsFile());
    EXPECT_THROW(uCfg::WriteSetting(13, "1"), platform::EProfileWriteError);
    // 13 is the SWEEP SLEEP entry, whose default is "0".
    EXPECT_EQ(Read(13), "0");
    EXPECT_TRUE(std::filesystem::is_directory(home.SettingsFile()));
}

// Sets or removes environment variables for the lifetime of the object.
class EnvironmentOverride {
public:
    void Set(const char* name, const std::optional<std::string>& value)
    {
        // The previous value, or its absence, is saved before the change so the destructor can
        // restore it.
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvironmentOverride()
    {
        // Restoring in reverse order means a variable set twice ends with the value it had before
        // the first Set.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first, it->second->c_str(), 1);
            else
                unsetenv(it->first);
        }
    }

private:
    // Names are kept as pointers, so they must outlive the object; the test passes string
    // literals.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(Settings, FileLivesInTheUsersConfigFolder)
{
    // The account's home directory from the password database is the expected base when HOME is
    // unset.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const std::string accountHome = user->pw_dir;
    struct PathCase {
        std::optional<std::string> Xdg;
        std::optional<std::string> Home;
        std::string Expected;
    };
    // An absolute XDG_CONFIG_HOME is used as is; an unset, empty or relative one falls back to
    // HOME/.config, and without HOME the account's home directory is used.
    const std::vector<PathCase> cases = {
        {"/tmp/xdg", "/home/u", "/tmp/xdg/ad9854/AD9854.INI"},
        {std::nullopt, "/home/u", "/home/u/.config/ad9854/AD9854.INI"},
        {"", "/home/u", "/home/u/.config/ad9854/AD9854.INI"},
        {"relative/xdg", "/home/u", "/home/u/.config/ad9854/AD9854.INI"},
        {std::nullopt, std::nullopt, accountHome + "/.config/ad9854/AD9854.INI"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        // Created inside the loop so each case's variables are restored before the next case sets
        // them.
        EnvironmentOverride environment;
        environment.Set("XDG_CONFIG_HOME", c.Xdg);
        environment.Set("HOME", c.Home);
        EXPECT_EQ(uCfg::SettingsFilePath(), c.Expected);
    }
}

} // namespace
