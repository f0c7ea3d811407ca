#include "console/field_template.h"

#include <algorithm>

#include "console/run_failure.h"

void TemplateLayout::parse(std::string_view source) {
  text_.assign(source);
  const std::string_view text = text_;
  fields_.clear();
  std::size_t ordinary = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    if (j < text.size() && text[j] == '\\') {
      fields_.push_back({text.substr(ordinary, i - ordinary), j - i + 1});
      ordinary = j + 1;
      i = j;
    }
  }
  after_ = text.substr(ordinary);
}

namespace {

/// Copies bytes one by one: the pieces of a template item are a few bytes long.
char* copy_bytes(std::string_view bytes, char* to) noexcept {
  for (char c : bytes) *to++ = c;
  return to;
}

}  // namespace

void FieldTemplate::put_item(std::string_view item, OutputChannel& channel, const CallSite& site) {
  const auto& fields = layout_.fields();
  if (fields.empty()) throw RunFailure(Failure::illegal_function_call, site);
  std::string_view before;
  if (!pending_) {
    next_field_ = 0;
    before = fields[0].before;
  }
  const std::size_t width = fields[next_field_].width;
  const std::string_view shown = item.substr(0, std::min(item.size(), width));
  // The ordinary text behind the field goes out at once, up to the next field or the end.
  pending_ = ++next_field_ < fields.size();
  const std::string_view after = pending_ ? fields[next_field_].before : layout_.after();

  // The channel gets the item's bytes in one call when they fit a small buffer.
  constexpr std::size_t k_buffer_size = 128;
  const std::size_t total = before.size() + width + after.size();
  if (total <= k_buffer_size) {
    char buffer[k_buffer_size];
    char* end = copy_bytes(shown, copy_bytes(before, buffer));
    end = std::fill_n(end, width - shown.size(), ' ');
    end = copy_bytes(after, end);
    channel.put_text({buffer, total}, site);
    return;
  }
  channel.put_text(before, site);
  channel.put_text(shown, site);
  for (std::size_t blanks = width - shown.size(); blanks > 0; --blanks) channel.put_char(' ', site);
  channel.put_text(after, site);
}
