#pragma once
// What happens before the panel itself starts: the hold of the instance's
// settings folder, so that no second panel overwrites the first one's
// settings, and the remote port of a new named instance.
#include <optional>

#include "platform/FolderLock.h"

namespace instance {

// Takes the hold of the selected instance's settings folder into hold. When
// another process holds it, says which (on standard error and, for a
// windowed start on a display, in a message box) and returns the exit code 1;
// then nothing was changed. Otherwise gives a new named instance its remote
// port and returns nothing.
std::optional<int> Prepare(platform::TFolderLock& hold, bool headless, int& argc, char** argv);

} // namespace instance
