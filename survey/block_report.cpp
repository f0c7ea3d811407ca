/*
 * Turns probed bytes into a printed list of RAM blocks, on the screen and, if the settings ask for
 * it, on the printer too. The bytes are walked in runs of equal state: a run's old values are
 * dumped when the setting for its kind is on, and each change of state prints the address where a
 * block starts or ends. The state goes in as an argument and comes back as the result, so a block
 * may span several calls. Closing the report ends the line that the addresses leave open.
 */
#include "survey/block_report.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/hex_text.h"

namespace {
constexpr TemplateLayout k_block_end_layout{"\\  \\:\\  \\"};
constexpr TemplateLayout k_block_start_layout{"\\  \\:\\  \\-"};
constexpr TemplateLayout k_dump_layout{" \\\\\xFA"};
constexpr std::string_view k_block_end_title = "END RAM BLOCK -";
constexpr std::string_view k_block_start_title = " START RAM BLOCK";
constexpr Destination k_both_devices[] = {Destination::screen, Destination::printer};
}  // namespace

// The destinations are a view of the constant array, whose order matters: a length of 1 leaves the
// screen alone.
BlockReport::BlockReport(PrintState& print, const SurveySettings& settings)
    : print_(print),
      settings_(settings),
      dump_cells_(k_dump_layout),
      destinations_(k_both_devices, settings.printout == 1 ? 2 : 1) {}

// Returns the last byte's state, or `was_ram` unchanged for an empty span. A change is reported at
// the first byte of the new state: with `first_offset` 256 and a change at index 3 that is 259, so
// a block's end is one past its last RAM byte.
std::int32_t BlockReport::report_bytes(std::int32_t segment, std::int32_t first_offset,
                                       std::span<const ProbedByte> bytes, std::int32_t was_ram) {
  // The cells of dumped bytes are gathered and printed as dump statements in a row: a line's
  // worth and more at a time, and always before a boundary's text.
  constexpr std::size_t k_cells = 128;
  std::array<char, k_cells * ByteCells::k_max_cell> cells;
  char* end = cells.data();
  std::size_t room = k_cells;
  const auto print_cells = [&] {
    if (end == cells.data()) return;
    print_.print_cells({cells.data(), static_cast<std::size_t>(end - cells.data())},
                       dump_cells_.size(), destinations_);
    end = cells.data();
    room = k_cells;
  };
  const bool dump_ram = settings_.show_ram_data == 1;
  const bool dump_other = settings_.show_rom_data == 1;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::int32_t is_ram = bytes[i].is_ram();
    if (is_ram != was_ram) {
      print_cells();
      report_boundary(segment, first_offset + static_cast<std::int32_t>(i), is_ram);
      was_ram = is_ram;
    }
    // The bytes up to the next boundary are dumped alike, or not at all.
    if (is_ram == -1 ? dump_ram : dump_other) {
      do {
        if (room == 0) print_cells();
        // Bounding the run by the room left keeps the buffer from overflowing: from an empty
        // buffer, a run of 300 bytes goes out as 128, 128 and 44 cells.
        const std::size_t last = std::min(bytes.size(), i + room);
        const std::size_t first = i;
        do end = dump_cells_.put(bytes[i].old_value, end);
        while (++i < last && bytes[i].is_ram() == is_ram);
        room -= i - first;
      } while (i < bytes.size() && bytes[i].is_ram() == is_ram);
    } else {
      while (++i < bytes.size() && bytes[i].is_ram() == is_ram) {
      }
    }
  }
  print_cells();
  return was_ram;
}

void BlockReport::report_boundary(std::int32_t segment, std::int32_t offset, std::int32_t is_ram) {
  for (Destination to : destinations_) {
    if (is_ram == 0)
      block_end(segment, offset, to);
    else
      block_start(segment, offset, to);
  }
}

void BlockReport::block_end(std::int32_t segment, std::int32_t offset, Destination to) {
  // A RAM dump may have left its line unfinished, so the title needs a new one.
  if (settings_.show_ram_data == 1) {
    line_end(to);
    print_.statement(to).print_item(k_block_end_title, Separator::semicolon);
  }
  print_.statement(to)
      .use_template(k_block_end_layout)
      .print_item(hex_text(segment), Separator::semicolon)
      .print_item(hex_text(offset), Separator::semicolon);
  // The zone advance packs up to three blocks onto a line.
  print_.statement(to).print_item("", Separator::comma);
  if (settings_.show_ram_data == 1 || settings_.show_rom_data == 1) {
    line_end(to);
    line_end(to);
  }
}

// With both dumps off no line is ended here, and the block's end address follows the layout's
// closing dash directly.
void BlockReport::block_start(std::int32_t segment, std::int32_t offset, Destination to) {
  if (settings_.show_rom_data == 1) {
    line_end(to);
    line_end(to);
  }
  print_.statement(to)
      .use_template(k_block_start_layout)
      .print_item(hex_text(segment), Separator::semicolon)
      .print_item(hex_text(offset), Separator::semicolon);
  if (settings_.show_ram_data == 1) {
    print_.statement(to).print_item(k_block_start_title, Separator::line_end);
    line_end(to);
  }
}

void BlockReport::line_end(Destination to, CallSite site) {
  print_.statement(to).print_item("", Separator::line_end, site);
}

void BlockReport::close_report() {
  for (Destination to : destinations_) line_end(to);
}
