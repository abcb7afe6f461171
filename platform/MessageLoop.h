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

// Runs an action where the user's own input would be handled: queued behind
// the input that a wait holds back and run, in order, at the next message
// processing; when no wait holds input, at the next turn of the event loop.
// For input that does not come from the window system (remote commands).
void PostAsInput(std::function<void()> action);

// Handles, in order, the input that a wait held back and no message
// processing has handed on yet. For the end of the outermost output loop, so
// that a click made during its last wait is neither lost nor kept for the
// next loop.
void HandOnHeldInput();

// Runs an action at the start of the next message processing of an output
// loop (ProcessMessages) or at HandOnHeldInput, whichever comes first: by
// then the loop has written what the input handed on so far changed. For a
// remote client that waits until its commands' frames have left the port.
void AtNextHandOn(std::function<void()> action);

} // namespace platform
