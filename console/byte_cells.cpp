#include "console/byte_cells.h"

#include <stdexcept>
#include <string>

#include "console/hex_text.h"
#include "console/output_channel.h"

namespace {

/// Keeps what a template item writes.
class CellCapture final : public OutputChannel {
 public:
  int column() const override { return 0; }
  int width() const override { return 80; }
  void put_char(std::uint8_t c, const CallSite&) override { text += static_cast<char>(c); }
  void put_text(std::string_view bytes, const CallSite&) override { text += bytes; }
  void end_line(const CallSite&) override {}
  std::string text;
};

}  // namespace

ByteCells::ByteCells(const TemplateLayout& layout) {
  if (layout.fields().size() != 1) throw std::invalid_argument("byte cells need a template of one field");
  for (unsigned value = 0; value < cells_.size(); ++value) {
    CellCapture capture;
    FieldTemplate(layout).put_item(hex_text(static_cast<std::int32_t>(value)), capture, CallSite{});
    // A field pads or cuts its item to its width: every cell has the same size.
    if (capture.text.size() > k_max_cell) throw std::invalid_argument("byte cell too long");
    size_ = capture.text.size();
    capture.text.copy(cells_[value].data(), size_);
  }
}
