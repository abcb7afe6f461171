// Which device a port number names, and the settings OpenPort gives the driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "tests/support/TempConfigHome.h"

namespace {

class PortNamingTest : public testing::Test {
protected:
    void SetUp() override { uFnc::PortDriver.reset(); }
    void TearDown() override { uFnc::PortDriver.reset(); }

    TempConfigHome config;
};

struct TNamingCase {
    std::uint8_t Number;
    std::uint8_t Index;
    const char* Windows;
    const char* Linux;
};

TEST_F(PortNamingTest, OpenPortSelectsTheDeviceByNumber)
{
    const TNamingCase cases[] = {
        {0, 255, "\\\\.\\COM256", "/dev/ttyS255"}, {1, 0, "COM1", "/dev/ttyS0"},
        {5, 4, "COM5", "/dev/ttyS4"},              {9, 8, "COM9", "/dev/ttyS8"},
        {10, 9, "\\\\.\\COM10", "/dev/ttyS9"},     {255, 254, "\\\\.\\COM255", "/dev/ttyS254"},
    };
    for (const TNamingCase& c : cases) {
        SCOPED_TRACE(int(c.Number));
        uFnc::OpenPort(c.Number);
        EXPECT_EQ(uFnc::PortDriver->ComPort, c.Index);
        const unsigned number = uCfg::ComNumberOfIndex(uFnc::PortDriver->ComPort);
        EXPECT_EQ(uCfg::WindowsComName(number), c.Windows);
        EXPECT_EQ(uCfg::ComDevice(number), c.Linux);
    }
}

TEST_F(PortNamingTest, WindowsNamesUseTheLongFormFromTen)
{
    EXPECT_EQ(uCfg::WindowsComName(0), "\\\\.\\COM256");
    EXPECT_EQ(uCfg::WindowsComName(256), "\\\\.\\COM256");
    EXPECT_EQ(uCfg::WindowsComName(9), "COM9");
    EXPECT_EQ(uCfg::WindowsComName(10), "\\\\.\\COM10");
}

// A mapping entry wins; a missing or blank one falls back to the ttyS rule.
// A change of the file is seen at the next frame.
TEST_F(PortNamingTest, LinuxNamesComeFromTheSettingsFile)
{
    config.WriteSettingsFile("[COMPORT]\nCOM=10\nCOM10=/dev/ttyUSB3\ncom256 = /dev/ttyACM0\nCOM9=\n");
    const std::string file = config.SettingsFile();
    EXPECT_EQ(uCfg::ComDevice(10, file), "/dev/ttyUSB3");
    EXPECT_EQ(uCfg::ComDevice(0, file), "/dev/ttyACM0");
    EXPECT_EQ(uCfg::ComDevice(256, file), "/dev/ttyACM0");
    EXPECT_EQ(uCfg::ComDevice(9, file), "/dev/ttyS8");
    EXPECT_EQ(uCfg::ComDevice(1, file), "/dev/ttyS0");
    EXPECT_EQ(uCfg::ComDevice(10, ""), "/dev/ttyS9");

    EXPECT_EQ(uCfg::ComDevice(10), "/dev/ttyUSB3");
    config.WriteSettingsFile("[COMPORT]\nCOM10=/dev/ttyUSB7\n");
    EXPECT_EQ(uCfg::ComDevice(10), "/dev/ttyUSB7");
}

// A sweep asks for the device at every frame: the mapping is read again only
// when the file has changed, not from the whole file each time.
TEST_F(PortNamingTest, MappingIsReadAgainOnlyWhenTheFileChanged)
{
    config.WriteSettingsFile("[COMPORT]\nCOM10=/dev/ttyUSB3\n");
    const std::string file = config.SettingsFile();
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    EXPECT_EQ(uCfg::ComDevice(10), "/dev/ttyUSB3");

    // The same file, same size and time, other text: taken as unchanged.
    {
        std::ofstream(file, std::ios::in | std::ios::out) << "[COMPORT]\nCOM10=/dev/ttyUSB4\n";
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(uCfg::ComDevice(10), "/dev/ttyUSB3");

    // Any change of the file is seen at the next look.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(uCfg::ComDevice(10), "/dev/ttyUSB4");
    uCfg::MapComDevice(10, "/dev/ttyACM1");
    EXPECT_EQ(uCfg::ComDevice(10), "/dev/ttyACM1");
}

TEST_F(PortNamingTest, OpenPortSetsTheLineAndKeepsTheOtherDefaults)
{
    uFnc::OpenPort(3);
    TCommPortDriver& port = *uFnc::PortDriver;
    port.ComPortSpeed = br115200;
    port.ComPortStopBits = sb2BITS;
    port.ComPortParity = ptEVEN;
    port.ComPortDataBits = db7BITS;
    uFnc::OpenPort(4);
    EXPECT_EQ(&port, uFnc::PortDriver.get());
    EXPECT_EQ(port.ComPort, 3);
    EXPECT_EQ(port.ComPortSpeed, br9600);
    EXPECT_EQ(port.ComPortStopBits, sb1BITS);
    EXPECT_EQ(port.ComPortParity, ptNONE);
    EXPECT_EQ(port.ComPortDataBits, db8BITS);
    EXPECT_EQ(port.ComPortHwHandshaking, hhNONE);
    EXPECT_EQ(port.ComPortSwHandshaking, shNONE);
    EXPECT_TRUE(port.EnableDTROnOpen);
    EXPECT_EQ(port.OutputTimeout, 4000u);
    EXPECT_FALSE(port.Connected());
}

} // namespace
