#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/byte_cells.h"
#include "console/field_template.h"
#include "console/output_channel.h"

/// What follows a printed item.
enum class Separator {
  semicolon,  ///< nothing
  comma,      ///< an advance to the next print zone of 14 columns
  line_end,   ///< a line end, and the statement ends
};

/// Where a print statement goes.
enum class Destination : std::uint8_t { screen, printer };

class PrintState;

/// One print statement: items, each followed by a separator, written to one channel and
/// optionally laid out through a field template. The statement ends when the object goes,
/// writing nothing; so a statement that a failure cuts short leaves nothing behind. An item
/// with the line-end separator ends the statement at once: whatever comes after it in the same
/// object goes to the screen, plain, as a statement of its own would.
class Statement {
 public:
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  /// The statement's items go through the template from here on; the layout must outlive the
  /// statement.
  Statement& use_template(const TemplateLayout& layout) noexcept {
    template_.emplace(layout);
    return *this;
  }
  /// Writes a cell of ByteCells, the item hex_text(value) laid out through the one-field
  /// template the cells were made with, its separator a semicolon: the same bytes as
  /// use_template(layout) and that item write, in one copy. For a statement without a template
  /// of its own.
  Statement& print_cell(std::string_view cell, CallSite site = SourceLocation::current()) {
    channel_->put_text(cell, site);
    return *this;
  }
  /// Writes one item, which may be empty, then acts on the separator. A plain item that does
  /// not fit in the rest of a line that is not empty starts a new line first.
  Statement& print_item(std::string_view text, Separator separator,
                        CallSite site = SourceLocation::current()) {
    // Inline: a dumped byte is one template item, so this runs for every byte of a dump.
    OutputChannel& channel = *channel_;
    if (template_)
      template_->put_item(text, channel, site);
    else
      put_plain_item(text, channel, site);
    if (separator != Separator::semicolon) act_on(separator, channel, site);
    return *this;
  }

 private:
  friend class PrintState;
  Statement(OutputChannel& channel, OutputChannel& screen) noexcept
      : channel_(&channel), screen_(screen) {}

  static void put_plain_item(std::string_view text, OutputChannel& channel, const CallSite& site);
  void act_on(Separator separator, OutputChannel& channel, const CallSite& site);

  OutputChannel* channel_;
  OutputChannel& screen_;
  std::optional<FieldTemplate> template_;
};

/// The program's print statements over its two channels, the screen and the printer. The
/// channels keep their columns from statement to statement; nothing else lasts beyond one.
class PrintState {
 public:
  PrintState(OutputChannel& screen, OutputChannel& printer) noexcept
      : screen_(screen), printer_(printer) {}

  /// A statement to `to`; it ends when the returned object goes.
  Statement statement(Destination to = Destination::screen) noexcept {
    return Statement(to == Destination::printer ? printer_ : screen_, screen_);
  }
  /// A plain screen statement of one item.
  void print_item(std::string_view text, Separator separator,
                  CallSite site = SourceLocation::current()) {
    statement().print_item(text, separator, site);
  }

 private:
  OutputChannel& screen_;
  OutputChannel& printer_;
};
