/*
 * Implements the fixture's reset: every test starts and ends from the shared start state with no
 * frame transport, and the Wait and ProcessMessages hooks a test replaces are restored afterwards.
 */
#include "tests/generator/GeneratorTest.h"

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "platform/MessageLoop.h"
#include "tests/support/SharedState.h"

void GeneratorTest::ResetToStartState()
{
    ResetSharedState();
    uAD9854::SendFrame = nullptr;  // each test installs the recorder it needs
}

void GeneratorTest::SetUp()
{
    savedWait_ = platform::Wait;
    savedProcessMessages_ = platform::ProcessMessages;
    ResetToStartState();
}

void GeneratorTest::TearDown()
{
    ResetToStartState();
    platform::Wait = savedWait_;
    platform::ProcessMessages = savedProcessMessages_;
}
