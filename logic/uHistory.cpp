/*
 * A bounded list of values with a cursor: Note adds after the cursor, while Back and Forward move
 * the cursor.
 */
#include "logic/uHistory.h"

namespace uHistory {

void THistory::Note(std::int32_t value)
{
    if (!entries_.empty() && entries_[current_] == value)
        return;
    // Stepping back then noting drops the later entries, e.g. 1 2 3 with cursor on 1, noting 5
    // leaves 1 5.
    if (!entries_.empty())
        entries_.resize(current_ + 1);
    entries_.push_back(value);
    if (entries_.size() > Capacity)
        entries_.erase(entries_.begin());
    current_ = entries_.size() - 1;
}

std::optional<std::int32_t> THistory::Back()
{
    if (entries_.empty() || current_ == 0)
        return std::nullopt;
    return entries_[--current_];
}

std::optional<std::int32_t> THistory::Forward()
{
    if (entries_.empty() || current_ + 1 >= entries_.size())
        return std::nullopt;
    return entries_[++current_];
}

} // namespace uHistory
