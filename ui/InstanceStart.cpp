/*
 * Runs before the panel starts: it takes the hold of the selected instance's settings folder,
 * reports a refusal on standard error and, where a display can show it, in a message box, then
 * gives a new named instance its remote port. A folder that cannot be held and a remote port that
 * cannot be written are only reported on standard error; neither of them stops the start.
 */
#include "ui/InstanceStart.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>
#include <system_error>

#include "logic/uInstance.h"
#include "platform/ProfileFile.h"

namespace instance {

namespace {

// A person who started the panel from the desktop sees no standard error.
bool CanShowBox(bool headless)
{
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    // Headless starts and the offscreen or minimal Qt platforms have no screen for a box;
    // otherwise an X11 or Wayland display variable must be set.
    if (headless || qpa.startsWith("offscreen") || qpa.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::string RefusalText(pid_t holder)
{
    // A positive holder is a process id and is named; any other nonzero value names no process.
    const std::string who = holder > 0 ? "another panel (process " + std::to_string(holder) + ")" : "another panel";
    const std::string name = uInstance::Name();
    // Only the unnamed instance is told about --instance NAME; a named instance's text ends after
    // "close that one first".
    return who + " holds the settings in " + uInstance::SettingsFolder()
        + ". One panel per settings folder: close that one first"
        + (name.empty() ? ", or start another instance with --instance NAME." : ".");
}

} // namespace

std::optional<int> Prepare(platform::TFolderLock& hold, bool headless, int& argc, char** argv)
{
    try {
        if (const pid_t holder = hold.Take(uInstance::SettingsFolder()); holder != 0) {
            const std::string text = RefusalText(holder);
            std::fprintf(stderr, "ad9854: %s\n", text.c_str());
            if (CanShowBox(headless)) {
                // A QMessageBox needs a QApplication; this one exists only for the box, before the
                // exit code 1 is returned.
                QApplication app(argc, argv);
                QMessageBox::critical(nullptr, QStringLiteral("AD9854"), QString::fromStdString(text));
            }
            return 1;
        }
    } catch (const std::system_error& error) {
        // A folder the panel may not write (read-only settings) cannot be
        // held; nothing can be stored there either, so nothing is lost.
        std::fprintf(stderr, "ad9854: %s; going on without the hold of the settings folder\n", error.what());
    }
    try {
        // Reached only once the hold is taken or could not be taken, so a refused start leaves the
        // remote port unassigned.
        uInstance::AssignRemotePort();
    } catch (const platform::EProfileWriteError& error) {
        std::fprintf(stderr, "ad9854: the remote port of the new instance: %s\n", error.what());
    }
    return std::nullopt;
}

} // namespace instance
