#include "logic/uFrameTrace.h"

#include "logic/uFnc.h"
#include "logic/uFrameText.h"

// Debug lines are off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(lcFrames, "ad9854.frames", QtInfoMsg)

namespace uFrameTrace {

void Trace(const uAD9854::CommandFrame& frame, const std::string& outcome)
{
    if (!lcFrames().isDebugEnabled())
        return; // a sweep sends hundreds of frames a second: build no text for nobody
    uAD9854::CommandFrame sealed = frame;
    sealed.back() = uFnc::Crc8(sealed.data(), sealed.size() - 1);
    const std::string line = "frame " + uFrameText::HexBytes(sealed.data(), sealed.size()) + "  "
        + uFrameText::FrameMeaning(sealed) + " -> " + outcome;
    qCDebug(lcFrames).noquote() << QString::fromStdString(line);
}

void TraceRefused(uAD9854::TCommand command, std::uint64_t value, const std::string& reason)
{
    if (!lcFrames().isDebugEnabled())
        return;
    const std::string line =
        std::string("no frame  ") + uAd9854Df::Registers[command].Name + " " + std::to_string(value) + ": " + reason;
    qCDebug(lcFrames).noquote() << QString::fromStdString(line);
}

} // namespace uFrameTrace
