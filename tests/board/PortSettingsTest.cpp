// Pointing the panel's configured COM port at the board through a real
// settings file.
#include <gtest/gtest.h>

#include <string>

#include "platform/ProfileFile.h"
#include "tests/support/TempConfigHome.h"
#include "tools/board/PortSettings.h"

namespace {

TEST(PortSettings, MapsThePortThePanelWillOpen)
{
    const struct {
        // A null File leaves the temporary home without any settings file.
        const char* File;  // nullptr: no settings file yet
        const char* Key;
    } cases[] = {
        {nullptr, "COM5"},
        {"[GENERATOR]\nFREKQUENY1=125000\n", "COM5"},
        {"[COMPORT]\nCOM=7\n", "COM7"},
        {"[comport]\ncom= 12\n", "COM12"},
        {"[COMPORT]\nCOM=$10\n", "COM16"},
        {"[COMPORT]\nCOM=256\n", "COM256"},
        {"[COMPORT]\nCOM=0\n", "COM256"},   // the panel's index 255
        {"[COMPORT]\nCOM=257\n", "COM1"},   // the panel keeps the low 8 bits
        {"[COMPORT]\nCOM=abc\n", "COM5"},
        {"[COMPORT]\nCOM=\n", "COM5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File ? c.File : "no file");
        TempConfigHome home;
        if (c.File)
            home.WriteSettingsFile(c.File);
        // Returns the key it wrote, and that key must now hold the device path.
        EXPECT_EQ(board::RouteConfiguredPort(home.SettingsFile(), "/tmp/board-tty"), c.Key);
        EXPECT_EQ(platform::ReadProfileString(home.SettingsFile(), "COMPORT", c.Key, ""), "/tmp/board-tty");
    }
}

TEST(PortSettings, KeepsTheRestOfTheFile)
{
    TempConfigHome home;
    // The file has a leading comment, another section and a stale COM3 entry, which must be
    // replaced.
    home.WriteSettingsFile("; panel settings\n[GENERATOR]\nFREKQUENY1=125000\n[COMPORT]\nCOM=3\nCOM3=/dev/old\n");
    board::RouteConfiguredPort(home.SettingsFile(), "/tmp/board-tty");
    const std::string file = home.SettingsFile();
    EXPECT_EQ(platform::ReadProfileString(file, "COMPORT", "COM3", ""), "/tmp/board-tty");
    // The COM index itself is left unchanged.
    EXPECT_EQ(platform::ReadProfileString(file, "COMPORT", "COM", ""), "3");
    EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "FREKQUENY1", ""), "125000");
    EXPECT_EQ(home.ReadSettingsFile().rfind("; panel settings\n", 0), 0u);
}

} // namespace
