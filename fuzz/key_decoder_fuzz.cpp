// Random bytes through the key decoder, with time-outs where the input's last eight bytes say.
// Every key must be well formed, the keys may never outnumber the bytes, fewer bytes than the
// limit may wait, and a time-out must leave the decoder ready for the next key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/keys/key_decoder.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_well_formed(const KeyEvent& key) {
  switch (key.kind) {
    case KeyEvent::Kind::byte:
      // Backspace is always 8, and no modifier but Alt comes with a byte.
      check(key.key == NamedKey::none && key.byte != 0x7F);
      check(!key.modifiers.shift && !key.modifiers.ctrl);
      break;
    case KeyEvent::Kind::literal:
      check(key.key == NamedKey::none && (key.byte < 0x20 || key.byte == 0x7F));
      check(!key.modifiers.any());
      break;
    case KeyEvent::Kind::named:
      check(key.key != NamedKey::none && key.key <= NamedKey::f12 && key.byte == 0);
      break;
    case KeyEvent::Kind::no_byte: check(key == KeyEvent::nothing()); break;
    default: check(false);
  }
}

std::size_t check_keys(const KeyDecoder::Keys& keys) {
  for (const KeyEvent& key : keys) check_well_formed(key);
  return keys.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t time_outs = 0;
  if (size >= sizeof time_outs) {
    size -= sizeof time_outs;
    std::memcpy(&time_outs, data + size, sizeof time_outs);
  }
  KeyDecoder decoder;
  std::size_t keys = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t bytes = i + 1;  // fed so far
    keys += check_keys(decoder.feed(data[i]));
    check(keys <= bytes && decoder.pending_bytes() < KeyDecoder::k_max_pending);
    if ((time_outs >> (i % 64) & 1) != 0) {
      keys += check_keys(decoder.flush());
      check(keys <= bytes && !decoder.partial());
    }
  }
  check_keys(decoder.flush());
  check(!decoder.partial());
  const KeyDecoder::Keys after = decoder.feed('a');
  check(after.size() == 1 && after[0] == KeyEvent::of_byte('a'));
  return 0;
}
