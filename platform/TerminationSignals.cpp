#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace platform {

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

int wakePipe[2] = {-1, -1};

// Async-signal-safe: only write() and signal(). The next signal of any kind
// takes the default action, so a stuck program can still be ended.
extern "C" void NoteSignal(int signal)
{
    for (const int s : Signals)
        std::signal(s, SIG_DFL);
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
}

} // namespace

void OnTerminationSignal(std::function<void()> onSignal)
{
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;  // without the pipe the signals keep their default action
    auto* notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onSignal = std::move(onSignal)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakePipe[0], &byte, 1);
        notifier->setEnabled(false);
        onSignal();
    });
    for (const int s : Signals)
        std::signal(s, NoteSignal);
}

} // namespace platform
