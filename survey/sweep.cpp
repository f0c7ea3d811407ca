/*
 * Shows the sweep's progress on row 25, between a save and a restore of the cursor position.
 */
#include "survey/sweep.h"

#include "console/hex_text.h"

namespace {
// The field is four characters wide, both backslashes counted, which fits segments up to FFFF.
constexpr TemplateLayout k_status_layout{"Testing segment \\  \\"};
}  // namespace

void show_status_line(std::int32_t segment, TextScreen& screen, PrintState& print) {
  ScreenPosition kept = screen.save_position();
  screen.move_cursor(25, 1);
  print.statement().use_template(k_status_layout).print_item(hex_text(segment), Separator::semicolon);
  screen.restore_position(kept);
}
