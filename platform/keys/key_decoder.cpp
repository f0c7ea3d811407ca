#include "platform/keys/key_decoder.h"

#include <algorithm>
#include <span>

#include "platform/encoding/cp437.h"
#include "platform/encoding/utf8.h"
#include "platform/keys/key_sequence_table.h"

namespace {

constexpr std::uint8_t k_esc = 0x1B;

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t count_sequences() {
  std::size_t count = 0;
  for (const TerminalFamily& family : k_terminal_families)
    for (const KeySequenceRow& row : family.rows)
      for ([[maybe_unused]] const KeySequence& sequence : RowSequences(row)) ++count;
  return count;
}

// Every family's sequences in one list. Shared sequences mean the same key, so the first match
// is the match.
constexpr auto k_sequences = [] {
  std::array<KeySequence, count_sequences()> all{};
  std::size_t next = 0;
  for (const TerminalFamily& family : k_terminal_families)
    for (const KeySequenceRow& row : family.rows)
      for (const KeySequence& sequence : RowSequences(row)) all[next++] = sequence;
  return all;
}();

// What the bytes held so far make. Every byte but the last was found partial before, so only
// the last can complete or break them.
struct Step {
  enum class Kind : std::uint8_t {
    partial,   // wait for more
    complete,  // the bytes make `key`
    broken,    // the last byte cannot continue the others
  };
  Kind kind;
  KeyEvent key{};  // a key that gives nothing
};

constexpr Step k_partial{Step::Kind::partial};
constexpr Step k_broken{Step::Kind::broken};
Step complete(KeyEvent key) { return {Step::Kind::complete, key}; }

KeyEvent with_alt(KeyEvent key) {
  // Only byte keys and named keys carry modifiers: a literal is typed whatever held it.
  if (key.kind == KeyEvent::Kind::byte || key.kind == KeyEvent::Kind::named)
    key.modifiers.alt = true;
  return key;
}

enum class TableMatch : std::uint8_t { none, prefix, exact };

TableMatch look_up(Bytes bytes, const KeySequence*& found) {
  TableMatch match = TableMatch::none;
  for (const KeySequence& sequence : k_sequences) {
    const std::string_view view = sequence.view();
    if (view.size() < bytes.size() ||
        !std::equal(bytes.begin(), bytes.end(), view.begin(),
                    [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); }))
      continue;
    if (view.size() == bytes.size()) {
      found = &sequence;
      return TableMatch::exact;
    }
    match = TableMatch::prefix;
  }
  return match;
}

KeyEvent ascii_key(std::uint8_t byte) {
  // Terminals send Backspace as either DEL or BS.
  return KeyEvent::of_byte(byte == 0x7F ? 8 : byte);
}

KeyEvent code_point_key(char32_t code_point) {
  const std::optional<std::uint8_t> byte = cp437_byte(code_point);
  if (!byte) return KeyEvent::nothing();
  // The glyphs of the control bytes are typed; they must never act as those bytes' keys.
  if (*byte < 0x20 || *byte == 0x7F) return KeyEvent::of_literal(*byte);
  return KeyEvent::of_byte(*byte);
}

Step classify_character(Bytes bytes) {
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return complete(ascii_key(lead));
  const std::size_t length = utf8_length(lead);
  if (length == 0) return complete(KeyEvent::nothing());
  if (bytes.size() > 1 && !utf8_continues(lead, bytes.size() - 1, bytes.back())) return k_broken;
  if (bytes.size() < length) return k_partial;
  char32_t code_point = lead & (0x7F >> length);
  for (std::uint8_t byte : bytes.subspan(1)) code_point = code_point << 6 | (byte & 0x3F);
  return complete(code_point_key(code_point));
}

bool inside_control_sequence(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool ends_control_sequence(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

Step classify_control_sequence(Bytes bytes) {
  if (bytes.size() == 2) return k_partial;
  const std::uint8_t last = bytes.back();
  if (ends_control_sequence(last)) return complete(KeyEvent::nothing());
  // rxvt ends a Shift key with '$', which ECMA-48 makes an intermediate byte.
  const std::uint8_t before = bytes[bytes.size() - 2];
  if (last == '$' && before >= '0' && before <= '9') return complete(KeyEvent::nothing());
  if (inside_control_sequence(last)) return k_partial;
  return k_broken;
}

// `bytes` starts with Esc. After Esc as the Alt prefix, a second Esc may only start a sequence.
Step classify_escape(Bytes bytes, bool alt_prefix_allowed) {
  if (bytes.size() == 1) return k_partial;
  const KeySequence* sequence = nullptr;
  switch (look_up(bytes, sequence)) {
    case TableMatch::exact: return complete(KeyEvent::of_key(sequence->key, sequence->modifiers));
    case TableMatch::prefix: return k_partial;
    case TableMatch::none: break;
  }
  const std::uint8_t second = bytes[1];
  if (second == '[' || second == 'O') return classify_control_sequence(bytes);
  if (!alt_prefix_allowed) return k_broken;
  Step step = second == k_esc ? classify_escape(bytes.subspan(1), false)
                              : classify_character(bytes.subspan(1));
  step.key = with_alt(step.key);
  return step;
}

Step classify(Bytes bytes) {
  return bytes[0] == k_esc ? classify_escape(bytes, true) : classify_character(bytes);
}

// The key that partial bytes make when nothing more comes.
KeyEvent resolve(Bytes bytes) {
  if (bytes[0] != k_esc) return KeyEvent::nothing();  // a cut character
  if (bytes.size() == 1) return KeyEvent::of_byte(k_esc);
  if (bytes[1] == k_esc) return with_alt(resolve(bytes.subspan(1)));
  if (bytes.size() == 2 && (bytes[1] == '[' || bytes[1] == 'O'))
    return KeyEvent::of_byte(bytes[1], Modifiers{.alt = true});
  return KeyEvent::nothing();  // a cut sequence, or a cut character after Esc
}

}  // namespace

KeyDecoder::Keys KeyDecoder::feed(std::uint8_t byte) noexcept {
  Keys keys;
  if (skipping_) {
    if (inside_control_sequence(byte)) return keys;
    skipping_ = false;
    if (ends_control_sequence(byte)) return keys;
  }
  pending_[size_++] = byte;
  Step step = classify({pending_.data(), size_});
  if (step.kind == Step::Kind::broken) {
    keys.push(resolve({pending_.data(), size_ - 1}));
    pending_[0] = byte;
    size_ = 1;
    step = classify({pending_.data(), size_});  // one byte alone is never broken
  }
  if (step.kind == Step::Kind::complete) {
    keys.push(step.key);
    size_ = 0;
  } else if (size_ == pending_.size()) {
    // Only a control sequence grows this long: no key is, so skip the rest of it.
    keys.push(KeyEvent::nothing());
    size_ = 0;
    skipping_ = true;
  }
  return keys;
}

KeyDecoder::Keys KeyDecoder::flush() noexcept {
  Keys keys;
  if (size_ > 0) keys.push(resolve({pending_.data(), size_}));
  reset();
  return keys;
}

void KeyDecoder::reset() noexcept {
  size_ = 0;
  skipping_ = false;
}
