#pragma once
// Tooltip texts that several parts of the window build from their own tables.
#include <QString>
#include <cstdint>

#include "logic/uAd9854Df.h"

namespace hints {

// A direct register button: what it writes and the range it takes.
QString RegisterButton(const QString& caption, uAd9854Df::TCommand command);

// A control register bit: its datasheet name and meaning.
QString ControlBit(int bit);

} // namespace hints
