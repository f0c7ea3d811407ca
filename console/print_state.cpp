#include "console/print_state.h"

#include <algorithm>

namespace {

constexpr int k_zone_width = 14;
constexpr std::string_view k_zone_blanks = "              ";
static_assert(k_zone_blanks.size() == k_zone_width);

/// The advance to the next print zone. A zone that would not have its full width on this line
/// is not started: the line ends instead.
void advance_zone(OutputChannel& channel, const CallSite& site) {
  int column = channel.column();
  int step = k_zone_width - column % k_zone_width;
  if (column + step + k_zone_width > channel.width()) {
    if (column != 0) channel.end_line(site);
  } else {
    channel.put_text(k_zone_blanks.substr(0, static_cast<std::size_t>(step)), site);
  }
}

}  // namespace

void Statement::put_plain_item(std::string_view text, OutputChannel& channel,
                               const CallSite& site) {
  int room = channel.width() - channel.column();
  // No line end before an empty item: on a stream the column may pass the width.
  if (!text.empty() && static_cast<int>(text.size()) > room && channel.column() != 0)
    channel.end_line(site);
  channel.put_text(text, site);
}

void Statement::act_on(Separator separator, OutputChannel& channel, const CallSite& site) {
  switch (separator) {
    case Separator::semicolon: break;
    case Separator::comma: advance_zone(channel, site); break;
    case Separator::line_end:
      channel.end_line(site);
      channel_ = &screen_;
      template_.reset();
      break;
  }
}

void PrintState::print_cells(std::string_view cells, std::size_t cell_size,
                             std::span<const Destination> destinations, CallSite site) {
  const bool whole = std::all_of(destinations.begin(), destinations.end(), [&](Destination to) {
    return channel(to).takes_for_sure(cells.size());
  });
  if (whole) {
    for (Destination to : destinations) channel(to).put_text(cells, site);
    return;
  }
  for (std::size_t at = 0; at < cells.size(); at += cell_size)
    for (Destination to : destinations) channel(to).put_text(cells.substr(at, cell_size), site);
}
