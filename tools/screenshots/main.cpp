// Renders each tab of the panel to a PNG for the documentation:
//   ad9854-screenshots <folder>   writes generator.png, control.png, config.png
// Run it under an X server (e.g. xvfb-run) so the pictures use the desktop's
// real fonts. It uses a settings folder of its own and sends nothing.
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "logic/uFnc.h"
#include "platform/ErrorDisplay.h"
#include "ui/fAD9854.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());

    platform::TApplication app(argc, argv);
    QApplication::setApplicationName("AD9854");
    uFnc::Initialize();
    TfrmAD9854 window;
    window.show();
    QApplication::processEvents();

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const struct { QWidget* page; const char* file; } shots[] = {
        {window.tsGEN, "generator.png"},
        {window.tsControl, "control.png"},
        {window.tsCFG, "config.png"},
    };
    for (const auto& shot : shots) {
        window.pgMain->setCurrentWidget(shot.page);
        QApplication::processEvents();
        const QString path = folder.filePath(QString::fromLatin1(shot.file));
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
