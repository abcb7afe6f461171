#pragma once
// TSweepProgressView: where a running sweep is, read from uSweep::Progress at
// most ten times a second (the sweep itself only stores numbers): a bar for
// the pass, step i of n, the frequency, the pass count and the pass time.
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

class TSweepProgressView : public QWidget {
    Q_OBJECT
public:
    explicit TSweepProgressView(QWidget* parent = nullptr);

    // Following starts with a sweep and ends with it; the last figures stay.
    void Follow();
    void Unfollow();
    void ShowProgress();
    // The last sweep's figures go once they no longer describe what runs:
    // another kind was chosen, or a single tone runs.
    void Forget();
    void ShowSingleTone(bool running);

    QProgressBar* pbSweep = nullptr;
    QLabel* lbSweepProgress = nullptr;
    QTimer* refresh = nullptr;
};
