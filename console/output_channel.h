#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/call_site.h"

/// One print destination: the screen or the printer. Columns count from 0. The site names the
/// program's statement in progress, for a channel that can fail.
class OutputChannel {
 public:
  virtual ~OutputChannel() = default;
  /// Where the next character goes on the current line.
  virtual int column() const = 0;
  /// The line width for the fit rule and the print zones.
  virtual int width() const = 0;
  /// Writes one code-page-437 byte; what happens at the right edge is the channel's business.
  virtual void put_char(std::uint8_t c, const CallSite& site) = 0;
  /// Writes the bytes in order; the same as put_char for each of them.
  virtual void put_text(std::string_view text, const CallSite& site) {
    for (char c : text) put_char(static_cast<std::uint8_t>(c), site);
  }
  /// Ends the current line: the next character goes to column 0 of the next line.
  virtual void end_line(const CallSite& site) = 0;
  /// Whether `count` bytes of printable text would be taken whole, with no failure possible on
  /// the way. A channel that cannot fail takes everything.
  virtual bool takes_for_sure(std::size_t /*count*/) const { return true; }
};
