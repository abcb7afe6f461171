// How long the panel takes from nothing to a shown, set-up window: module start
// state, window construction, first show (settings loaded, frames created),
// and the first paint. Runs on the offscreen platform unless a display is given.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

#include "logic/uFnc.h"
#include "platform/ErrorDisplay.h"
#include "tests/support/TempConfigHome.h"
#include "ui/fAD9854.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QElapsedTimer clock;
    clock.start();
    platform::TApplication app(argc, argv);
    const qint64 application = clock.nsecsElapsed();
    TempConfigHome config;

    uFnc::Initialize();
    qint64 built = 0;
    qint64 shown = 0;
    {
        TfrmAD9854 window;
        built = clock.nsecsElapsed();
        window.show();
        QApplication::processEvents();
        window.grab();  // one full paint
        shown = clock.nsecsElapsed();
    }
    std::printf("application object   %7.1f ms\n", application / 1e6);
    std::printf("window constructed   %7.1f ms\n", (built - application) / 1e6);
    std::printf("shown and painted    %7.1f ms\n", (shown - built) / 1e6);
    std::printf("total                %7.1f ms\n", shown / 1e6);
    return 0;
}
