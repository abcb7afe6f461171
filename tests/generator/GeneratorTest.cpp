#include "tests/generator/GeneratorTest.h"

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "platform/MessageLoop.h"

void GeneratorTest::ResetToStartState()
{
    uFnc::GeneratorValues = {};
    uFnc::PageMode = uFnc::pmGenerator;
    uFnc::SelectedKind = 0;
    uFnc::EntryText.clear();
    uFnc::WorkValue = 0;
    uFnc::OnEntryChanged = nullptr;
    uFnc::OnShowValue = nullptr;
    uFnc::OnValueStored = nullptr;
    uFnc::OnRunFrequency = nullptr;
    uFnc::OnQueryRun = nullptr;
    uAD9854::SendFrame = nullptr;
    uAD9854::OnFreq1Write = nullptr;
    uAD9854::RelayState = 0;
    uAD9854::InitRegisters();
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
