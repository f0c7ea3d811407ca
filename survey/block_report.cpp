#include "survey/block_report.h"

#include <string_view>

#include "console/hex_text.h"

namespace {
constexpr TemplateLayout k_block_end_layout{"\\  \\:\\  \\"};
constexpr TemplateLayout k_block_start_layout{"\\  \\:\\  \\-"};
constexpr TemplateLayout k_dump_layout{" \\\\\xFA"};
constexpr std::string_view k_block_end_title = "END RAM BLOCK -";
constexpr std::string_view k_block_start_title = " START RAM BLOCK";
}  // namespace

void BlockReport::report_boundary(std::int32_t segment, std::int32_t offset, std::int32_t is_ram) {
  bool printout = settings_.printout == 1;
  if (is_ram == 0) {
    block_end(segment, offset, false);
    if (printout) block_end(segment, offset, true);
  } else {
    block_start(segment, offset, false);
    if (printout) block_start(segment, offset, true);
  }
}

void BlockReport::report_dump(std::int32_t old_value) {
  const HexText value = hex_text(old_value);
  dump(value, false);
  if (settings_.printout == 1) dump(value, true);
}

void BlockReport::block_end(std::int32_t segment, std::int32_t offset, bool to_printer) {
  if (settings_.show_ram_data == 1) {
    line_end(to_printer);
    route(to_printer);
    print_.print_item(k_block_end_title, Separator::semicolon);
    print_.end_statement();
  }
  route(to_printer);
  print_.use_template(k_block_end_layout);
  print_.print_item(hex_text(segment), Separator::semicolon);
  print_.print_item(hex_text(offset), Separator::semicolon);
  print_.end_statement();
  // The zone advance packs up to three blocks onto a line.
  route(to_printer);
  print_.print_item("", Separator::comma);
  print_.end_statement();
  if (settings_.show_ram_data == 1 || settings_.show_rom_data == 1) {
    line_end(to_printer);
    line_end(to_printer);
  }
}

void BlockReport::block_start(std::int32_t segment, std::int32_t offset, bool to_printer) {
  if (settings_.show_rom_data == 1) {
    line_end(to_printer);
    line_end(to_printer);
  }
  route(to_printer);
  print_.use_template(k_block_start_layout);
  print_.print_item(hex_text(segment), Separator::semicolon);
  print_.print_item(hex_text(offset), Separator::semicolon);
  print_.end_statement();
  if (settings_.show_ram_data == 1) {
    route(to_printer);
    print_.print_item(k_block_start_title, Separator::line_end);
    line_end(to_printer);
  }
}

void BlockReport::dump(std::string_view value, bool to_printer) {
  route(to_printer);
  print_.use_template(k_dump_layout);
  print_.print_item(value, Separator::semicolon);
  print_.end_statement();
}

void BlockReport::line_end(bool to_printer, CallSite site) {
  route(to_printer);
  print_.print_item("", Separator::line_end, site);
}

void BlockReport::close_report() {
  line_end(false);
  if (settings_.printout == 1) line_end(true);
}
