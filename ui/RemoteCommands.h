#pragma once
// The panel's SCPI command table, one builder per group. Every command runs
// the handler of the matching control, so the window shows what a client set
// and the frames are those of a click.
#include <vector>

#include "logic/uSweep.h"
#include "remote/PanelState.h"
#include "remote/Scpi.h"

class TfrmAD9854;

namespace remotecommands {

// What the commands act on: the window, and the spacing of SWEep mode and
// its generation (stepped, or the ramp in the chip), which the remote
// interface keeps while LIST is chosen (the sweep kind box holds only one kind).
struct TContext {
    TfrmAD9854& Window;
    uSweep::TSweepKind& Spacing;
    bool& Analog;
};

std::vector<scpi::TCommand> CommonCommands(const TContext& context);
std::vector<scpi::TCommand> ValueCommands(const TContext& context);
std::vector<scpi::TCommand> SweepCommands(const TContext& context);
std::vector<scpi::TCommand> OutputCommands(const TContext& context);
std::vector<scpi::TCommand> StatusCommands(const TContext& context);
std::vector<scpi::TCommand> RegisterCommands(const TContext& context);

// Every group, in the order above.
std::vector<scpi::TCommand> AllCommands(const TContext& context);

// Brings the state the queries read up to date with the window; the status
// conditions count the bits that rose since the last update.
void UpdateState(const TContext& context, scpi::TPanelState& state);

} // namespace remotecommands
