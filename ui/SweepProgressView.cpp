/*
 * Shows where a running sweep is by polling the shared uSweep::Progress on a 100 ms timer between
 * Follow and Unfollow. It changes Progress only when Forget resets it. ShowProgress alone turns
 * those numbers into the bar and the label; Follow, Unfollow and Forget each end by calling it, so
 * the display matches the state at once.
 */
#include "ui/SweepProgressView.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "logic/uSweep.h"

namespace {

constexpr int RefreshMs = 100;

QString FrequencyText(std::int32_t hz)
{
    // "1 234 567 Hz": grouped digits read at a glance while they change.
    QString digits = QString::number(hz);
    // Inserts a space every three digits from the right, stopping before a minus sign. For
    // example, 1234567 gives "1 234 567" and -1234 gives "-1 234", not "- 1 234".
    for (int at = digits.size() - 3; at > (hz < 0 ? 1 : 0); at -= 3)
        digits.insert(at, QChar(' '));
    return digits + " Hz";
}

} // namespace

TSweepProgressView::TSweepProgressView(QWidget* parent) : QWidget(parent)
{
    pbSweep = new QProgressBar(this);
    pbSweep->setObjectName("pbSweep");
    // Range 0..1 with value 0 shows an empty bar; range 0..0 would show Qt's busy indicator.
    pbSweep->setRange(0, 1);
    pbSweep->setValue(0);
    pbSweep->setTextVisible(false);
    lbSweepProgress = new QLabel(this);
    lbSweepProgress->setObjectName("lbSweepProgress");
    lbSweepProgress->setText("Not running");
    lbSweepProgress->setWordWrap(true);
    lbSweepProgress->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(pbSweep);
    column->addWidget(lbSweepProgress, 1);

    refresh = new QTimer(this);
    refresh->setInterval(RefreshMs);
    connect(refresh, &QTimer::timeout, this, &TSweepProgressView::ShowProgress);
}

void TSweepProgressView::Follow()
{
    refresh->start();
    ShowProgress();
}

void TSweepProgressView::Unfollow()
{
    refresh->stop();
    ShowProgress();
}

void TSweepProgressView::Forget()
{
    // Does nothing while a sweep runs, so the figures of the running sweep are never reset.
    if (uSweep::Progress.Running)
        return;
    uSweep::Progress = {};
    ShowProgress();
}

void TSweepProgressView::ShowSingleTone(bool running)
{
    Forget();
    if (running)
        lbSweepProgress->setText("Single tone: no sweep runs");
}

void TSweepProgressView::ShowProgress()
{
    const uSweep::TSweepProgress& progress = uSweep::Progress;
    if (progress.Pass == 0) {
        // No pass yet: the bar of an earlier run (or of the ramp) says nothing about this one.
        pbSweep->setRange(0, 1);
        pbSweep->setValue(0);
        lbSweepProgress->setText(progress.Running ? "Starting" : "Not running");
        return;
    }
    const std::int64_t steps = progress.Steps;
    // When the step count is known, the step is capped at it; for example, step 105 of 100 shows
    // as 100.
    const std::int64_t step = steps > 0 ? std::min(progress.Step, steps) : progress.Step;
    if (steps > 0) {
        // The bar counts in at most int steps; a long linear pass is scaled.
        const std::int64_t scale = steps / std::numeric_limits<int>::max() + 1;
        pbSweep->setRange(0, static_cast<int>(steps / scale));
        pbSweep->setValue(static_cast<int>(step / scale));
    } else {
        // An endless pass (step 0): a busy bar while it runs, still after.
        pbSweep->setRange(0, progress.Running ? 0 : 1);
        pbSweep->setValue(0);
    }
    QString text = QString("Step %1 of %2 · %3 · pass %4")
                       .arg(step)
                       .arg(steps > 0 ? QString::number(steps) : QString("∞"))
                       .arg(FrequencyText(progress.Frequency))
                       .arg(progress.Pass);
    // The pass time is shown only once a pass has reported a positive time.
    if (progress.LastPassSeconds > 0)
        text += QString(" · %1 s per pass").arg(progress.LastPassSeconds, 0, 'f', 2);
    if (!progress.Running)
        text += " · stopped";
    lbSweepProgress->setText(text);
}
