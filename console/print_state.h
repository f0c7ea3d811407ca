#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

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
    return Statement(channel(to), screen_);
  }
  /// Dump statements in a row: for each cell of `cells` (each `cell_size` bytes, laid out by
  /// ByteCells), a template statement of that one item to each destination in turn. Where no
  /// destination can fail on the way, each takes the whole run at once, which writes the same
  /// bytes; otherwise the cells go one statement at a time, so that a failure stops exactly
  /// where it would.
  void print_cells(std::string_view cells, std::size_t cell_size,
                   std::span<const Destination> destinations,
                   CallSite site = SourceLocation::current());
  /// A plain screen statement of one item.
  void print_item(std::string_view text, Separator separator,
                  CallSite site = SourceLocation::current()) {
    statement().print_item(text, separator, site);
  }

 private:
  OutputChannel& channel(Destination to) noexcept {
    return to == Destination::printer ? printer_ : screen_;
  }

  OutputChannel& screen_;
  OutputChannel& printer_;
};
