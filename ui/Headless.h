#pragma once
// The panel without a display, for a bench computer reached over ssh: the
// window runs on Qt's offscreen platform, so every remote command still goes
// through the window's own handlers; settings are read and stored as usual.
namespace headless {

// Before the application object exists: chooses the offscreen platform.
void PrepareHeadless();

// Creates and "shows" the window, reports the remote state on standard error
// and runs the event loop until a termination signal closes the window as a
// person would. Returns the exit code.
int RunHeadless();

} // namespace headless
