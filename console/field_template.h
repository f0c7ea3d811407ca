#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string_view>

#include "console/output_channel.h"

/// A layout text broken into its text fields, at compile time for a constant. A text field is a
/// backslash, zero or more blanks and a backslash; its width counts both backslashes. Every
/// other byte, a backslash that opens no field included, is ordinary text written unchanged.
/// The text must outlive the layout.
class TemplateLayout {
 public:
  /// The most fields a layout holds, and the most bytes one field writes with its ordinary text.
  static constexpr std::size_t k_max_fields = 8;
  static constexpr std::size_t k_max_piece = 128;

  /// One text field and the ordinary text written along with its item: before it, the text
  /// that leads up to the first field (empty for the others); after it, the text up to the
  /// next field or the layout's end.
  struct Field {
    std::string_view lead;
    std::size_t width = 0;
    std::string_view trail;
  };

  /// Throws std::length_error for a layout beyond the limits above: a compile error for a
  /// constant.
  constexpr explicit TemplateLayout(std::string_view text) {
    std::size_t ordinary = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\') continue;
      std::size_t j = i + 1;
      while (j < text.size() && text[j] == ' ') ++j;
      if (j == text.size() || text[j] != '\\') continue;
      if (count_ == k_max_fields) throw std::length_error("too many template fields");
      const std::string_view before = text.substr(ordinary, i - ordinary);
      if (count_ == 0)
        fields_[0].lead = before;
      else
        fields_[count_ - 1].trail = before;
      fields_[count_++].width = j - i + 1;
      ordinary = j + 1;
      i = j;
    }
    if (count_ > 0) fields_[count_ - 1].trail = text.substr(ordinary);
    for (const Field& field : fields())
      if (field.lead.size() + field.width + field.trail.size() > k_max_piece)
        throw std::length_error("template piece too long");
  }

  constexpr std::span<const Field> fields() const noexcept { return {fields_.data(), count_}; }

 private:
  std::array<Field, k_max_fields> fields_{};
  std::size_t count_ = 0;
};

/// A statement's items laid out through a template: the field the next item fills.
class FieldTemplate {
 public:
  /// The layout must outlive the statement.
  explicit FieldTemplate(const TemplateLayout& layout) noexcept : layout_(layout) {}

  /// Writes one item through the template, in one call to the channel: the ordinary text up to
  /// the field when it is the first, the item cut or padded with blanks to the field's width,
  /// then the ordinary text up to the following field or the template's end. An item that
  /// comes after the template's end starts it again. Raises "Illegal function call" for a
  /// template without a field, writing nothing.
  void put_item(std::string_view item, OutputChannel& channel, const CallSite& site) {
    const auto fields = layout_.fields();
    if (fields.empty()) [[unlikely]]
      fail_without_field(site);
    const TemplateLayout::Field& field = fields[next_field_];
    next_field_ = next_field_ + 1 == fields.size() ? 0 : next_field_ + 1;

    const std::size_t shown = std::min(item.size(), field.width);
    char piece[TemplateLayout::k_max_piece];
    char* end = copy_bytes(item.substr(0, shown), copy_bytes(field.lead, piece));
    end = std::fill_n(end, field.width - shown, ' ');
    end = copy_bytes(field.trail, end);
    channel.put_text({piece, static_cast<std::size_t>(end - piece)}, site);
  }

 private:
  // The pieces of a template item are a few bytes long: a plain loop beats a library call.
  static char* copy_bytes(std::string_view bytes, char* to) noexcept {
    for (char c : bytes) *to++ = c;
    return to;
  }
  [[noreturn]] static void fail_without_field(const CallSite& site);

  const TemplateLayout& layout_;
  std::size_t next_field_ = 0;
};
