/*
 * Makes two passes over the machines: one to measure the longest name, one to parse each text and
 * write its line.
 */
#include "app/machine_list.h"

#include <algorithm>

#include "platform/machine/machine_file.h"

std::string machine_list_text(std::span<const BuiltinMachine> machines) {
  std::size_t width = 0;
  for (const BuiltinMachine& machine : machines) width = std::max(width, machine.name.size());
  std::string text;
  for (const BuiltinMachine& machine : machines) {
    const std::string declared =
        parse_machine_text(machine.text, std::string(machine.name) + ".machine", {}).name;
    text += machine.name;
    // With a longest name of 8, a name of 2 gets 8 blanks.
    if (!declared.empty()) text += std::string(width + 2 - machine.name.size(), ' ') + declared;
    text += '\n';
  }
  return text;
}
