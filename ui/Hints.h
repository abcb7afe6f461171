#pragma once
// The window's hints: the tooltip of every control and the entry hint under
// the keypad's entry; and the tooltip texts that several parts of the window
// build from their own tables.
#include <QObject>
#include <QString>
#include <cstdint>

#include "logic/uAd9854Df.h"

class QLabel;
class TfrmAD9854;

class THints : public QObject {
public:
    // Builds the entry hint into the keypad column.
    explicit THints(TfrmAD9854& window);
    // Tooltips of every control.
    void SetHints();
    // What the unit keys would do with the entry.
    void ShowEntryHint();

    QLabel* lbEntryHint = nullptr;

private:
    TfrmAD9854& window_;
};

namespace hints {

// A direct register button: what it writes and the range it takes.
QString RegisterButton(const QString& caption, uAd9854Df::TCommand command);

// A control register bit: its datasheet name and meaning.
QString ControlBit(int bit);

} // namespace hints
