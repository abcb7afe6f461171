// The remote interface's speed against the real window on the offscreen
// platform: the round trip of a query (FREQ?) from a C++ client and from
// PyVISA, idle and while the output runs, against minimal Python line
// servers, the time from a register-writing command to its frame arriving on
// the pseudo-terminal board, and a query beside a flooding client. Clients
// run beside the window's event loop, as a script on the same machine would.
#include <QApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "logic/uFnc.h"
#include "platform/ErrorDisplay.h"
#include "platform/ProfileFile.h"
#include "logic/uCfg.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"
#include "ui/fAD9854.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Queries = 1000;
constexpr int Writes = 200;

class TLineClient {
public:
    explicit TLineClient(std::uint16_t port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            std::exit((std::perror("connect"), 1));
        const int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~TLineClient() { close(fd_); }
    void Send(const std::string& line)
    {
        const std::string data = line + "\n";
        if (send(fd_, data.data(), data.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(data.size()))
            std::exit((std::perror("send"), 1));
    }
    std::string ReadLine()
    {
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            char chunk[256];
            const ssize_t count = recv(fd_, chunk, sizeof chunk, 0);
            if (count <= 0)
                std::exit((std::fputs("connection lost\n", stderr), 1));
            buffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

// Runs work on a thread of its own while the window's event loop serves it.
void Serve(const std::function<void()>& work)
{
    QEventLoop loop;
    std::thread client([&] {
        work();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    client.join();
}

void PrintFigures(const char* what, std::vector<double> micros)
{
    std::sort(micros.begin(), micros.end());
    const double median = micros[micros.size() / 2];
    const double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    std::printf("%-38s median %7.3f ms   p99 %7.3f ms   (%zu samples)\n", what, median / 1000, p99 / 1000,
                micros.size());
}

double Micros(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

const char* const PyVisaScript = R"(
import sys, time, statistics, pyvisa
rm = pyvisa.ResourceManager("@py")
gen = rm.open_resource("TCPIP0::127.0.0.1::%s::SOCKET" % sys.argv[1],
                       read_termination="\n", write_termination="\n", timeout=5000)
gen.query("FREQ?")
times = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    gen.query("FREQ?")
    times.append((time.perf_counter() - start) * 1e6)
gen.close()
print(" ".join("%.1f" % t for t in times))
)";

// PyVISA's FREQ? while the output runs: argv[2] queries after OUTP ON, the
// setup in argv[3]; the output is switched off again at the end.
const char* const PyVisaRunningScript = R"(
import sys, time, pyvisa
rm = pyvisa.ResourceManager("@py")
gen = rm.open_resource("TCPIP0::127.0.0.1::%s::SOCKET" % sys.argv[1],
                       read_termination="\n", write_termination="\n", timeout=5000)
gen.write(sys.argv[3])
gen.write("OUTP ON")
time.sleep(0.3)
times = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    gen.query("FREQ?")
    times.append((time.perf_counter() - start) * 1e6)
gen.write("OUTP OFF")
gen.query("*OPC?")
gen.close()
print(" ".join("%.1f" % t for t in times))
)";

// A minimal line server in Python, a process of its own: the yardstick for
// the panel's idle round trip. It blocks in recv(); with "poll" as argv[1] it
// waits in poll() and asks for the bytes waiting first, as every event loop
// (the panel's too) does: the price of the wait itself.
const char* const PythonLineServer = R"(
import array, fcntl, select, socket, sys, termios
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(1)
print(server.getsockname()[1], flush=True)
conn, _ = server.accept()
conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
if sys.argv[1:] == ["poll"]:
    waiting = select.poll()
    waiting.register(conn, select.POLLIN)
    count = array.array("i", [0])
    while True:
        waiting.poll()
        fcntl.ioctl(conn, termios.FIONREAD, count)
        if not conn.recv(65536):
            break
        conn.sendall(b"500000\n")
else:
    for line in conn.makefile("rb"):
        conn.sendall(b"500000\n")
)";

// One Python client, alternating rounds between the ports of its arguments;
// prints the median of each in microseconds.
const char* const AlternatingClient = R"(
import socket, statistics, sys, time
def connect(port):
    s = socket.create_connection(("127.0.0.1", int(port)))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s, s.makefile("rb")
ends = [connect(port) for port in sys.argv[1:]]
times = [[] for _ in ends]
for round in range(20):
    for which, (sock, reader) in enumerate(ends):
        for _ in range(100):
            start = time.perf_counter()
            sock.sendall(b"FREQ?\n")
            reader.readline()
            times[which].append((time.perf_counter() - start) * 1e6)
print(" ".join("%.1f" % statistics.median(t) for t in times))
)";

// Starts the Python line server; its port, 0 when it did not start.
int StartLineServer(FILE*& server, const char* mode)
{
    server = popen(("/usr/bin/python3 -c '" + std::string(PythonLineServer) + "' " + mode).c_str(), "r");
    int port = 0;
    if (server && std::fscanf(server, "%d", &port) != 1)
        port = 0;
    return port;
}

// Runs a Python script with arguments and reads the numbers it prints.
std::vector<double> PythonNumbers(const char* script, const std::string& arguments)
{
    std::vector<double> numbers;
    const std::string command = "/usr/bin/python3 -c '" + std::string(script) + "' " + arguments;
    FILE* python = popen(command.c_str(), "r");
    char number[32];
    while (python && std::fscanf(python, "%31s", number) == 1)
        numbers.push_back(std::atof(number));
    if (python)
        pclose(python);
    return numbers;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::TApplication app(argc, argv);
    TempConfigHome config;
    PseudoTerminal board;
    std::uint16_t port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    config.WriteSettingsFile("[REMOTE]\nPORT=" + std::to_string(port) + "\n");
    RouteComPortTo(5, board.DevicePath());
    uFnc::Initialize();
    TfrmAD9854 window;
    window.show();
    QApplication::processEvents();

    std::vector<double> roundTrips;
    Serve([&] {
        TLineClient client(port);
        client.Send("FREQ?");
        client.ReadLine();
        for (int n = 0; n < Queries; ++n) {
            const Clock::time_point start = Clock::now();
            client.Send("FREQ?");
            client.ReadLine();
            roundTrips.push_back(Micros(Clock::now() - start));
        }
    });
    PrintFigures("FREQ? round trip, C++ client", roundTrips);

    std::vector<double> pyvisa;
    Serve([&] { pyvisa = PythonNumbers(PyVisaScript, std::to_string(port) + " " + std::to_string(Queries)); });
    if (pyvisa.empty())
        std::printf("FREQ? round trip, PyVISA: python3 with pyvisa and pyvisa-py is not there\n");
    else
        PrintFigures("FREQ? round trip, PyVISA (pyvisa-py)", pyvisa);

    // While a single tone and a sweep of 20 ms dwells run.
    const std::pair<const char*, const char*> outputs[] = {
        {"FREQ? PyVISA, single tone running", "FREQ 100 kHz;FREQ:MODE CW"},
        {"FREQ? PyVISA, 20 ms sweep running",
         "FREQ 1 kHz;FREQ:STOP 100 kHz;SWE:STEP 1 kHz;SWE:DWEL 20 ms;FREQ:MODE SWE"},
    };
    for (const auto& [label, setup] : outputs) {
        std::vector<double> running;
        Serve([&] {
            running = PythonNumbers(PyVisaRunningScript,
                                    std::to_string(port) + " " + std::to_string(Queries) + " \"" + setup + "\"");
        });
        if (!running.empty())
            PrintFigures(label, running);
    }

    // Idle: a Python client against the panel and the two Python line
    // servers, in alternating rounds of one run.
    {
        FILE* blocking = nullptr;
        FILE* polling = nullptr;
        const int blockingPort = StartLineServer(blocking, "");
        const int pollingPort = StartLineServer(polling, "poll");
        std::vector<double> medians;
        if (blockingPort != 0 && pollingPort != 0)
            Serve([&] {
                medians = PythonNumbers(AlternatingClient,
                                        std::to_string(port) + " " + std::to_string(blockingPort) + " "
                                            + std::to_string(pollingPort));
            });
        if (medians.size() == 3) {
            std::printf("FREQ? idle, Python client: panel median %.3f ms, Python line server %.3f ms, ratio %.2f\n",
                        medians[0] / 1000, medians[1] / 1000, medians[0] / medians[1]);
            std::printf("  (the same server waiting in poll() as an event loop does: %.3f ms, ratio %.2f)\n",
                        medians[2] / 1000, medians[2] / medians[1]);
        }
        for (FILE* server : {blocking, polling})
            if (server)
                pclose(server);
    }

    std::vector<double> toFrame;
    Serve([&] {
        TLineClient client(port);
        client.Send("REG:PHAS1 1;*OPC?");  // the port is opened once before timing
        client.ReadLine();
        board.ReadFrames(1);
        for (int n = 0; n < Writes; ++n) {
            const Clock::time_point start = Clock::now();
            client.Send("REG:PHAS1 " + std::to_string(n % 2 ? 100 : 200));
            if (board.ReadFrames(1).size() != 1)
                std::exit((std::fputs("no frame arrived\n", stderr), 1));
            toFrame.push_back(Micros(Clock::now() - start));
        }
    });
    PrintFigures("REG:PHAS1 command to frame on the pty", toFrame);
    std::printf("(a frame then takes 8.33 ms on a real 9600-baud line; a pseudo-terminal has no line time)\n");

    // Last, since what the flood left in the kernel still runs after it: one
    // client pours FREQ commands as fast as the panel takes them while another
    // asks FREQ?; and the longest the window's event loop went without a turn.
    std::vector<double> flooded;
    double longestGapMs = 0;
    {
        QTimer tick;
        Clock::time_point last = Clock::now();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            longestGapMs = std::max(longestGapMs, Micros(now - last) / 1000);
            last = now;
        });
        Serve([&] {
            std::atomic<bool> stop{false};
            std::thread flood([&] {
                TLineClient flooder(port);
                std::string chunk;
                while (chunk.size() < 16 * 1024)
                    chunk += "FREQ 1000\n";
                chunk.pop_back(); // Send ends the chunk's last line
                while (!stop)
                    flooder.Send(chunk);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the panel holds the flood back by now
            TLineClient client(port);
            QMetaObject::invokeMethod(&tick, [&] {
                last = Clock::now();
                tick.start(1);
            });
            for (int n = 0; n < Queries; ++n) {
                const Clock::time_point start = Clock::now();
                client.Send("FREQ?");
                client.ReadLine();
                flooded.push_back(Micros(Clock::now() - start));
            }
            QMetaObject::invokeMethod(&tick, [&] { tick.stop(); });
            stop = true;
            flood.join();
        });
    }
    PrintFigures("FREQ? while another client floods", flooded);
    std::printf("longest the window's event loop waited meanwhile: %.1f ms\n", longestGapMs);
    return 0;
}
