/*
 * Turns the value of TERM into the control strings that the renderer sends, or throws
 * TerminalUnusable with the reason. The terminfo entry is looked up first, its strings are then
 * copied without their padding, and the result is checked before a caller gets it. Nothing is
 * written to the terminal here.
 */
#include "platform/terminal/terminal_capabilities.h"

#include <algorithm>
#include <cstdlib>

#include "platform/terminal/terminfo_database.h"

namespace {

constexpr std::string_view k_needed = "the terminal's cursor addressing (cup) and scroll region (csr)";

/// `text` without its padding specifications ("$<5>", "$<2*/>"): the delays that old
/// terminals needed are not sent.
std::string without_padding(std::string_view text) {
  std::string result;
  while (!text.empty()) {
    const std::size_t start = text.find("$<");
    const std::size_t end = text.find('>', start);
    // An unclosed "$<" ends the loop, and what is left is appended as it stands.
    if (start == std::string_view::npos || end == std::string_view::npos) break;
    const std::string_view inside = text.substr(start + 2, end - start - 2);
    const bool padding = !inside.empty() &&
                         inside.find_first_not_of("0123456789.*/") == std::string_view::npos;
    // With "ab$<5>cd", start is 2 and end is 5: "ab" is kept and the scan goes on at "cd".
    // Brackets that hold anything else, as in "$<x>", are ordinary text and are copied up to and
    // including the ">".
    result.append(text.substr(0, padding ? start : end + 1));
    text.remove_prefix(end + 1);
  }
  result.append(text);
  return result;
}

}  // namespace

TerminalCapabilities TerminalCapabilities::from(const TerminfoEntry& entry) {
  const auto text = [&entry](std::string_view name) { return without_padding(entry.text(name)); };
  TerminalCapabilities c;
  c.cursor_address = text("cup");
  c.scroll_region = text("csr");
  c.clear_screen = text("clear");
  c.scroll_forward = text("ind");
  c.carriage_return = text("cr");
  c.cursor_left = text("cub1");
  c.cursor_up = text("cuu");
  c.cursor_down = text("cud");
  c.cursor_forward = text("cuf");
  c.cursor_backward = text("cub");
  c.column_address = text("hpa");
  c.hide_cursor = text("civis");
  c.show_cursor = text("cnorm");
  c.emphasize_cursor = text("cvvis");
  c.cursor_style = text("Ss");
  c.wrap_off = text("rmam");
  c.wrap_on = text("smam");
  c.wraps = entry.flag("am");
  c.defers_wrap = entry.flag("xenl");
  c.plain = text("sgr0");
  c.foreground = text("setaf");
  c.background = text("setab");
  // A negative number becomes 0, which fails the renderer's tests for 8 and 16 colours, so no
  // colour is sent.
  c.colours = std::max(0, entry.number("colors"));
  c.bold = text("bold");
  c.blink = text("blink");
  c.synchronized_update = text("Sync");
  return c;
}

// The last column is looked at only when cup and csr are both there, so a message names either
// those two or the last column, never both.
std::string TerminalCapabilities::missing() const {
  std::string lacks;
  const auto lack = [&lacks](std::string_view what) {
    lacks += lacks.empty() ? "no " : " and no ";
    lacks += what;
  };
  if (cursor_address.empty()) lack("cursor addressing (cup)");
  if (scroll_region.empty()) lack("scroll region (csr)");
  // The last column of a row must be written without the row below scrolling into view.
  if (lacks.empty() && wraps && !defers_wrap && wrap_off.empty())
    lack("way to write the last column (rmam or xenl)");
  return lacks;
}

TerminalCapabilities load_terminal_capabilities(const char* term) {
  // The null test has to come before `name` is built, since a std::string cannot be made from a
  // null pointer.
  if (!term || !*term)
    throw TerminalUnusable("TERM is not set, so " + std::string(k_needed) + " are unknown");
  const std::string name = term;
  const auto entry = find_terminfo_entry(
      name, terminfo_directories(std::getenv("TERMINFO"), std::getenv("HOME"),
                                 std::getenv("TERMINFO_DIRS")));
  if (!entry)
    throw TerminalUnusable("TERM=" + name + " has no terminfo description, so " +
                           std::string(k_needed) + " are unknown");
  TerminalCapabilities capabilities = TerminalCapabilities::from(*entry);
  if (const std::string lacks = capabilities.missing(); !lacks.empty())
    throw TerminalUnusable("TERM=" + name + " describes a terminal with " + lacks +
                           ", which the screen needs");
  // From here on cup and csr are known to be non-empty, so the renderer uses them without a test.
  return capabilities;
}
