/*
 * Fills each line with as many words of the notice as fit, cutting words longer than a line, and
 * drops the lines for which the terminal has no row.
 */
#include "platform/terminal/size_notice.h"

#include <algorithm>
#include <string_view>

namespace {

std::string size_text(TerminalSize size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

}  // namespace

std::vector<std::string> size_notice_lines(TerminalSize size) {
  const std::string notice =
      "Cellmap needs " + size_text(k_smallest_terminal) + "; this terminal is " + size_text(size);
  // At width 0 the cutting loop below would never end, so the least is 1.
  const std::size_t width = static_cast<std::size_t>(std::max(1, size.columns));
  std::vector<std::string> lines(1);
  std::string_view rest = notice;
  while (!rest.empty()) {
    const std::string_view word = rest.substr(0, rest.find(' '));
    rest.remove_prefix(std::min(rest.size(), word.size() + 1));
    // The 1 is the joining space: at width 10, "Cellmap" and "needs" take 7 + 1 + 5 = 13, so
    // "needs" starts a line.
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    // A word longer than the line is cut.
    while (lines.back().size() > width) {
      std::string cut = lines.back().substr(width);
      lines.back().resize(width);
      lines.push_back(std::move(cut));
    }
  }
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(1, size.rows))));
  return lines;
}
