#pragma once
// Keeps a window, its window manager's frame included, inside the screen's
// free area when it opens. A manager frames the window only after it is
// shown, so the fit is made again once the frame is known.
#include <QObject>

class QScrollArea;
class QWidget;

class TScreenFit : public QObject {
public:
    // body: the scrolled pages, which need the room of their scroll bar
    // beside them when the window is lower than designed.
    TScreenFit(QWidget* window, const QScrollArea* body);
    // Size and place the window within the screen's free area; the pages
    // scroll when the designed size does not fit.
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    const QScrollArea* body_;
    bool shown_ = false;
    bool framed_ = false;  // fitted with the manager's frame
};
