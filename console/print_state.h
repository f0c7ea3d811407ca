#pragma once
#include <optional>
#include <string_view>

#include "console/field_template.h"
#include "console/output_channel.h"

/// What follows a printed item.
enum class Separator {
  semicolon,  ///< nothing
  comma,      ///< an advance to the next print zone of 14 columns
  line_end,   ///< a line end, and the statement ends
};

/// Print statements: optional routing to the printer, an optional field template, items each
/// followed by a separator, and end_statement() when the last separator is not a line end.
/// Routing and template last for one statement; then the screen and plain items are back.
class PrintState {
 public:
  PrintState(OutputChannel& screen, OutputChannel& printer) noexcept
      : screen_(screen), printer_(printer), channel_(&screen) {}

  /// The statement that follows goes to the printer.
  void route_to_printer() noexcept { channel_ = &printer_; }
  /// The statement's items go through a template; the layout must outlive the statement.
  void use_template(const TemplateLayout& layout) noexcept { template_.emplace(layout); }
  /// Writes one item, which may be empty, then acts on the separator. A plain item that does
  /// not fit in the rest of a line that is not empty starts a new line first.
  void print_item(std::string_view text, Separator separator,
                  CallSite site = SourceLocation::current()) {
    // Inline: a dumped byte is one template item, so this runs for every byte of a dump.
    OutputChannel& channel = *channel_;
    if (template_)
      template_->put_item(text, channel, site);
    else
      put_plain_item(text, channel, site);
    if (separator != Separator::semicolon) act_on(separator, channel, site);
  }
  /// Ends a statement whose last separator was not a line end; writes nothing. Also drops a
  /// statement that a failure cut short.
  void end_statement() noexcept {
    channel_ = &screen_;
    template_.reset();
  }

 private:
  void put_plain_item(std::string_view text, OutputChannel& channel, const CallSite& site);
  void act_on(Separator separator, OutputChannel& channel, const CallSite& site);
  void advance_zone(OutputChannel& channel, const CallSite& site);

  OutputChannel& screen_;
  OutputChannel& printer_;
  OutputChannel* channel_;
  std::optional<FieldTemplate> template_;
};
