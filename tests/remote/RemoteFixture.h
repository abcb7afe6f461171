#pragma once
// The real window on the offscreen platform, listening for remote commands on
// a free port of its own (from a temporary settings file), its frames going
// through the real transport into a pseudo-terminal. Clients use plain
// sockets: on the window's thread a client turns the event loop while it waits
// for a reply, so the panel's side is served; while an output loop runs (it
// holds the window's thread inside RUN) a client script runs on a thread of
// its own (RunClients).
#include <gtest/gtest.h>

#include <QProcess>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"
#include "ui/fAD9854.h"

// A port nobody listens on right now.
std::uint16_t FreePort();

// Turns the event loop until done() holds or timeoutMs passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Runs script on a thread of its own while this thread turns the event loop;
// returns when the script has ended.
void RunClientScript(const std::function<void()>& script, int timeoutMs = 60000);

class TClient {
public:
    explicit TClient(std::uint16_t port);
    ~TClient();
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    void Send(const std::string& line);  // adds the LF
    void SendRaw(const std::string& bytes);
    // Sends chunk over and over, as fast as the kernel takes it, until total
    // bytes are sent or stop is set; returns the bytes sent. full counts the
    // times the kernel took nothing more (its flow control held us back).
    std::size_t Flood(const std::string& chunk, std::size_t total, const std::atomic<bool>& stop,
                      std::atomic<int>& full);
    // "<timeout>" when no line came in time, "<closed>" when the panel closed.
    std::string ReadLine(int timeoutMs = 10000);
    // Sends a query and returns its reply.
    std::string Ask(const std::string& query);
    // Every entry of the error queue, up to 0,"No error" (not included).
    std::vector<std::string> Errors();
    // True once the panel has closed the connection (turns the event loop on its thread).
    bool WaitUntilClosed(int timeoutMs = 10000);
    void Close();

private:
    int fd_ = -1;
    std::string buffer_;
    bool closed_ = false;
};

// A number of kB from /proc/<pid>/status ("VmRSS", "VmHWM"), -1 when absent.
long ProcStatusKb(qint64 pid, const char* field);

class RemoteTest : public ::testing::Test {
protected:
    static constexpr unsigned kPort = 5;

    void SetUp() override;
    void TearDown() override;
    // Creates the window with the settings as they are and shows it.
    TfrmAD9854& Start();
    // Starts "ad9854 --headless" with the settings as they are, and connects
    // to it once it listens (null when it does not within 30 s).
    std::unique_ptr<TClient> StartHeadless(QProcess& panel);
    std::unique_ptr<TClient> Connect() { return std::make_unique<TClient>(port); }
    // A settings file that listens on port and finds the board at device.
    void WriteSettings(const std::string& device)
    {
        config.WriteSettingsFile("[REMOTE]\nPORT=" + std::to_string(port) + "\n[COMPORT]\nCOM5=" + device + "\n");
    }

    TempConfigHome config;
    PseudoTerminal board;
    std::uint16_t port = 0;
    std::unique_ptr<TfrmAD9854> window;
};
