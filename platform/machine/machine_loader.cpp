/*
 * Turns a setting into a Machine, from a built-in text or a file; both go through the same parser
 * and its checks.
 */
#include "platform/machine/machine_loader.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/machine/builtin_machines.h"
#include "platform/machine/machine_error.h"
#include "platform/machine/machine_file.h"

namespace {

// True for an empty setting too, which load_machine therefore handles first.
bool is_bare_name(std::string_view setting) {
  return std::all_of(setting.begin(), setting.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

Machine builtin_machine(std::string_view name, std::string_view setting_name) {
  const auto machines = builtin_machines();
  const auto found = std::find_if(machines.begin(), machines.end(),
                                  [name](const BuiltinMachine& m) { return m.name == name; });
  if (found == machines.end()) {
    std::string names;
    for (const BuiltinMachine& machine : machines) {
      names += (names.empty() ? "" : ", ") + std::string(machine.name);
    }
    throw MachineError(std::string(setting_name) + ": no built-in machine is named '" + std::string(name) +
                       "'; the built-in machines are " + names +
                       ", and a path names a machine file");
  }
  // The folder is empty, as a built-in text comes from no file.
  return Machine(parse_machine_text(found->text, std::string(found->name) + ".machine", {}));
}

}  // namespace

Machine load_machine(std::string_view setting, std::string_view setting_name) {
  if (setting.empty()) return builtin_machine(k_default_machine, setting_name);
  // A bare name means a built-in machine even if a file is called that. A path needs some other
  // character: "./pc" or "pc.machine" is read as a file.
  if (is_bare_name(setting)) return builtin_machine(setting, setting_name);
  return Machine(read_machine_file(std::filesystem::path(setting)));
}
