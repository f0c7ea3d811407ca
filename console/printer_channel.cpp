#include "console/printer_channel.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {
constexpr std::uint8_t k_backspace = 8;
constexpr std::uint8_t k_line_feed = 10;
constexpr std::uint8_t k_carriage_return = 13;
constexpr std::uint8_t k_first_printable = 32;

bool is_printable(std::uint8_t b) noexcept { return b >= k_first_printable; }

/// Whether a word holds a byte below 32: such a byte borrows from its top bit when 32 is taken
/// from it, which no byte of 32 or more does (a borrow that runs on only ever marks a byte
/// above a true one).
template <class Word>
bool holds_unprintable(Word word) noexcept {
  constexpr Word k_ones = static_cast<Word>(~Word{0}) / 0xFF;
  return ((word - k_ones * k_first_printable) & ~word & (k_ones * 0x80)) != 0;
}

template <class Word>
Word word_at(const std::uint8_t* bytes) noexcept {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

/// Whether every byte is printable. Four to eight, a dumped byte's cell, are looked at as two
/// words of four.
bool all_printable(std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.size() < 4 || bytes.size() > 8) return std::all_of(bytes.begin(), bytes.end(), is_printable);
  return !holds_unprintable(word_at<std::uint32_t>(bytes.data())) &&
         !holds_unprintable(word_at<std::uint32_t>(bytes.data() + bytes.size() - 4));
}

/// How many bytes at the start are printable, looked at eight at a time.
std::size_t printable_prefix(std::span<const std::uint8_t> bytes) noexcept {
  std::size_t count = 0;
  while (count + 8 <= bytes.size() && !holds_unprintable(word_at<std::uint64_t>(bytes.data() + count)))
    count += 8;
  while (count < bytes.size() && is_printable(bytes[count])) ++count;
  return count;
}

Failure failure_for(PrinterFault fault) noexcept {
  switch (fault) {
    case PrinterFault::sharing_violation:
    case PrinterFault::write_protected: return Failure::permission_denied;
    case PrinterFault::unknown_unit: return Failure::device_unavailable;
    case PrinterFault::out_of_paper: return Failure::out_of_paper;
    case PrinterFault::write_fault: return Failure::device_fault;
    case PrinterFault::not_ready: return Failure::device_timeout;
    case PrinterFault::other_fault: return Failure::device_io_error;
    case PrinterFault::unclassified: break;
  }
  return Failure::device_unavailable;
}
}  // namespace

void PrinterChannel::put_char(std::uint8_t c, const CallSite& site) {
  stage_char(c);
  send_staged(site);
}

void PrinterChannel::put_text(std::string_view text, const CallSite& site) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  // Printable bytes that leave the line short of its end meet no rule: they go as they are,
  // into the device's own buffer when it has room for them there. This runs for every dumped
  // byte; the rules have a function of their own.
  if (!bytes.empty() && column_ + bytes.size() < k_width && all_printable(bytes)) {
    column_ = static_cast<std::uint8_t>(column_ + bytes.size());
    last_was_cr_ = false;
    if (!gather(bytes)) send(bytes, site);
    return;
  }
  put_text_by_rules(bytes, site);
}

void PrinterChannel::put_text_by_rules(std::span<const std::uint8_t> bytes, const CallSite& site) {
  while (!bytes.empty()) {
    // The printable bytes up to the line's end go into the device's room with the line end
    // the last of them brings, when nothing staged must go first.
    if (staged_count_ == 0) {
      const std::size_t piece = printable_prefix(bytes.first(std::min<std::size_t>(bytes.size(), k_width - column_)));
      const bool fills_line = column_ + piece == k_width;
      if (piece > 0 && gather(bytes.first(piece), fills_line)) {
        column_ = fills_line ? 0 : static_cast<std::uint8_t>(column_ + piece);
        last_was_cr_ = fills_line;
        bytes = bytes.subspan(piece);
        continue;
      }
    }
    // Otherwise a byte by the rules; it stages at most three: itself and the line end that the
    // 80th printable one brings.
    if (staged_count_ + 3 > k_stage_size) send_staged(site);
    stage_char(bytes.front());
    bytes = bytes.subspan(1);
  }
  send_staged(site);
}

void PrinterChannel::end_line(const CallSite& site) {
  in_line_end_ = true;
  stage_char(k_carriage_return);
  stage_char(k_line_feed);  // dropped: it follows the carriage return
  in_line_end_ = false;
  send_staged(site);
}

std::optional<PrinterChannel::CloseProblem> PrinterChannel::close() {
  if (!device_) return std::nullopt;
  window_ = {};
  CloseOutcome outcome = device_->close();
  device_.reset();
  if (outcome.problem.empty()) return std::nullopt;
  return CloseProblem{std::move(outcome.problem), failure_for(outcome.fault)};
}

void PrinterChannel::close_from_signal_handler() noexcept {
  if (device_) device_->close_from_signal_handler();
}

void PrinterChannel::stage_char(std::uint8_t c) {
  stage_byte(c);
  if (is_printable(c) && column_ >= k_width) stage_byte(k_carriage_return);
}

void PrinterChannel::stage_byte(std::uint8_t b) {
  if (is_printable(b)) {
    ++column_;
  } else if (b == k_carriage_return) {
    column_ = 0;
  } else if (b == k_backspace && column_ > 0) {
    --column_;
  }
  if (!(b == k_line_feed && in_line_end_ && last_was_cr_)) staged_[staged_count_++] = b;
  last_was_cr_ = false;
  if (b == k_carriage_return) {
    last_was_cr_ = true;
    // This line feed is not a byte of the text: it leaves the column and the flag alone.
    staged_[staged_count_++] = k_line_feed;
  }
}

void PrinterChannel::send_staged(const CallSite& site) {
  if (staged_count_ == 0) return;
  const std::size_t count = staged_count_;
  staged_count_ = 0;
  send({staged_.data(), count}, site);
}

void PrinterChannel::send(std::span<const std::uint8_t> bytes, const CallSite& site) {
  if (failure_) fail(*failure_, site);
  if (!device_) {
    OpenOutcome opened = port_.open(before_wait_);
    if (!opened.device) {
      failure_reason_ = std::move(opened.problem);
      fail(Failure::device_unavailable, site);
    }
    device_ = std::move(opened.device);
  }
  window_ = {};
  if (SendOutcome outcome = device_->send(bytes); outcome.failed) {
    failure_reason_ = port_.send_problem(outcome);
    fail(failure_for(outcome.fault), site);
  }
  window_ = device_->gather_window();
}

void PrinterChannel::fail(Failure failure, const CallSite& site) {
  staged_count_ = 0;
  failure_ = failure;
  throw RunFailure(failure, site);
}
