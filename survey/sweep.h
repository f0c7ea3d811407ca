#pragma once
#include <cstdint>

#include "console/print_state.h"
#include "console/run_failure.h"
#include "console/text_screen.h"
#include "survey/block_report.h"
#include "survey/survey_settings.h"

/// The test of one byte, through its read and write.
template <class Byte>
std::int32_t test_byte(const Byte& byte, std::int32_t& old_value) {
  std::uint8_t old = byte.read();
  byte.write(0x55);
  std::int32_t is_ram = byte.read() == 0x55 ? -1 : 0;
  byte.write(0xAA);
  if (byte.read() != 0xAA) is_ram = 0;
  byte.write(old);
  old_value = old;
  return is_ram;
}

/// One byte of a window that has no place of its own to hand out.
template <class Window>
struct WindowByte {
  Window& memory;
  std::uint16_t segment, offset;
  std::uint8_t read() const { return memory.read_byte(segment, offset); }
  void write(std::uint8_t value) const { memory.write_byte(segment, offset, value); }
};

/// Tests one byte: writes 0x55 and 0xAA, reading each back, then puts the old value back
/// (always, once, without reading it back). Returns -1 when the byte held both patterns, 0
/// otherwise, and the value it held before in `old_value`. A window that can hand out a byte's
/// place looks the address up once instead of six times.
template <class Window>
std::int32_t probe_byte(Window& memory, std::uint16_t segment, std::uint16_t offset,
                        std::int32_t& old_value) {
  if constexpr (requires { memory.place(segment, offset).read(); })
    return test_byte(memory.place(segment, offset), old_value);
  else
    return test_byte(WindowByte<Window>{memory, segment, offset}, old_value);
}

/// Writes "Testing segment XXXX" on row 25 and puts the cursor back exactly where it was, so
/// the report goes on as if the line had not been written.
void show_status_line(std::int32_t segment, TextScreen& screen, PrintState& print);

/// Walks the settings' range: for each segment from the start while it is at most the end, in
/// steps of (last_offset + 1) / 16, the status line and then offsets 0 to last_offset, each byte
/// tested and handed to the report. The result carries across segments, so a block can span
/// passes. The step must be at least 1 (an interval of at least 16). Memory that fails under
/// the window raises "Device I/O error" before the byte that met it is reported.
template <class Window, class Report = BlockReport>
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
      std::int32_t old_value;
      is_ram = probe_byte(memory, window_segment, static_cast<std::uint16_t>(offset), old_value);
      // The failed memory gave this byte's values, not the machine: they are not reported.
      if (memory.failed()) [[unlikely]]
        throw RunFailure(Failure::device_io_error, CallSite{});
      report.report_byte(segment, offset, old_value, was_ram, is_ram);
    }
  }
}
