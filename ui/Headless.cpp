#include "ui/Headless.h"

#include <QApplication>

#include <cstdio>
#include <string>

#include "platform/ErrorDisplay.h"
#include "platform/TerminationSignals.h"
#include "ui/RemoteControl.h"
#include "ui/RemotePanel.h"
#include "ui/fAD9854.h"

namespace headless {

void PrepareHeadless()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

int RunHeadless()
{
    // Nobody would see a message box; the error goes to the journal instead.
    platform::ShowError = [](const std::string& text) { std::fprintf(stderr, "ad9854: %s\n", text.c_str()); };
    TfrmAD9854 frmAD9854;
    frmAD9854.show();
    // Nobody sees the window either: a client's every change would otherwise
    // repaint it (the sweep plot most of all) off screen.
    frmAD9854.setUpdatesEnabled(false);
    const auto report = [&frmAD9854] {
        std::fprintf(stderr, "ad9854: %s\n", qPrintable(frmAD9854.RemotePanel->Remote()->StateText()));
        if (const QString warning = frmAD9854.RemotePanel->Remote()->WarningText(); !warning.isEmpty())
            std::fprintf(stderr, "ad9854: %s\n", qPrintable(warning));
    };
    report();
    if (!frmAD9854.RemotePanel->Remote()->Server().IsListening())
        return 1;  // a panel nobody can reach has nothing to do
    platform::OnTerminationSignal([&frmAD9854] { frmAD9854.CloseOnSignal(); });
    return QApplication::exec();
}

} // namespace headless
