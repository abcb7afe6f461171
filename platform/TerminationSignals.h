#pragma once
// SIGINT, SIGTERM and SIGHUP end a desktop program without running any of its
// handlers, so the window's settings would be lost. Here the first such signal
// is turned into a call on the user-interface thread; a second one ends the
// program at once, as usual.
#include <functional>

namespace platform {

// Installs the handlers; onSignal runs from the event loop, once.
// Needs an application object; call it once.
void OnTerminationSignal(std::function<void()> onSignal);

} // namespace platform
