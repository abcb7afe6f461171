// The texts of the port status line and of the device line on the Config tab.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "ui/PortStatus.h"

namespace {

using uFnc::TTransportStatus;

// Builds a transport status from its parts; by default nothing is dropped, no error is set, errno
// is 0 and no device is named.
TTransportStatus Status(std::uint64_t sent, std::uint64_t dropped = 0, TPortError error = TPortError::None,
                        int err = 0, const std::string& device = {})
{
    TTransportStatus status;
    status.FramesSent = sent;
    status.FramesDropped = dropped;
    status.LastError = error;
    status.LastErrno = err;
    status.Device = device;
    return status;
}

// One row: the COM text as typed, the device that number maps to now, the transport status, and
// the whole line StatusText must return.
struct StatusCase {
    const char* comText;
    const char* device;
    TTransportStatus status;
    std::string expected;
};

// A file of the test's own, so the group that owns it is known.
class OwnedFile {
public:
    // mkstemp replaces the XXXXXX in place with a unique name and creates the file; only the path
    // is needed, so the descriptor is closed at once. When mkstemp fails no file exists and
    // GroupName returns empty.
    OwnedFile()
    {
        path_ = (std::filesystem::temp_directory_path() / "ad9854-owned-XXXXXX").string();
        const int fd = mkstemp(path_.data());
        if (fd >= 0)
            close(fd);
    }
    // Removes the file when the object leaves scope, also after a failed ASSERT returns early.
    ~OwnedFile() { std::filesystem::remove(path_); }
    const std::string& Path() const { return path_; }

    // Reads the file's group id with stat and looks its name up; empty when stat fails or the id
    // has no group entry.
    std::string GroupName() const
    {
        struct stat info {};
        if (stat(path_.c_str(), &info) != 0)
            return {};
        const group* entry = getgrgid(info.st_gid);
        return entry ? entry->gr_name : "";
    }

private:
    std::string path_;
};

} // namespace

TEST(PortStatusText, TellsThePortTheFramesAndWhyTheLastOneWasDropped)
{
    const std::string usb = "COM5 = /dev/ttyUSB0 · ";
    // Number rule traced: 257 & 255 = 1 gives COM1; 0 gives COM256; ' $A' is hex 10 after a blank;
    // -1 keeps 255. Text that is no number names itself and leaves the device out.
    const StatusCase cases[] = {
        {"5", "/dev/ttyS4", Status(0), "COM5 = /dev/ttyS4 · no frame sent yet"},
        {"5", "/dev/ttyUSB0", Status(128), usb + "128 frames sent"},
        {"1", "/dev/ttyS0", Status(1), "COM1 = /dev/ttyS0 · 1 frame sent"},
        // The number rule of the port set-up: low 8 bits, 0 is port 256, hex and blanks.
        {"257", "/dev/ttyS0", Status(0), "COM1 = /dev/ttyS0 · no frame sent yet"},
        {"0", "/dev/ttyS255", Status(0), "COM256 = /dev/ttyS255 · no frame sent yet"},
        {" $A", "/dev/ttyS9", Status(0), "COM10 = /dev/ttyS9 · no frame sent yet"},
        {"-1", "/dev/ttyS254", Status(0), "COM255 = /dev/ttyS254 · no frame sent yet"},
        {"abc", "", Status(0), "COM 'abc' is not a valid number · no frame sent yet"},
        {"", "", Status(3), "COM '' is not a valid number · 3 frames sent"},
        {"5", "/dev/ttyUSB0", Status(12, 1, TPortError::NoDevice, ENOENT, "/dev/ttyUSB0"),
         usb + "12 frames sent, 1 dropped · last frame dropped: no such device — check the cable, "
               "or choose the device on the Config tab"},
        {"5", "/dev/ttyUSB0", Status(12, 2, TPortError::Busy, EWOULDBLOCK, "/dev/ttyUSB0"),
         usb + "12 frames sent, 2 dropped · last frame dropped: port busy — another program holds "
               "/dev/ttyUSB0; close it"},
        {"5", "/dev/ttyUSB0", Status(0, 1, TPortError::WriteTimeout, ETIMEDOUT, "/dev/ttyUSB0"),
         usb + "no frame sent yet, 1 dropped · last frame dropped: write timed out — the device took no "
               "data for 4 s; check the adapter and its flow control"},
        {"5", "/dev/ttyS4", Status(0, 4, TPortError::NoPort), "COM5 = /dev/ttyS4 · no frame sent yet, 4 dropped · "
                                                              "last frame dropped: no port set up"},
        {"5", "/dev/ttyUSB0", Status(7, 1, TPortError::Other, EINVAL, "/dev/ttyUSB0"),
         usb + "7 frames sent, 1 dropped · last frame dropped: " + std::strerror(EINVAL)},
        // Frames go through again: the failure part is gone, the count of drops stays.
        {"5", "/dev/ttyUSB0", Status(13, 1, TPortError::None, 0, "/dev/ttyUSB0"), usb + "13 frames sent, 1 dropped"},
        // The cause names the device the frame really tried, even when the
        // mapping has changed since.
        {"5", "/dev/ttyUSB1", Status(2, 1, TPortError::Busy, EWOULDBLOCK, "/dev/ttyUSB0"),
         "COM5 = /dev/ttyUSB1 · 2 frames sent, 1 dropped · last frame dropped: port busy — another program "
         "holds /dev/ttyUSB0; close it"},
        {"5", "/nonexistent/tty", Status(0, 1, TPortError::PermissionDenied, EACCES, "/nonexistent/tty"),
         "COM5 = /nonexistent/tty · no frame sent yet, 1 dropped · last frame dropped: permission denied — "
         "your user may not open /nonexistent/tty; add it to the group that owns the device, then log in "
         "again"},
    };
    // The COM text is printed with a failure so the row can be found.
    for (const StatusCase& c : cases)
        EXPECT_EQ(portstatus::StatusText(c.comText, c.device, c.status), c.expected) << "'" << c.comText << "'";
}

TEST(PortStatusText, PermissionDeniedNamesTheGroupThatOwnsTheDevice)
{
    const OwnedFile device;
    // A device group such as dialout: not root, members may write.
    const group* dialout = getgrnam("dialout");
    // Any group other than root serves here, since mode 0660 lets its members write.
    const gid_t deviceGroup = dialout ? dialout->gr_gid : 65534;
    // A uid of -1 leaves the owner unchanged, so only the group changes.
    ASSERT_EQ(chown(device.Path().c_str(), static_cast<uid_t>(-1), deviceGroup), 0) << std::strerror(errno);
    ASSERT_EQ(chmod(device.Path().c_str(), 0660), 0);
    const std::string group = device.GroupName();
    // An empty name would make the expected text meaningless, so the test stops here.
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(portstatus::OwningGroup(device.Path()), group);
    // A path that cannot be read yields an empty group name.
    EXPECT_EQ(portstatus::OwningGroup("/nonexistent/tty"), "");

    // Group members may write, so the line names the group and the command to join it.
    const std::string text = portstatus::StatusText(
        "5", device.Path(), Status(3, 1, TPortError::PermissionDenied, EACCES, device.Path()));
    EXPECT_EQ(text, "COM5 = " + device.Path() + " · 3 frames sent, 1 dropped · last frame dropped: permission "
                    "denied — add your user to the group '" + group + "' that owns " + device.Path() +
                    " (sudo adduser $USER " + group + "), then log in again");
}

// Joining the group root is no advice: a device of the group root, or one
// whose group may not write, admits only root until a udev rule changes it.
TEST(PortStatusText, PermissionDeniedOnADeviceOnlyRootMayWritePointsToAUdevRule)
{
    const group* dialout = getgrnam("dialout");
    // Two ways a group cannot help: the group is root, or mode 0640 gives the group read but no
    // write.
    const struct {
        const char* name;
        gid_t gid;
        mode_t mode;
    } cases[] = {
        {"group root", 0, 0660},
        {"no group write bit", dialout ? dialout->gr_gid : 65534, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file each case, so the chown and chmod of one case do not reach the next.
        const OwnedFile device;
        ASSERT_EQ(chown(device.Path().c_str(), static_cast<uid_t>(-1), c.gid), 0) << std::strerror(errno);
        ASSERT_EQ(chmod(device.Path().c_str(), c.mode), 0);
        // Both give the same text, with no group named and a pointer to a udev rule instead.
        EXPECT_EQ(portstatus::StatusText("5", device.Path(),
                                         Status(0, 1, TPortError::PermissionDenied, EACCES, device.Path())),
                  "COM5 = " + device.Path() + " · no frame sent yet, 1 dropped · last frame dropped: permission "
                  "denied — " + device.Path() + " admits only root; a udev rule can give it a group of yours "
                  "(see Permissions in README.md)");
    }
}

TEST(PortStatusText, ErrorTextsSayWhatToChange)
{
    // The whole text is compared: it names the tab, echoes the input and gives an example number.
    EXPECT_EQ(portstatus::ComTextError("abc"),
              "COM PORT on the Config tab: 'abc' is not a valid integer value; enter the number of the port, "
              "for example 5");
    // With 1000 or -5 as the first argument, the arguments tried here give no text.
    EXPECT_EQ(portstatus::RunRefusedText(1000, false, 0), "");
    EXPECT_EQ(portstatus::RunRefusedText(1000, true, 1000), "");
    EXPECT_EQ(portstatus::RunRefusedText(-5, false, 0), "");  // runs: only 0 is refused
    // Only that some text comes back is checked, not its wording.
    EXPECT_NE(portstatus::RunRefusedText(0, false, 5000), "");
}

TEST(PortStatusText, DeviceLineSaysWhenTheTypedNumberIsUsed)
{
    // inUse is the COM number frames go to now, or none. 261 & 255 = 5 matches 5 and 0 gives 256
    // matching 256, so neither adds a note; 7 against 5 does. Invalid text ignores inUse.
    const struct {
        const char* comText;
        const char* device;
        std::optional<unsigned> inUse;
        const char* expected;
    } cases[] = {
        {"5", "/dev/ttyUSB0", std::nullopt, "COM5 = /dev/ttyUSB0"},
        {"5", "/dev/ttyUSB0", 5u, "COM5 = /dev/ttyUSB0"},
        {"261", "/dev/ttyUSB0", 5u, "COM5 = /dev/ttyUSB0"},
        {"0", "/dev/ttyS255", 256u, "COM256 = /dev/ttyS255"},
        {"7", "/dev/ttyS6", 5u, "COM7 = /dev/ttyS6, used from the next start (frames go to COM5 until then)"},
        {"abc", "", 5u, "COM 'abc' is not a valid number"},
        {"abc", "", std::nullopt, "COM 'abc' is not a valid number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portstatus::ComDeviceText(c.comText, c.device, c.inUse), c.expected) << c.comText;
}
