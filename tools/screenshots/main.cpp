// Renders each tab of the panel to a PNG for the documentation:
//   ad9854-screenshots <folder>   writes generator.png, control.png, config.png,
//                                 hints.png (an entry, its hint and a tooltip) and
//                                 sweep.png (the Sweep mode panel of a running log sweep),
//                                 ramp.png (the same panel set for the ramp in the chip)
// Run it under an X server (e.g. xvfb-run) so the pictures use the desktop's
// real fonts; give it a screen larger than the window (1400 x 1000) so the
// pages show whole. It uses a settings folder of its own and sends nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "logic/uFnc.h"
#include "logic/uSweep.h"
#include "platform/ErrorDisplay.h"
#include "ui/RampControl.h"
#include "ui/SweepPlot.h"
#include "ui/SweepPanel.h"
#include "ui/SweepProgressView.h"
#include "ui/fAD9854.h"

namespace {

bool SavePanel(TfrmAD9854& window, const QDir& folder, const char* file)
{
    const QString path = folder.filePath(QString::fromLatin1(file));
    const QRect panel = window.Label80->geometry().united(window.Panel9->geometry());
    if (!window.tsGEN->grab(panel.adjusted(-4, -4, 4, 4)).save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The Sweep mode panel of a log sweep in its third pass: the plot of one pass
// beside the values and the progress bar half way.
bool SweepPicture(TfrmAD9854& window, const QDir& folder)
{
    window.pgMain->setCurrentWidget(window.tsGEN);
    window.chkSweepMode->setChecked(true);
    window.SweepPanel->cbSweepKind->setCurrentIndex(window.SweepPanel->cbSweepKind->findData(uSweep::skLog));
    window.SweepPanel->edSweepPoints->setValue(31);
    uFnc::GeneratorValues.FreqStart = 1000;
    uFnc::GeneratorValues.FreqStop = 1000000;
    uFnc::GeneratorValues.StepSleep = 20;
    window.vgFreqStart->SetValue(1000);
    window.vgFreqStop->SetValue(1000000);
    window.edSleep->setText("20");
    window.SweepPanel->pbSweepPlot->Refresh();
    uSweep::Progress = {};
    uSweep::Progress.Running = true;
    uSweep::Progress.Pass = 3;
    uSweep::Progress.Steps = 31;
    uSweep::Progress.Step = 17;
    uSweep::Progress.Frequency = 39811;
    uSweep::Progress.LastPassSeconds = 1.14;
    window.SweepPanel->pnSweepProgress->ShowProgress();
    QApplication::processEvents();
    return SavePanel(window, folder, "sweep.png");
}

// The ramp in the chip from 1 kHz to 1 MHz in 1 kHz steps, 1 ms up: its time
// field with the time reached and the triangle of one pass.
bool RampPicture(TfrmAD9854& window, const QDir& folder)
{
    window.SweepPanel->cbSweepKind->setCurrentIndex(window.SweepPanel->cbSweepKind->findData(uSweep::skRamp));
    uFnc::GeneratorValues.FreqStep = 1000;
    window.vgFreqStep->SetValue(1000);
    window.SweepPanel->Ramp()->SetTimeUs(1000);
    uSweep::Progress = {};
    window.SweepPanel->pnSweepProgress->ShowProgress();
    window.SweepPanel->pbSweepPlot->Refresh();
    QApplication::processEvents();
    return SavePanel(window, folder, "ramp.png");
}

} // namespace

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
    // Units, an entry with what its unit keys would do, and the tooltip of a
    // greyed button. The tooltip is a window of its own: grab the screen.
    window.pgMain->setCurrentWidget(window.tsGEN);
    uFnc::SetValueAsKeypad(uFnc::vkFreqStart, 10700000);
    uFnc::SetValueAsKeypad(uFnc::vkAmplI, 2048);
    uFnc::SetValueAsKeypad(uFnc::vkAmplQ, 2048);
    for (int digit : {4, 5, 5})
        window.EntryKeyClick(digit);
    QApplication::processEvents();
    QWidget* tipped = window.btnAmplitudeI;
    const QPoint at = tipped->mapToGlobal(QPoint(tipped->width() / 2, tipped->height()));
    QToolTip::showText(at, tipped->toolTip(), tipped);
    QEventLoop fadeIn;  // the tooltip fades in
    QTimer::singleShot(500, &fadeIn, &QEventLoop::quit);
    fadeIn.exec();
    const QRect area = window.frameGeometry();
    const QString hints = folder.filePath("hints.png");
    if (!window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(hints)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(hints));
        return 1;
    }
    return SweepPicture(window, folder) && RampPicture(window, folder) ? 0 : 1;
}
