#pragma once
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
  void put_item(std::string_view item, OutputChannel& channel, const CallSite& site);

 private:
  const TemplateLayout& layout_;
  std::size_t next_field_ = 0;
};
