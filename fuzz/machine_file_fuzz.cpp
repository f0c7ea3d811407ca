// Machine text of any shape, read from a file through the machine-file reader, must give a
// machine or a MachineError, never a crash. A machine it gives has every page touched both ways
// and a stretch of it swept and reported, dumps and printout included, through the survey's own
// sweep and report. image= and file= names are looked up in a folder of its own that holds a
// small image and a 1 MiB guest file; a name with a '/' could reach beyond it, so such a machine
// is read but not built.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "console/print_state.h"
#include "console/printer_channel.h"
#include "console/screen_channel.h"
#include "console/text_screen.h"
#include "platform/io/fd_writer.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_error.h"
#include "platform/machine/machine_file.h"
#include "platform/printer/printer_port.h"
#include "survey/block_report.h"
#include "survey/sweep.h"

namespace {

/// The folder the machine files are written to, with the files their lines may name; removed
/// when the fuzzer ends.
class FuzzFolder {
 public:
  FuzzFolder() {
    char pattern[] = "/tmp/cellmap-machine-fuzz-XXXXXX";
    path_ = ::mkdtemp(pattern);
    std::ofstream image(path_ / "image.bin", std::ios::binary);
    for (int i = 0; i < 100; ++i) image.put(static_cast<char>(i * 7));
    std::ofstream(path_ / "guest.ram").close();
    std::filesystem::resize_file(path_ / "guest.ram", 0x100000);
  }
  ~FuzzFolder() { std::filesystem::remove_all(path_); }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// A printer that takes every byte and keeps none.
class DiscardingPrinter final : public PrinterPort {
  struct Device final : PrinterDevice {
    SendOutcome send(std::span<const std::uint8_t> bytes) override {
      return {bytes.size(), false, {}};
    }
    CloseOutcome close() override { return {}; }
    void close_from_signal_handler() noexcept override {}
  };

 public:
  OpenOutcome open(PrinterWaitListener&) override { return {std::make_unique<Device>(), {}}; }
  std::string send_problem(const SendOutcome&) const override { return {}; }
};

bool names_leave_the_folder(const MachineDescription& description) {
  const auto leaves = [](const RangeDeclaration& range) {
    return range.image.find('/') != std::string::npos || range.file.find('/') != std::string::npos;
  };
  return std::any_of(description.ranges.begin(), description.ranges.end(), leaves);
}

/// 64 passes of 16 bytes from the first declared range on, both dumps and the printout on.
void sweep_and_report(Machine& machine, const MachineDescription& description) {
  SurveySettings settings;
  const auto& ranges = description.ranges;
  const std::uint32_t first = ranges.empty() ? 0xA0000 : ranges.front().first;
  settings.start_segment = static_cast<std::int32_t>(std::min<std::uint32_t>(first >> 4, 0xFFFF));
  settings.end_segment = std::min(settings.start_segment + 63, 0xFFFF);
  settings.last_offset = 15;
  settings.show_ram_data = 1;
  settings.show_rom_data = 1;
  settings.printout = 1;
  TextScreen screen;
  // Standard output is the console: the report goes to the screen, and the stream is never
  // written.
  FdWriter unused_stream(-1);
  ScreenChannel screen_channel(screen, unused_stream, true);
  DiscardingPrinter port;
  PrinterChannel printer(port, screen_channel);
  PrintState print(screen_channel, printer);
  BlockReport report(print, settings);
  run_sweep(settings, machine, screen, print, report);
  report.close_report();
  printer.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFolder folder;
  const std::filesystem::path file = folder.path() / "fuzz.machine";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    const MachineDescription description = read_machine_file(file);
    if (names_leave_the_folder(description)) return 0;
    Machine machine(description);
    // Every page once, through the look-up table, both ways.
    for (std::uint32_t segment = 0; segment < 0x10000; segment += 0x10) {
      const auto seg = static_cast<std::uint16_t>(segment);
      machine.write_byte(seg, 0x5A, static_cast<std::uint8_t>(machine.read_byte(seg, 0xA5) ^ 0xFF));
    }
    machine.write_byte(0xFFFF, 0xFFFF, machine.read_byte(0xFFFF, 0x0010));
    sweep_and_report(machine, description);
  } catch (const MachineError&) {
  }
  return 0;
}
