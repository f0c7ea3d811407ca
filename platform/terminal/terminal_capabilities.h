#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/terminal/terminfo_entry.h"

/// What the renderer may send to one terminal, taken from its terminfo description once at
/// start. A string is empty where the terminal has no such capability; the parameterized ones
/// are in terminfo's % language (expand_capability()), rows and columns counted from 0, and
/// padding has been taken out of all of them.
struct TerminalCapabilities {
  // Needed: a terminal without them cannot be driven.
  std::string cursor_address;  ///< cup: to (row, column)
  std::string scroll_region;   ///< csr: the rows (top, bottom) that scroll; homes the cursor

  std::string clear_screen;      ///< clear: blank everything, the cursor home
  std::string scroll_forward;    ///< ind: on the region's bottom row, scroll it up one row
  std::string carriage_return;   ///< cr
  std::string cursor_left;       ///< cub1: one column back
  std::string cursor_up;         ///< cuu: n rows up
  std::string cursor_down;       ///< cud: n rows down (stops at the region's bottom)
  std::string cursor_forward;    ///< cuf: n columns on
  std::string cursor_backward;   ///< cub: n columns back
  std::string column_address;    ///< hpa: to a column of the row
  std::string hide_cursor;       ///< civis
  std::string show_cursor;       ///< cnorm: the cursor shown, in its normal form
  std::string emphasize_cursor;  ///< cvvis: the cursor made very visible
  /// Ss: cursor shape n as DECSCUSR has them: 1 blinking block, 3 blinking underline, 0 the
  /// terminal's own (the one its user set). Se is not used: xterm's and tmux's descriptions
  /// make it a steady block, which is not the shape before the run in most terminals.
  std::string cursor_style;
  std::string wrap_off;          ///< rmam
  std::string wrap_on;           ///< smam
  bool wraps = false;            ///< am: writing the last column moves on to the next row
  bool defers_wrap = false;      ///< xenl: ... only when the next character comes
  std::string plain;             ///< sgr0: every attribute off, the terminal's own colours
  std::string foreground;        ///< setaf: ANSI colour n
  std::string background;        ///< setab
  int colours = 0;               ///< colors: how many setaf and setab take
  std::string bold;              ///< bold: where 8 colours are all, shows the bright ones
  std::string blink;             ///< blink
  std::string synchronized_update;  ///< Sync: 1 begins a frame the terminal shows at once, 0 ends it

  /// The capabilities in `entry`.
  static TerminalCapabilities from(const TerminfoEntry& entry);
  /// What the terminal lacks to be driven, as "no cursor addressing (cup) and no ...", or an
  /// empty text when it has all it needs.
  std::string missing() const;
};

/// Why the terminal cannot show the screen: one line that names TERM and what is missing.
class TerminalUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The capabilities of terminal `term` (the value of TERM, null when unset), its description
/// looked for where the environment's TERMINFO, HOME and TERMINFO_DIRS say. Throws
/// TerminalUnusable when TERM is unset or empty, names no description, or names a terminal
/// that lacks what is needed.
TerminalCapabilities load_terminal_capabilities(const char* term);
