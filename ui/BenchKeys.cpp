/*
 * Maps the keyboard onto the panel. The window passes each key press to KeyPress, which either
 * acts through the window's own click handlers and returns true, or returns false so the key
 * reaches its widget. The order of the checks sets priority: F1 and Ctrl+R/Ctrl+. work on any tab,
 * every other key only on the Generator tab, and bare keypad keys yield to a focused text field. A
 * typed + or - waits in pendingSign_ for the next keyboard unit key, and the entry hint reads it
 * through PendingSign. The Go to field replays typed text as keypad clicks.
 */
#include "ui/BenchKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <stdexcept>

#include "logic/uFnc.h"
#include "logic/uGoTo.h"
#include "logic/uUnitText.h"
#include "ui/DesignScale.h"
#include "ui/PresetPanel.h"
#include "ui/SelectionButtons.h"
#include "ui/Hints.h"
#include "ui/WindowParts.h"
#include "ui/fAD9854.h"

using namespace windowparts;

namespace {

// The panel's keys, for F1 and the README.
struct TKeyHelp {
    const char* Keys;
    const char* Does;
};
// KeyList reads these rows in this order and turns each into one tab-separated line.
constexpr TKeyHelp KeyHelp[] = {
    {"0 ... 9", "digit keys"},
    {"Backspace / Escape", "\"Back\" / \"Clear\""},
    {"Enter, k, m or M", "\"n\", \"kn\", \"Mn\": set the selected value to the entry x 1, x 1000, x 1000000"},
    {"+ or - before Enter, k, m", "that one unit key adds or subtracts (\"+n\" ... \"-Mn\")"},
    {"Up / Down", "step like the mouse wheel forward / backward"},
    {"Alt+1 ... Alt+6", "select start frequency, amplitude I, amplitude Q, stop frequency, step, dwell"},
    {"Ctrl+L", "\"Go to\": type 10.7M, 455k, 1e6 or 125 kHz, then Enter"},
    {"Ctrl+1 ... Ctrl+9", "recall preset slot 1 ... 9"},
    {"Ctrl+Shift+1 ... 9", "store the present values and boxes in slot 1 ... 9"},
    {"Alt+Left / Alt+Right", "back / forward through the last 50 start frequencies"},
    {"Ctrl+R / Ctrl+.", "RUN / STOP"},
    {"F1", "this list"},
};

// True where the key belongs to the widget: editable line, plain or rich text edits, editable
// combo boxes, and every spin box, read-only or not; a read-only edit or a fixed combo box lets
// keypad keys through.
bool IsTextField(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The digit 1-9 of a key, also with Shift held: Qt then reports the shifted
// symbol, which depends on the layout; the X key code does not.
int DigitOf(const QKeyEvent& key)
{
    // Key_1 ... Key_9 give 1 ... 9; 0 is never returned as a digit, so 0 can mean "none".
    if (key.key() >= Qt::Key_1 && key.key() <= Qt::Key_9)
        return key.key() - Qt::Key_0;
    // The index in this string plus one is the digit under a US layout, e.g. "#" at index 2 gives
    // 3.
    static const QString usShifted = QStringLiteral("!@#$%^&*(");
    const int shifted = usShifted.indexOf(key.text());
    // The empty-text test is needed because indexOf of an empty string returns 0, which would read
    // as digit 1.
    if (!key.text().isEmpty() && shifted >= 0)
        return shifted + 1;
    constexpr quint32 X11KeyCodeOf1 = 10;  // evdev key codes 10-18 are the digit row 1-9
    // Scan codes 10 ... 18 give 1 ... 9 (e.g. 12 gives 3); this catches shifted symbols that are
    // not in the US string.
    if (key.nativeScanCode() >= X11KeyCodeOf1 && key.nativeScanCode() < X11KeyCodeOf1 + 9)
        return int(key.nativeScanCode() - X11KeyCodeOf1) + 1;
    // No digit; callers test the result as a bool.
    return 0;
}

} // namespace

// Parented to the window, so Qt deletes it with the window and window_ stays valid for its whole
// life.
TBenchKeys::TBenchKeys(TfrmAD9854& window) : QObject(&window), window_(window)
{
    QFrame* pnKeyboard = window.pnKeyboard;
    lbGoTo = NewLabel(pnKeyboard, "lbGoTo", "Go to (Ctrl+L)", 18, 484);
    edGoTo = new QLineEdit(pnKeyboard);
    edGoTo->setObjectName("edGoTo");
    edGoTo->setPlaceholderText("10.7M, 455k, 125 kHz");
    design::Place(edGoTo, 15, 501, 146, 21);

    // GoToClick throws std::invalid_argument for text it cannot use; it runs inside
    // platform::RunGuarded so that the exception does not leave the signal handler.
    connect(edGoTo, &QLineEdit::returnPressed, this, [this] { platform::RunGuarded([this] { GoToClick(); }); });
}

// Static, so the list can be built without a window.
QString TBenchKeys::KeyList()
{
    QString list;
    for (const TKeyHelp& help : KeyHelp)
        list += QStringLiteral("%1\t%2\n").arg(QString::fromUtf8(help.Keys), QString::fromUtf8(help.Does));
    return list;
}

void TBenchKeys::ShowKeyList()
{
    TfrmAD9854& w = window_;
    // Built on the first F1 only and kept as the window's child; later presses show and raise the
    // same box. It is non-modal, so the keys keep working while it is open.
    if (dlgKeys == nullptr) {
        dlgKeys = new QMessageBox(QMessageBox::Information, "AD9854 keys",
                                  "With the Generator tab in front and the focus not in a text field:", QMessageBox::Close,
                                  &w);
        dlgKeys->setObjectName("dlgKeys");
        dlgKeys->setInformativeText(KeyList());
        dlgKeys->setModal(false);
    }
    dlgKeys->show();
    dlgKeys->raise();
}

bool TBenchKeys::KeyPress(QObject* target, const QKeyEvent& key)
{
    TfrmAD9854& w = window_;
    // Only these four modifiers count; others, such as the number block's Qt::KeypadModifier, are
    // masked off, so numpad digits and Enter act like the main keys.
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;

    if (key.key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        ShowKeyList();
        return true;
    }
    // RUN and STOP need Ctrl, so a stray key never switches the output; they
    // act wherever the selector can be clicked.
    if (ctrl && !alt && (key.key() == Qt::Key_R || key.key() == Qt::Key_Period)) {
        // With the selector hidden, the shortcut is still consumed but does nothing.
        if (w.pnONOFF->isVisible()) {
            QRadioButton* selector = key.key() == Qt::Key_R ? w.rbRun : w.rbStop;
            const auto handler = key.key() == Qt::Key_R ? &TfrmAD9854::rbRunClick : &TfrmAD9854::rbStopClick;
            SetCheckedByCode(selector, true, &w, handler);
        }
        return true;
    }
    // Every key below needs the Generator tab; false passes it on.
    if (w.pgMain->currentWidget() != w.tsGEN)
        return false;

    if (ctrl && !alt) {
        if (key.key() == Qt::Key_L && !shift) {
            edGoTo->setFocus(Qt::ShortcutFocusReason);
            edGoTo->selectAll();
            return true;
        }
        // DigitOf is what lets Ctrl+Shift+3 reach slot 3 although Qt reports the shifted symbol.
        if (const int slot = DigitOf(key)) {
            if (shift)
                w.Presets->StoreSlot(slot);
            else
                w.Presets->RecallSlot(slot);
            return true;
        }
        // Any other Ctrl combination is passed on.
        return false;
    }
    if (alt && !ctrl) {
        if (key.key() == Qt::Key_Left || key.key() == Qt::Key_Right) {
            key.key() == Qt::Key_Left ? w.Presets->HistoryBack() : w.Presets->HistoryForward();
            return true;
        }
        // Alt+n selects value kind n.
        const int digit = DigitOf(key);
        // The digit is 0 when the key has none; only a digit that IsValueKind accepts is consumed.
        if (uFnc::IsValueKind(digit)) {
            // A greyed button cannot be clicked, and neither can its key.
            const TSelectionButton& selection = SelectionButtonOf(digit);
            // Button and Click are pointers to members of the window, so one table row drives both
            // the enabled test and the click.
            if ((w.*selection.Button)->isEnabled())
                (w.*selection.Click)();
            else
                QApplication::beep();
            return true;
        }
        return false;
    }
    // Meta combinations are left to the desktop and the widgets.
    if (modifiers & Qt::MetaModifier)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    // Escape in the Go to field hands focus back to the window so that the next keys reach the
    // keypad; it does not clear the entry.
    if (focus == edGoTo && key.key() == Qt::Key_Escape) {
        w.setFocus(Qt::ShortcutFocusReason);  // back to the keypad's keys
        return true;
    }
    // With no focus widget, the event's target is tested instead.
    if (IsTextField(focus != nullptr ? focus : qobject_cast<const QWidget*>(target)))
        return false;

    const int code = key.key();
    if (code >= Qt::Key_0 && code <= Qt::Key_9) {
        w.EntryKeyClick(code - Qt::Key_0);
        return true;
    }
    switch (code) {
    case Qt::Key_Backspace: w.Button17Click(); return true;
    case Qt::Key_Escape:
        // Escape also drops a typed sign, so the sign cannot carry over to a later entry.
        pendingSign_ = 0;
        w.btnCearClick();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // The sign waits only for the next unit key; the hint is refreshed at once to show the
        // signed results.
        pendingSign_ = code == Qt::Key_Plus ? '+' : '-';
        w.Hints->ShowEntryHint();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: UnitKeyOfKeyboard("Enter"); return true;
    case Qt::Key_K: UnitKeyOfKeyboard("k"); return true;
    // Qt::Key_M stands for both m and M, so both reach the "M" key, as the key list says.
    case Qt::Key_M: UnitKeyOfKeyboard("M"); return true;
    case Qt::Key_Up: w.WheelAdd(); return true;
    case Qt::Key_Down: w.WheelSubtract(); return true;
    default: return false;
    }
}

void TBenchKeys::UnitKeyOfKeyboard(const char* keyboardKey)
{
    TfrmAD9854& w = window_;
    // For example, '-' then k picks the Subtract variant of the "k" keyboard key; no sign picks
    // Set.
    const uFnc::TUnitOperation operation = pendingSign_ == '+'   ? uFnc::TUnitOperation::Add
                                           : pendingSign_ == '-' ? uFnc::TUnitOperation::Subtract
                                                                 : uFnc::TUnitOperation::Set;
    // Cleared before the lookup, so a sign is used once even when no unit key matches.
    pendingSign_ = 0;
    // A null result applies nothing, but the hint is still refreshed so that the dropped sign
    // disappears from it.
    if (const uFnc::TUnitKey* key = uFnc::KeyboardUnitKey(keyboardKey, operation))
        w.UnitKeyClick(key->Code);
    w.Hints->ShowEntryHint();
}

void TBenchKeys::GoToClick()
{
    TfrmAD9854& w = window_;
    // The text is read for the value kind selected now, so "20 ms" suits the dwell and "455k" a
    // frequency.
    const std::string text = edGoTo->text().toStdString();
    const std::int32_t kind = uFnc::SelectedKind;
    const std::optional<std::int64_t> value = uGoTo::ParseValue(text, kind);
    // A value that parses but has no keypad path fails like unreadable text; both give the message
    // with the selected kind's limits.
    const std::optional<uGoTo::TKeypadPath> path = value ? uGoTo::KeypadPathFor(*value) : std::nullopt;
    if (!path)
        throw std::invalid_argument("\"" + text + "\" is not a value for " + uUnitText::Limits(kind) +
                                    ": type for example 10.7M, 455k, 1e6 or 125 kHz (20 ms for the dwell).");
    // The keypad's own path: a fresh entry, its digits, then the set key.
    pendingSign_ = 0;
    // Clear, then the digits, then the unit key: the same clicks a person would make, so the
    // keypad's own handling applies. The sign was dropped first so the hint shows no stale sign.
    w.btnCearClick();
    for (char digit : path->Entry)
        w.EntryKeyClick(digit - '0');
    w.UnitKeyClick(path->UnitKey);
    // Selected so the next typed value replaces this one.
    edGoTo->selectAll();
}

