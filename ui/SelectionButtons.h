#pragma once
// The Generator tab's selection buttons, one per value kind in kind order: the
// keyboard's Alt+n, a recalled preset and the hints reach them through this
// table.
#include <QToolButton>
#include <array>
#include <cstdint>

#include "logic/uFnc.h"

class TfrmAD9854;

struct TSelectionButton {
    std::int32_t Kind;
    QToolButton* TfrmAD9854::*Button;
    void (TfrmAD9854::*Click)();
};

const std::array<TSelectionButton, uFnc::ValueKindCount>& SelectionButtons();
// The row of a value kind 1-6.
const TSelectionButton& SelectionButtonOf(std::int32_t kind);
