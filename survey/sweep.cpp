#include "survey/sweep.h"

#include "console/hex_text.h"

void show_status_line(std::int32_t segment, TextScreen& screen, PrintState& print) {
  ScreenPosition kept = screen.save_position();
  screen.move_cursor(25, 1);
  print.use_template("Testing segment \\  \\");
  print.print_item(hex_text(segment), Separator::semicolon);
  print.end_statement();
  screen.restore_position(kept);
}
