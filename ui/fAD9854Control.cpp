// Control register editor and direct register panel of the DDS Control tab.
#include "ui/fAD9854.h"

void TfrmAD9854::BuildControlTab() {}
void TfrmAD9854::ConnectControlTab() {}
void TfrmAD9854::WriteControlRegister() {}
std::string TfrmAD9854::CheckBoxBit(const QCheckBox*) { return "0"; }
void TfrmAD9854::vtnControlClick() {}
void TfrmAD9854::rbMOSE0Click() {}
void TfrmAD9854::rbMOSE1Click() {}
void TfrmAD9854::rbMOSE2Click() {}
void TfrmAD9854::rbMOSE3Click() {}
void TfrmAD9854::rbMOSE4Click() {}
void TfrmAD9854::rbOutSimpleClick() {}
void TfrmAD9854::rbOutQuadretureClick() {}
std::int32_t TfrmAD9854::TextToIntOrZero(const std::string&) { return 0; }
void TfrmAD9854::btnTFreq1Click() {}
void TfrmAD9854::btnTFreq2Click() {}
void TfrmAD9854::btnTDeltaClick() {}
void TfrmAD9854::btnTPhase1Click() {}
void TfrmAD9854::btnTPhase2Click() {}
void TfrmAD9854::btnTAmplIClick() {}
void TfrmAD9854::btnTAmplQClick() {}
void TfrmAD9854::btnTRampClockClick() {}
void TfrmAD9854::btnTRampRateClick() {}
void TfrmAD9854::btnTQDACClick() {}
