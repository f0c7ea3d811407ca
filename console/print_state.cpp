#include "console/print_state.h"

namespace {
constexpr int k_zone_width = 14;
constexpr std::string_view k_zone_blanks = "              ";
static_assert(k_zone_blanks.size() == k_zone_width);
}  // namespace

void PrintState::print_item(std::string_view text, Separator separator, CallSite site) {
  OutputChannel& channel = *channel_;
  if (template_) {
    template_->put_item(text, channel, site);
  } else {
    int room = channel.width() - channel.column();
    // No line end before an empty item: on a stream the column may pass the width.
    if (!text.empty() && static_cast<int>(text.size()) > room && channel.column() != 0)
      channel.end_line(site);
    channel.put_text(text, site);
  }
  switch (separator) {
    case Separator::semicolon: break;
    case Separator::comma: advance_zone(channel, site); break;
    case Separator::line_end:
      channel.end_line(site);
      end_statement();
      break;
  }
}

void PrintState::advance_zone(OutputChannel& channel, const CallSite& site) {
  int column = channel.column();
  int step = k_zone_width - column % k_zone_width;
  // A zone that would not have its full width on this line is not started.
  if (column + step + k_zone_width > channel.width()) {
    if (column != 0) channel.end_line(site);
  } else {
    channel.put_text(k_zone_blanks.substr(0, static_cast<std::size_t>(step)), site);
  }
}

namespace {

// Templates are a few bytes long: a plain comparison beats a library call.
bool same_text(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

const TemplateLayout& PrintState::layout_of(std::string_view text) {
  // The template of the last statement is the likeliest: a dump comes after a dump.
  if (same_text(layouts_[last_layout_].text(), text)) return layouts_[last_layout_];
  for (std::size_t i = 0; i < layouts_.size(); ++i)
    if (same_text(layouts_[i].text(), text)) {
      last_layout_ = i;
      return layouts_[i];
    }
  last_layout_ = next_layout_;
  next_layout_ = (next_layout_ + 1) % layouts_.size();
  layouts_[last_layout_].parse(text);
  return layouts_[last_layout_];
}
