#include "ui/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <algorithm>

TScreenFit::TScreenFit(QWidget* window, const QScrollArea* body) : QObject(window), window_(window), body_(body)
{
    window_->installEventFilter(this);
}

void TScreenFit::Fit()
{
    const QScreen* shown = window_->screen();
    if (shown == nullptr)
        return;
    const QRect room = shown->availableGeometry();
    const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
    const QSize most = room.size() - frame;
    QSize wanted = window_->size();
    // A page that scrolls up and down needs the room of its scroll bar beside
    // it, or it would scroll sideways too.
    if (wanted.height() > most.height() && !body_->verticalScrollBar()->isVisible())
        wanted.rwidth() += window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1;
    window_->resize(wanted.boundedTo(most));
    const QRect outer = window_->frameGeometry();
    const QSize size = outer.size().boundedTo(room.size());
    const int left = std::clamp(outer.left(), room.left(), room.right() + 1 - size.width());
    const int top = std::clamp(outer.top(), room.top(), room.bottom() + 1 - size.height());
    window_->move(left, top);
}

bool TScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (!shown_) {
            shown_ = true;
            Fit();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
        // The manager announces its frame as it places the window: the first
        // placement with a frame gets the fit the frame needs. Without a
        // manager no frame comes, and the fit made at the show stands.
        if (shown_ && !framed_ && window_->frameGeometry().size() != window_->geometry().size()) {
            framed_ = true;
            Fit();
        }
        break;
    default:
        break;
    }
    return false;
}
