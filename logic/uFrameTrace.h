#pragma once
// The frame trace for diagnosing a real board: every frame the transport
// takes, with its meaning and what became of it. Off by default; on with
// QT_LOGGING_RULES="ad9854.frames.debug=true".
#include <QLoggingCategory>
#include <string>

#include "logic/uAD9854.h"

Q_DECLARE_LOGGING_CATEGORY(lcFrames)

namespace uFrameTrace {

// One line: "frame 02 00 DA 74 0D A7 41 B7  FTW1 0x00DA740DA741 = 1000000.000 Hz
// -> sent to /dev/ttyUSB0". Bytes 0-6 of frame count; the check byte shown
// is computed here.
void Trace(const uAD9854::CommandFrame& frame, const std::string& outcome);
// A register write that makes no frame at all, and why.
void TraceRefused(uAD9854::TCommand command, std::uint64_t value, const std::string& reason);

} // namespace uFrameTrace
