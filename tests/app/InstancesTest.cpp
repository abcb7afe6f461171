// Several panels on one machine, as real processes: named instances side by
// side, each with its own settings folder, remote port and board, and the
// hold that keeps a second panel off a settings folder in use.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uInstance.h"
#include "platform/ProfileFile.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"

namespace {

namespace fs = std::filesystem;

// The frame the panel sends for a phase 1 write of value, check byte included.
uAD9854::CommandFrame Phase1Frame(std::uint16_t value)
{
    uAD9854::CommandFrame frame{};
    const auto previous = uAD9854::SendFrame;
    uAD9854::SendFrame = [&frame](const uAD9854::CommandFrame& sent) { frame = sent; };
    uAD9854::SetPhase1(value);
    uAD9854::SendFrame = previous;
    frame.back() = uFnc::Crc8(frame.data(), frame.size() - 1);
    return frame;
}

// A port nobody listens on right now.
std::uint16_t FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Every file below a folder with its content: what a start may not change.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::stringstream text;
        if (entry.is_regular_file())
            text << std::ifstream(entry.path()).rdbuf();
        contents[entry.path().string()] = text.str();
    }
    return contents;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

Finished Ctl(const std::vector<std::string>& arguments, const TempConfigHome& config)
{
    return RunWithoutDisplay("AD9854_CTL", arguments, config);
}

} // namespace

TEST(Instances, TwoNamedPanelsEachDriveTheirOwnBoardOverTheirOwnPort)
{
    TempConfigHome config;
    const std::vector<std::string> names = {"lo", "tone"};
    PseudoTerminal lo;
    PseudoTerminal tone;
    PseudoTerminal* boards[] = {&lo, &tone};
    for (std::size_t n = 0; n < names.size(); ++n)
        platform::WriteProfileString(uInstance::SettingsFileOf(names[n]), "COMPORT", "COM5", boards[n]->DevicePath());
    PanelProcess loPanel({"--headless", "--instance", "lo"});
    PanelProcess tonePanel({"--headless", "--instance", "tone"});
    PanelProcess* panels[] = {&loPanel, &tonePanel};
    ASSERT_TRUE(loPanel.WaitUntilReady());
    ASSERT_TRUE(tonePanel.WaitUntilReady());

    // Each new instance took a port of its own from 5026 up and stored it.
    std::vector<std::string> ports;
    for (const std::string& name : names) {
        ports.push_back(platform::ReadProfileString(uInstance::SettingsFileOf(name), "REMOTE", "PORT", ""));
        EXPECT_GE(std::atoi(ports.back().c_str()), 5026) << name;
    }
    EXPECT_NE(ports[0], ports[1]);

    for (std::size_t n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n]);
        const auto value = static_cast<std::uint16_t>(111 * (n + 1));
        const Finished run =
            Ctl({"--instance", names[n], "*IDN?", "REG:PHAS1 " + std::to_string(value), "*SAV 1", "*OPC?"}, config);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, "AD9854 panel,AD9854," + names[n] + "," AD9854_VERSION "\n1\n");
        EXPECT_EQ(FrameTexts(boards[n]->ReadFrames(1, 5000)), FrameTexts({Phase1Frame(value)}));
        // The presets are the instance's own too.
        EXPECT_TRUE(fs::exists(uInstance::SettingsFolderOf(names[n]) + "/PRESETS.INI"));
    }
    // Neither board saw a frame of the other panel.
    EXPECT_TRUE(lo.ReadAll(300).empty());
    EXPECT_TRUE(tone.ReadAll(300).empty());
    EXPECT_FALSE(fs::exists(uInstance::SettingsFolderOf("") + "/PRESETS.INI"));

    // The list: name, port, the panel's process id, the device.
    Finished list = Ctl({"--list"}, config);
    EXPECT_EQ(list.ExitCode, 0) << list.Err;
    std::vector<std::string> lines = Lines(list.Out);
    ASSERT_EQ(lines.size(), 3u) << list.Out;
    EXPECT_EQ(Fields(lines[0]), (std::vector<std::string>{"INSTANCE", "PORT", "PANEL", "DEVICE"}));
    for (std::size_t n = 0; n < names.size(); ++n)
        EXPECT_EQ(Fields(lines[n + 1]),
                  (std::vector<std::string>{names[n], ports[n], std::to_string(panels[n]->Pid()), "COM5", "=",
                                            boards[n]->DevicePath()}));

    for (PanelProcess* panel : panels) {
        panel->Signal(SIGTERM);
        EXPECT_EQ(panel->WaitForExit(), 0);
    }
    list = Ctl({"--list"}, config);
    lines = Lines(list.Out);
    ASSERT_EQ(lines.size(), 3u) << list.Out;
    EXPECT_EQ(Fields(lines[1])[2], "-");
    EXPECT_EQ(Fields(lines[2])[2], "-");

    // The client names what is missing: an instance that never ran, a bad name.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* err;
    } mistakes[] = {
        {{"--instance", "never", "*IDN?"}, 2, "the instance never has no remote port"},
        {{"--instance", "../lo", "*IDN?"}, 1, "invalid instance name '../lo'"},
        {{"--instance", "lo", "--port", "5025", "*IDN?"}, 1, "--instance and --port"},
    };
    for (const auto& m : mistakes) {
        const Finished run = Ctl(m.arguments, config);
        EXPECT_EQ(run.ExitCode, m.exitCode) << run.Err;
        EXPECT_NE(run.Err.find(m.err), std::string::npos) << run.Err;
    }
}

TEST(Instances, SecondPanelOnAHeldFolderIsRefusedUntilTheHolderDies)
{
    const struct {
        std::vector<std::string> instance;
        std::vector<std::string> secondStart;
    } cases[] = {
        // A headless panel holds the settings; a second one with a window is refused
        // before it needs a display.
        {{}, {}},
        {{"--instance", "lo"}, {"--headless", "--instance", "lo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance.empty() ? "unnamed" : c.instance.back());
        TempConfigHome config;
        const std::string name = c.instance.empty() ? "" : c.instance.back();
        const std::string file = uInstance::SettingsFileOf(name);
        const std::string port = std::to_string(FreePort());
        platform::WriteProfileString(file, "REMOTE", "PORT", port);
        platform::WriteProfileString(file, "GENERATOR", "FREKQUENY1", "2222");
        std::vector<std::string> headless = {"--headless"};
        headless.insert(headless.end(), c.instance.begin(), c.instance.end());

        auto holder = std::make_unique<PanelProcess>(headless);
        ASSERT_TRUE(holder->WaitUntilReady());
        const auto before = Contents(uInstance::BaseFolder());
        const Finished refused = RunWithoutDisplay(c.secondStart, config);
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_NE(refused.Err.find("(process " + std::to_string(holder->Pid()) + ")"), std::string::npos)
            << refused.Err;
        EXPECT_NE(refused.Err.find(uInstance::SettingsFolderOf(name)), std::string::npos) << refused.Err;
        EXPECT_EQ(Contents(uInstance::BaseFolder()), before);

        // Killed, the holder leaves its pid in the lock file but no hold.
        holder->Signal(SIGKILL);
        EXPECT_EQ(holder->WaitForExit(), 128 + SIGKILL);
        PanelProcess next(headless);
        ASSERT_TRUE(next.WaitUntilReady());
        const std::vector<std::string> lines = Lines(Ctl({"--list"}, config).Out);
        ASSERT_EQ(lines.size(), 2u);
        const std::vector<std::string> fields = Fields(lines[1]);
        ASSERT_GE(fields.size(), 3u);
        EXPECT_EQ(fields[0], name.empty() ? "(unnamed)" : name);
        EXPECT_EQ(fields[1], port);
        EXPECT_EQ(fields[2], std::to_string(next.Pid()));
        next.Signal(SIGTERM);
        EXPECT_EQ(next.WaitForExit(), 0);
        EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "FREKQUENY1", ""), "2222");
    }
}
