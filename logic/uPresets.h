#pragma once
// Presets: nine numbered slots and any number of named presets, kept in one
// human-readable file beside the settings, "PRESETS.INI":
//
//   [SLOT 3]
//   FREQSTART=10700000
//   SWEEPMODE=0
//   [PRESET IF filter]
//   ...
//
// A preset is a list of KEY=value lines. This module only keeps them; what
// the keys mean is the window's matter, so a preset can grow new keys (and
// keeps the ones a later version wrote) without a change here. Every call
// reads the file afresh and a change replaces one section whole, with the
// settings file's rules: names match without regard to case, lines a person
// added stay, only a regular file of at most 1 MiB is read, a read-only file is
// not replaced (the write fails), a symbolic link's target is written.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace uPresets {

using TPreset = std::vector<std::pair<std::string, std::string>>;

constexpr int SlotCount = 9;

std::string PresetsFilePath();
// Why the file cannot be read (it then reads as empty and is not replaced),
// or empty when it can or is absent.
std::string FileProblem();

// Slot 1 ... 9; nullopt when the slot was never stored (or n is outside 1 ... 9).
std::optional<TPreset> ReadSlot(int n);
// Throws std::out_of_range for n outside 1 ... 9, std::invalid_argument for a
// key that is no name, and platform::EProfileWriteError when the file cannot be written.
void WriteSlot(int n, const TPreset& preset);

// A name is 1 ... 64 printable characters without "[" and "]", blanks trimmed
// at both ends: it cannot break the file's structure.
bool IsValidName(const std::string& name);
std::string TrimmedName(const std::string& name);
// In file order.
std::vector<std::string> Names();
std::optional<TPreset> ReadNamed(const std::string& name);
// Throws std::invalid_argument for an invalid name, EProfileWriteError on a failed write.
void WriteNamed(const std::string& name, const TPreset& preset);
// False when there was no such preset.
bool DeleteNamed(const std::string& name);

// The value of a key in a preset (keys match without regard to case).
std::optional<std::string> ValueOf(const TPreset& preset, const std::string& key);

} // namespace uPresets
