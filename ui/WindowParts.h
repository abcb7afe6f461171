#pragma once
// Small building blocks the main window's builders share: controls created
// with their name, caption and designed place, and handler connections that
// never let an error cross the event dispatch.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/ErrorDisplay.h"
#include "ui/DesignScale.h"

namespace windowparts {

struct Rect { int left, top, width, height; };

enum class Bevel { None, Raised, Framed };

// A panel with the look of its bevel: none, a raised edge, or the raised inner
// and lowered outer edge that frames a group of controls.
inline QFrame* NewPanel(QWidget* parent, const char* name, Bevel bevel)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    switch (bevel) {
    case Bevel::None: panel->setFrameStyle(QFrame::NoFrame); break;
    case Bevel::Raised: panel->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    case Bevel::Framed: panel->setFrameStyle(QFrame::Box | QFrame::Sunken); break;
    }
    return panel;
}

inline QFrame* NewPanel(QWidget* parent, const char* name, Bevel bevel, Rect place)
{
    QFrame* panel = NewPanel(parent, name, bevel);
    design::Place(panel, place.left, place.top, place.width, place.height);
    return panel;
}

// A speed button: a push button that never takes the keyboard focus.
inline QToolButton* NewSpeedButton(QWidget* parent, const char* name, const char* caption, Rect place)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QString::fromUtf8(caption));
    button->setFocusPolicy(Qt::NoFocus);
    design::Place(button, place.left, place.top, place.width, place.height);
    return button;
}

template <class Control>
Control* NewControl(QWidget* parent, const char* name, const char* caption, Rect place)
{
    auto* control = new Control(QString::fromUtf8(caption), parent);
    control->setObjectName(name);
    design::Place(control, place.left, place.top, place.width, place.height);
    return control;
}

inline QLabel* NewLabel(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(name);
    design::PlaceLabel(label, left, top);
    return label;
}

// Colours the text of an enabled control; a disabled one keeps the desktop's
// greyed text, so it still looks disabled.
inline void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    widget->setPalette(palette);
}

// A click made by the user runs the handler through the central error display.
template <class Window>
void ConnectClick(QAbstractButton* button, Window* window, void (Window::*handler)())
{
    QObject::connect(button, &QAbstractButton::clicked, window,
                     [window, handler] { platform::RunGuarded([&] { (window->*handler)(); }); });
}

// A check box's handler runs on every change of state, by the user or by code.
template <class Window>
void ConnectToggle(QCheckBox* box, Window* window, void (Window::*handler)())
{
    QObject::connect(box, &QCheckBox::toggled, window,
                     [window, handler] { platform::RunGuarded([&] { (window->*handler)(); }); });
}

// A radio button's handler runs only when it becomes checked.
template <class Window>
void ConnectChecked(QRadioButton* button, Window* window, void (Window::*handler)())
{
    QObject::connect(button, &QRadioButton::toggled, window, [window, handler](bool checked) {
        if (checked)
            platform::RunGuarded([&] { (window->*handler)(); });
    });
}

// Changes a box's state by code the way a click would: its handler runs when
// the state really changes. The handler is called here instead of through the
// signal, so an error in it ends the code that made the change and is shown
// once, by that code's own handler.
template <class Window>
void SetCheckedByCode(QAbstractButton* box, bool checked, Window* window, void (Window::*handler)())
{
    if (box->isChecked() == checked)
        return;
    {
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
    (window->*handler)();
}

} // namespace windowparts
