#pragma once
#include <cstdint>

#include "console/print_state.h"
#include "console/run_failure.h"
#include "console/text_screen.h"
#include "platform/machine/memory_window.h"
#include "survey/block_report.h"
#include "survey/survey_settings.h"

/// What the test of one byte found: the value it held, and what it read back after 0x55 and
/// after 0xAA were written.
struct ProbedByte {
  std::uint8_t old_value;
  std::uint8_t after_55;
  std::uint8_t after_aa;
  /// -1 when the byte held both patterns, 0 otherwise.
  std::int32_t is_ram() const noexcept { return after_55 == 0x55 && after_aa == 0xAA ? -1 : 0; }
};

/// Tests one byte: writes 0x55 and 0xAA, reading each back, then puts the old value back
/// (always, once, without reading it back). The address is looked up once, not six times.
template <MemoryWindow Window>
inline ProbedByte probe_byte(Window& memory, std::uint16_t segment, std::uint16_t offset) {
  const auto byte = memory.place(segment, offset);
  ProbedByte probed{};
  probed.old_value = byte.read();
  byte.write(0x55);
  probed.after_55 = byte.read();
  byte.write(0xAA);
  probed.after_aa = byte.read();
  byte.write(probed.old_value);
  return probed;
}

/// Writes "Testing segment XXXX" on row 25 and puts the cursor back exactly where it was, so
/// the report goes on as if the line had not been written.
void show_status_line(std::int32_t segment, TextScreen& screen, PrintState& print);

/// Walks the settings' range: for each segment from the start while it is at most the end, in
/// steps of (last_offset + 1) / 16, the status line and then offsets 0 to last_offset, each byte
/// tested and handed to the report. The result carries across segments, so a block can span
/// passes. The step must be at least 1 (an interval of at least 16). Memory that fails under
/// the window raises "Device I/O error" before the byte that met it is reported.
template <MemoryWindow Window, class Report = BlockReport>
void run_sweep(const SurveySettings& settings, Window& memory, TextScreen& screen,
               PrintState& print, Report& report) {
  std::int32_t is_ram = 0;
  const std::int32_t segment_step = (settings.last_offset + 1) / 16;
  for (std::int32_t segment = settings.start_segment; segment <= settings.end_segment;
       segment += segment_step) {
    const auto window_segment = static_cast<std::uint16_t>(segment);
    show_status_line(segment, screen, print);
    for (std::int32_t offset = 0; offset <= settings.last_offset; ++offset) {
      const std::int32_t was_ram = is_ram;
      const ProbedByte probed = probe_byte(memory, window_segment, static_cast<std::uint16_t>(offset));
      // The failed memory gave this byte's values, not the machine: they are not reported.
      if (memory.failed()) [[unlikely]]
        throw RunFailure(Failure::device_io_error, CallSite{});
      is_ram = probed.is_ram();
      report.report_byte(segment, offset, probed.old_value, was_ram, is_ram);
    }
  }
}
