#pragma once
// A fresh main window on the offscreen platform, with the generator module's
// shared state and hooks reset, settings in a temporary folder and the COM port
// routed to a pseudo-terminal that stands in for the board.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>
#include <string>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/SharedState.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"
#include "ui/fAD9854.h"


class WindowTest : public ::testing::Test {
protected:
    static constexpr unsigned kPort = 5;  // the port the settings give when they hold none

    void SetUp() override
    {
        ResetSharedState();
        RouteComPortTo(kPort, board.DevicePath());
    }

    void TearDown() override
    {
        window.reset();
        ResetSharedState();
    }

    // Creates the window and shows it, which runs its start-up.
    TfrmAD9854& Start()
    {
        window = std::make_unique<TfrmAD9854>();
        window->show();
        QApplication::processEvents();
        return *window;
    }

    template <class Control = QWidget>
    Control* Find(const char* name) const
    {
        return window->findChild<Control*>(QString::fromLatin1(name));
    }

    // Clicks the named buttons in order, as the user would.
    void Click(std::initializer_list<const char*> names) const
    {
        for (const char* name : names) {
            auto* button = Find<QAbstractButton>(name);
            ASSERT_NE(button, nullptr) << name;
            ASSERT_TRUE(button->isEnabled()) << name;
            button->click();
        }
    }

    void ShowPage(QWidget* page) const
    {
        window->pgMain->setCurrentWidget(page);
        QApplication::processEvents();
    }

    // One wheel notch over the middle of a control: forward when delta > 0.
    static void Wheel(QWidget* target, int delta)
    {
        const QPointF local = QRectF(target->rect()).center();
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    // The font colour a button shows while enabled (a disabled one greys it).
    static QColor TextColour(const QWidget* button)
    {
        return button->palette().color(QPalette::Active, QPalette::ButtonText);
    }

    TempConfigHome config;
    PseudoTerminal board;
    std::unique_ptr<TfrmAD9854> window;
};
