// Machine text of any shape must give a machine or a MachineError naming the line, never a
// crash. image= and file= names are looked up in a folder that does not exist, so that no
// input reaches a real file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/machine.h"
#include "platform/machine_error.h"
#include "platform/machine_file.h"

namespace {

bool names_an_absolute_path(const MachineDescription& description) {
  for (const RangeDeclaration& range : description.ranges) {
    if (std::filesystem::path(range.image).is_absolute() ||
        std::filesystem::path(range.file).is_absolute()) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const MachineDescription description =
        parse_machine_text(text, "fuzz.machine", "/nonexistent-cellmap-fuzz");
    // An absolute name would escape the folder: parsing it is checked, opening it is not.
    if (names_an_absolute_path(description)) return 0;
    Machine machine(description);
    // Every page once, through the look-up table, both ways.
    for (std::uint32_t segment = 0; segment < 0x10000; segment += 0x10) {
      const auto seg = static_cast<std::uint16_t>(segment);
      machine.write_byte(seg, 0x5A, static_cast<std::uint8_t>(machine.read_byte(seg, 0xA5) ^ 0xFF));
    }
    machine.write_byte(0xFFFF, 0xFFFF, machine.read_byte(0xFFFF, 0x0010));
  } catch (const MachineError&) {
  }
  return 0;
}
