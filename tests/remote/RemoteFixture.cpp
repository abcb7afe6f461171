/*
 * Test helpers run the AD9854 panel, either as an in-process window or as a headless child
 * process, and talk to its remote port over plain TCP sockets. RemoteTest::SetUp resets shared
 * state, picks a free port, writes a settings file naming it and routes the COM port to a
 * pseudo-terminal; Start or StartHeadless then brings the panel up. TClient keeps its own line
 * buffer and, on the window's thread, turns the Qt event loop while it waits so that the
 * in-process server can answer. RunClientScript instead moves a client script to another thread
 * while the calling thread turns the event loop. PumpUntil is the shared waiting loop for both.
 */
#include "RemoteFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <thread>

#include "tests/support/SharedState.h"

std::uint16_t FreePort()
{
    // Listening on port 0 makes the kernel pick a port. The probe closes it again when it goes out
    // of scope, so the number is returned unused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // On timeout done() is asked once more, so a condition met during the last round still
        // counts as success.
        if (clock.elapsed() > timeoutMs)
            return done();
        // Each round handles events for up to 10 ms, then sleeps 200 µs so the loop does not spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

namespace {

bool OnWindowThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void RunClientScript(const std::function<void()>& script, int timeoutMs)
{
    std::atomic<bool> done{false};
    std::thread client([&] {
        script();
        done = true;
    });
    // The timeout only stops the pumping. join still waits for the script, which is needed because
    // the thread refers to done and script on this stack.
    PumpUntil([&] { return done.load(); }, timeoutMs);
    client.join();
}

TClient::TClient(std::uint16_t port)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect leaves fd_ at -1, so Connected() reports false and every later send or read
    // returns at once.
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
    const int on = 1;
    if (fd_ >= 0)
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

TClient::~TClient()
{
    Close();
}

void TClient::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

void TClient::Send(const std::string& line)
{
    SendRaw(line + "\n");
}

void TClient::SendRaw(const std::string& bytes)
{
    for (std::size_t sent = 0; fd_ >= 0 && sent < bytes.size();) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. Partial sends
        // loop, and any error ends the send silently.
        const ssize_t count = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += static_cast<std::size_t>(count);
    }
}

std::size_t TClient::Flood(const std::string& chunk, std::size_t total, const std::atomic<bool>& stop,
                           std::atomic<int>& full)
{
    std::size_t sent = 0;
    std::size_t at = 0;
    while (fd_ >= 0 && sent < total && !stop) {
        // at is the offset within chunk, so a partial send resumes mid-chunk. For example, with a
        // 10-byte chunk, sending 7 sets at to 7, and a following send of 3 wraps at back to 0.
        const ssize_t count = send(fd_, chunk.data() + at, chunk.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        // Each time the kernel buffer is full, full is counted and the loop waits up to 50 ms for
        // room before checking stop again.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ++full;
            pollfd wait{fd_, POLLOUT, 0};
            poll(&wait, 1, 50);
            continue;
        }
        if (count <= 0)
            break;
        sent += static_cast<std::size_t>(count);
        at = (at + static_cast<std::size_t>(count)) % chunk.size();
    }
    return sent;
}

std::string TClient::ReadLine(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // On the window's thread the panel's server shares this thread, so events must be processed
    // while waiting or no reply would ever come.
    const bool pump = OnWindowThread();
    for (;;) {
        // Bytes after the first LF stay in buffer_ and are returned by later calls before the
        // socket is read again.
        if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        if (closed_ || fd_ < 0)
            return "<closed>";
        if (clock.elapsed() > timeoutMs)
            return "<timeout>";
        if (pump)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd wait{fd_, POLLIN, 0};
        // On the window thread poll waits only 1 ms so events keep turning; elsewhere it waits 20
        // ms.
        if (poll(&wait, 1, pump ? 1 : 20) > 0) {
            char chunk[4096];
            const ssize_t count = recv(fd_, chunk, sizeof chunk, 0);
            // A zero or negative recv sets closed_ for good, but lines already buffered are still
            // returned first.
            if (count <= 0)
                closed_ = true;
            else
                buffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }
}

bool TClient::WaitUntilClosed(int timeoutMs)
{
    std::string line;
    // Lines are read and thrown away until the peer closes or one ReadLine times out. Each call
    // gets the full timeoutMs.
    do
        line = ReadLine(timeoutMs);
    while (line != "<closed>" && line != "<timeout>");
    return line == "<closed>";
}

std::string TClient::Ask(const std::string& query)
{
    Send(query);
    return ReadLine();
}

std::vector<std::string> TClient::Errors()
{
    std::vector<std::string> errors;
    // At most 100 entries are read. A reply beginning with '<' is the <closed> or <timeout> marker
    // and also stops the loop.
    for (int n = 0; n < 100; ++n) {
        const std::string entry = Ask("SYST:ERR?");
        if (entry == "0,\"No error\"" || entry.front() == '<')
            break;
        errors.push_back(entry);
    }
    return errors;
}

void RemoteTest::SetUp()
{
    ResetSharedState();
    port = FreePort();
    // The settings name only the remote port; WriteSettings adds a COM5 entry when a test needs
    // one.
    config.WriteSettingsFile("[REMOTE]\nPORT=" + std::to_string(port) + "\n");
    RouteComPortTo(kPort, board.DevicePath());
}

std::unique_ptr<TClient> RemoteTest::StartHeadless(QProcess& panel)
{
    // Under AddressSanitizer freed blocks are kept aside (256 MB by default);
    // a small quarantine lets /proc show the panel's own memory.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asan = environment.value("ASAN_OPTIONS");
    // The existing ASAN_OPTIONS are kept and quarantine_size_mb is appended, with a colon only
    // when something was already there.
    environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=4");
    panel.setProcessEnvironment(environment);
    const char* program = std::getenv("AD9854_PANEL");
    // The AD9854_PANEL environment variable chooses the program; otherwise "ad9854" is looked up
    // on the path.
    panel.start(QString::fromUtf8(program ? program : "ad9854"), {"--headless"});
    std::unique_ptr<TClient> client;
    if (!panel.waitForStarted())
        return client;
    PumpUntil(
        [&] {
            // Each round makes a new client, replacing the last failed one, and stops early if the
            // child process has exited.
            client = Connect();
            return client->Connected() || panel.state() == QProcess::NotRunning;
        },
        30000);
    if (!client->Connected())
        client.reset();
    return client;
}

long ProcStatusKb(qint64 pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

void RemoteTest::TearDown()
{
    // The window is destroyed before shared state is reset, so nothing it does while closing lands
    // in the reset state.
    window.reset();
    ResetSharedState();
}

TfrmAD9854& RemoteTest::Start()
{
    window = std::make_unique<TfrmAD9854>();
    window->show();
    // One round of events lets the show request be handled before the test uses the window.
    QCoreApplication::processEvents();
    return *window;
}
