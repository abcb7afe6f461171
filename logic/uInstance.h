#pragma once
// Named instances: one panel per board on a machine, each with a settings
// folder, presets and remote port of its own. The unnamed instance keeps
// $XDG_CONFIG_HOME/ad9854/ as before; the instance NAME lives in
// $XDG_CONFIG_HOME/ad9854/NAME/.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace uInstance {

constexpr std::size_t MaxNameLength = 32;
// Named instances take remote ports from here up; the unnamed one keeps 5025.
constexpr std::uint16_t FirstNamedPort = 5026;

// Why a text cannot name an instance, empty when it can. Letters, digits, '-'
// and '_' only, so that a name never leads out of its folder.
std::string NameProblem(const std::string& name);

// The instance this process runs as; empty for the unnamed one.
void Select(const std::string& name);
const std::string& Name();

// $XDG_CONFIG_HOME/ad9854 (~/.config/ad9854 when XDG_CONFIG_HOME is unset or
// relative): the unnamed instance's folder, which holds the named ones.
std::string BaseFolder();
// The settings folder of an instance ("" for the unnamed one), and of Name().
std::string SettingsFolderOf(const std::string& name);
std::string SettingsFolder();
// The settings file of an instance.
std::string SettingsFileOf(const std::string& name);

// The instances that have settings or a hold on this machine: "" for the
// unnamed one first, then the names in alphabetical order.
std::vector<std::string> Names();

// The serial number field of the identity: "0" for the unnamed instance, else its name.
std::string SerialField();
// The window title of the selected instance, from the designed one.
std::string WindowTitle(const std::string& designed);

// A named instance whose settings name no remote port yet takes the first
// port from FirstNamedPort up that no other instance's settings name and that
// nothing on this machine listens on, and stores it, so it keeps the port
// from then on. Returns the port stored; nothing for the unnamed instance or
// one that had a port. Throws platform::EProfileWriteError.
std::optional<std::uint16_t> AssignRemotePort();

} // namespace uInstance
