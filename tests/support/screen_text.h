#pragma once
#include <string>

#include "platform/terminal/screen_view.h"

/// The characters of a screen row (from 1), all 80 of them.
inline std::string row_text(const ScreenView& screen, int row) {
  std::string text;
  for (const Cell& cell : screen.row(row)) text += static_cast<char>(cell.character);
  return text;
}

/// The characters of a screen row (from 1) without its trailing blanks.
inline std::string trimmed_row_text(const ScreenView& screen, int row) {
  std::string text = row_text(screen, row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
