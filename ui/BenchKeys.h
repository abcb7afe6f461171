#pragma once
// TBenchKeys: the panel's keyboard map (keypad keys, RUN/STOP, value
// selection, slots, history), the "Go to" field and the F1 key list. The
// window hands it every key press and owns it.
#include <QObject>
#include <QString>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QMessageBox;
class TfrmAD9854;

class TBenchKeys : public QObject {
public:
    // Builds the Go to field into the keypad column.
    explicit TBenchKeys(TfrmAD9854& window);

    // The panel's keys (listed by KeyList); false for a key that is not one.
    bool KeyPress(QObject* target, const QKeyEvent& key);
    static QString KeyList();
    void ShowKeyList();
    void GoToClick();  // Return in edGoTo: the text through the keypad
    // '+' or '-' typed for the next unit key of the keyboard, else 0.
    char PendingSign() const { return pendingSign_; }

    QLabel* lbGoTo = nullptr;
    QLineEdit* edGoTo = nullptr;
    QMessageBox* dlgKeys = nullptr;  // F1

private:
    void UnitKeyOfKeyboard(const char* keyboardKey);  // the unit key of a keyboard key with the typed sign

    TfrmAD9854& window_;
    char pendingSign_ = 0;
};
