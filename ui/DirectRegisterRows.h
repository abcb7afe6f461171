#pragma once
// The direct register panel's rows: one per register its buttons write. The
// window builds the buttons from them and the remote interface its REGister
// commands, so a new register gets both from one row.
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>

#include "logic/uAD9854.h"

class TfrmAD9854;

struct TRegisterButton {
    QToolButton* TfrmAD9854::*button;
    const char* name;
    const char* caption;
    int left;
    int top;
    int width;
    uAD9854::TCommand command; // the register, its width and the panel's bound
    void (TfrmAD9854::*handler)();
    std::function<void(std::int32_t)> setter;
    const char* remoteNode; // the node below REGister in the remote interface
};

const std::array<TRegisterButton, 10>& RegisterButtons();
