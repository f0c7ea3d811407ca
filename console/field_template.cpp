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

void FieldTemplate::put_item(std::string_view item, OutputChannel& channel, const CallSite& site) {
  const auto& fields = layout_.fields();
  if (fields.empty()) throw RunFailure(Failure::illegal_function_call, site);
  Output out(channel, site);
  if (!pending_) {
    next_field_ = 0;
    out.append(fields[0].before);
  }
  const std::size_t width = fields[next_field_].width;
  const std::size_t shown = std::min(item.size(), width);
  out.append(item.substr(0, shown));
  out.append_blanks(width - shown);
  // The ordinary text behind the field goes out at once, up to the next field or the end.
  pending_ = ++next_field_ < fields.size();
  out.append(pending_ ? fields[next_field_].before : layout_.after());
  out.flush();
}
