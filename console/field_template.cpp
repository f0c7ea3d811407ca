#include "console/field_template.h"

#include <algorithm>

#include "console/run_failure.h"

namespace {

/// Copies bytes one by one: the pieces of a template item are a few bytes long.
char* copy_bytes(std::string_view bytes, char* to) noexcept {
  for (char c : bytes) *to++ = c;
  return to;
}

}  // namespace

void FieldTemplate::put_item(std::string_view item, OutputChannel& channel, const CallSite& site) {
  const auto fields = layout_.fields();
  if (fields.empty()) throw RunFailure(Failure::illegal_function_call, site);
  const TemplateLayout::Field& field = fields[next_field_];
  next_field_ = next_field_ + 1 == fields.size() ? 0 : next_field_ + 1;

  const std::size_t shown = std::min(item.size(), field.width);
  char piece[TemplateLayout::k_max_piece];
  char* end = copy_bytes(item.substr(0, shown), copy_bytes(field.lead, piece));
  end = std::fill_n(end, field.width - shown, ' ');
  end = copy_bytes(field.trail, end);
  channel.put_text({piece, static_cast<std::size_t>(end - piece)}, site);
}
