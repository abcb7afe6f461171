#pragma once
// Tooltip texts that several parts of the window build from their own tables.
#include <QString>
#include <cstdint>

namespace hints {

// A direct register button: what it writes and the range it takes.
QString RegisterButton(const QString& caption, std::int32_t upperBound);

// A control register bit: its datasheet name and meaning.
QString ControlBit(int bit);

} // namespace hints
