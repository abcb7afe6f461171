#pragma once
// The real window at the bench: keys typed as QKeyEvents into its widgets.
#include <QTest>

#include <string>

#include "tests/window/WindowFixture.h"

class DeskTest : public WindowTest {
protected:
    // Starts the window and makes it the active one, so keys go where the
    // focus is, as on a desktop.
    TfrmAD9854& Start()
    {
        TfrmAD9854& w = WindowTest::Start();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    // Types a key script into target (the keypad column unless given):
    // digits, k, m, M, + and - as they stand; '\n' Enter, 'b' Backspace,
    // 'e' Escape, 'U' Up, 'D' Down.
    void Type(const std::string& script, QWidget* target = nullptr) const
    {
        if (target == nullptr)
            target = window->pnKeyboard;
        for (char c : script) {
            switch (c) {
            case '\n': QTest::keyClick(target, Qt::Key_Return); break;
            case 'b': QTest::keyClick(target, Qt::Key_Backspace); break;
            case 'e': QTest::keyClick(target, Qt::Key_Escape); break;
            case 'U': QTest::keyClick(target, Qt::Key_Up); break;
            case 'D': QTest::keyClick(target, Qt::Key_Down); break;
            case '+': QTest::keyClick(target, Qt::Key_Plus, Qt::ShiftModifier); break;
            case 'M': QTest::keyClick(target, Qt::Key_M, Qt::ShiftModifier); break;
            default: QTest::keyClick(target, c); break;
            }
        }
    }

    void Chord(Qt::Key key, Qt::KeyboardModifiers modifiers) const
    {
        QTest::keyClick(window->pnKeyboard, key, modifiers);
    }
};
