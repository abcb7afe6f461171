#pragma once
// The last start frequencies, to step back and forward through like a
// browser's history. Stepping to an entry and noting that same value again
// changes nothing, so the window can note every value it sets.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace uHistory {

class THistory {
public:
    static constexpr std::size_t Capacity = 50;

    // A value was set. Equal to the current entry: nothing. Otherwise the
    // entries after the current one are dropped, the value becomes the newest
    // and the oldest goes when there are more than Capacity.
    void Note(std::int32_t value);
    // The entry before or after the current one, which becomes current;
    // nullopt at either end.
    std::optional<std::int32_t> Back();
    std::optional<std::int32_t> Forward();

    const std::vector<std::int32_t>& Entries() const { return entries_; }

private:
    std::vector<std::int32_t> entries_;
    std::size_t current_ = 0;  // index into entries_, valid when it is not empty
};

} // namespace uHistory
