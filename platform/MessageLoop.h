#pragma once
// The two window-system services the output loops need. Both are replaceable
// so tests can drive the loops with a fake clock and scripted messages.
#include <functional>

namespace platform {

// Blocking wait in ms. The default keeps the window painted during the wait
// but leaves user input queued for the next ProcessMessages.
extern std::function<void(int)> Wait;
// Handles every pending window message, then returns.
extern std::function<void()> ProcessMessages;

} // namespace platform
