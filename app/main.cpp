// The panel: command line, the hold of its settings folder, module start
// state, application title, the window, the message loop.
#include "logic/uFnc.h"
#include "logic/uInstance.h"
#include "platform/CommandLine.h"
#include "platform/ErrorDisplay.h"
#include "platform/FolderLock.h"
#include "platform/TerminationSignals.h"
#include "ui/Headless.h"
#include "ui/InstanceStart.h"
#include "ui/fAD9854.h"

int main(int argc, char** argv)
{
    const platform::TCommandLine commandLine =
        platform::ParseCommandLine(argc, argv, AD9854_VERSION, uInstance::NameProblem);
    if (commandLine.ExitCode)
        return *commandLine.ExitCode;
    const bool headless = commandLine.Options.Headless;
    uInstance::Select(commandLine.Options.Instance);
    // Held until the process ends, before anything reads or writes the settings.
    platform::TFolderLock hold;
    if (const std::optional<int> refused = instance::Prepare(hold, headless, argc, argv))
        return *refused;
    if (headless)
        headless::PrepareHeadless();
    platform::TApplication app(argc, argv);
    QApplication::setApplicationName("AD9854");
    QApplication::setApplicationVersion(AD9854_VERSION);
    // Ties the window to the installed desktop entry (task bar icon and name).
    QGuiApplication::setDesktopFileName("ad9854");
    uFnc::Initialize();
    if (headless)
        return headless::RunHeadless();
    TfrmAD9854 frmAD9854;
    frmAD9854.show();
    // Ctrl-C or a session ending closes the window like the user would, so the
    // settings are stored and a running output is stopped.
    platform::OnTerminationSignal([&frmAD9854] { frmAD9854.CloseOnSignal(); });
    return app.exec();
}
