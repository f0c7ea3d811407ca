#include "console/field_template.h"

#include <algorithm>

#include "console/run_failure.h"

namespace {
constexpr std::string_view k_blanks = "                                                                ";
}

FieldTemplate::Field FieldTemplate::find_field(std::size_t from) const noexcept {
  for (std::size_t i = text_.find('\\', from); i != std::string_view::npos;
       i = text_.find('\\', i + 1)) {
    std::size_t j = i + 1;
    while (j < text_.size() && text_[j] == ' ') ++j;
    if (j < text_.size() && text_[j] == '\\') return {i, j - i + 1};
  }
  return {text_.size(), 0};
}

void FieldTemplate::advance_to_field(OutputChannel& channel, const CallSite& site) {
  Field field = find_field(scan_);
  if (field.start > scan_) channel.put_text(text_.substr(scan_, field.start - scan_), site);
  scan_ = field.start + field.width;
  pending_width_ = field.width;
}

void FieldTemplate::put_item(std::string_view item, OutputChannel& channel, const CallSite& site) {
  if (pending_width_ == 0) {
    // Checked before anything is written: a template without a field prints nothing.
    if (find_field(0).width == 0) throw RunFailure(Failure::illegal_function_call, site);
    scan_ = 0;
    advance_to_field(channel, site);
  }
  std::size_t shown = std::min(item.size(), pending_width_);
  channel.put_text(item.substr(0, shown), site);
  for (std::size_t pad = pending_width_ - shown; pad > 0;) {
    std::size_t chunk = std::min(pad, k_blanks.size());
    channel.put_text(k_blanks.substr(0, chunk), site);
    pad -= chunk;
  }
  advance_to_field(channel, site);
}
