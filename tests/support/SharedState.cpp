/*
 * Puts every namespace-level value of the logic modules that is listed here back to its start
 * value, runs uFnc::Initialize on top of those cleared values, and empties the captured errors and
 * questions. Port object and hooks are dropped first, so no earlier test's port or window outlives
 * the reset.
 */
#include "tests/support/SharedState.h"

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "logic/uInstance.h"
#include "logic/uSweep.h"
#include "tests/support/CapturedErrors.h"

void ResetSharedState()
{
    uFnc::PortDriver.reset();
    uFnc::TransportStatus = {};
    uFnc::GeneratorValues = {};
    uFnc::PageMode = uFnc::pmGenerator;
    uFnc::SelectedKind = 0;
    uFnc::EntryText.clear();
    uFnc::EntryUsed = false;
    uFnc::WorkValue = 0;
    uFnc::ResetHooks();
    uAD9854::RelayState = 0;
    uSweep::SweepSettings = {};
    uSweep::Progress = {};
    uInstance::Select("");
    uFnc::Initialize();
    CapturedErrors().clear();
    CapturedQuestions().clear();
}
