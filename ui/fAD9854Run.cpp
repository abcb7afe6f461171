// Run control (RUN/STOP around the output loops) and the amplifier relay.
#include "ui/fAD9854.h"

void TfrmAD9854::ConnectRunControl() {}
void TfrmAD9854::rbRunClick() {}
void TfrmAD9854::rbStopClick() {}
bool TfrmAD9854::CanRun() const { return false; }
void TfrmAD9854::RelayAutoSwitch() {}
void TfrmAD9854::chkReleOnClick() {}
void TfrmAD9854::chkReleOn2Click() {}
void TfrmAD9854::ReportRunState(bool& running) { running = false; }
void TfrmAD9854::CheckSweepStart(std::int32_t&) {}
