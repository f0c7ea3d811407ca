/*
 * Feeds terminal input to a KeyDecoder byte by byte and compares the key events that come out. The
 * decoder holds bytes while they may still begin a longer sequence; feed() returns the keys
 * settled so far, and flush() stands for the time-out that settles the rest. Most cases go through
 * decode(), which does both on a fresh decoder, so no state passes from one case to the next. The
 * tests of waiting and of reset() drive a decoder directly, because they look at partial() between
 * steps.
 */
#include "platform/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding/cp437.h"
#include "platform/keys/key_sequence_table.h"
#include "support/key_event_printer.h"

namespace {

using Keys = std::vector<KeyEvent>;

constexpr Modifiers k_shift{.shift = true};
constexpr Modifiers k_alt{.alt = true};
constexpr Modifiers k_ctrl{.ctrl = true};

KeyEvent named(NamedKey key, Modifiers modifiers = {}) { return KeyEvent::of_key(key, modifiers); }
KeyEvent byte_key(int byte, Modifiers modifiers = {}) {
  return KeyEvent::of_byte(static_cast<std::uint8_t>(byte), modifiers);
}
// A literal is a character typed for its glyph, kept distinct from the control key with the same
// code: literal(0x1b) is the typed left arrow, byte_key(27) is Esc.
KeyEvent literal(int byte) { return KeyEvent::of_literal(static_cast<std::uint8_t>(byte)); }
const KeyEvent nothing = KeyEvent::nothing();

// Appends to `keys` and does not flush, so a sequence can be split over several calls on one
// decoder.
void feed(KeyDecoder& decoder, std::string_view bytes, Keys& keys) {
  for (char c : bytes)
    for (KeyEvent key : decoder.feed(static_cast<std::uint8_t>(c))) keys.push_back(key);
}

// The keys of `bytes` followed by the time-out.
Keys decode(std::string_view bytes) {
  KeyDecoder decoder;
  Keys keys;
  feed(decoder, bytes, keys);
  // Without this a lone ESC, or a sequence cut short, would stay held in the decoder and give no
  // key.
  for (KeyEvent key : decoder.flush()) keys.push_back(key);
  return keys;
}

// Spells ESC out for failure messages, since a raw one would make the terminal act on the sequence
// instead of showing it.
std::string shown(std::string_view bytes) {
  std::string text;
  for (char c : bytes) text += c == '\033' ? std::string("ESC ") : std::string(1, c);
  return text;
}

class FamilyTable : public ::testing::TestWithParam<TerminalFamily> {};

// Runs over the sequences of one terminal family's table. Up to its last byte a sequence must give
// no key and leave the decoder partial; the last byte must give the key without a flush. This also
// proves that no sequence is taken early for a shorter one that begins it.
TEST_P(FamilyTable, EverySequenceGivesItsKeyAtOnceAndWaitsWhileCut) {
  for (const KeySequenceRow& row : GetParam().rows) {
    for (const KeySequence& sequence : RowSequences(row)) {
      const std::string_view bytes = sequence.view();
      SCOPED_TRACE(shown(bytes));
      const KeyEvent expected = named(sequence.key, sequence.modifiers);
      KeyDecoder decoder;
      Keys keys;
      feed(decoder, bytes.substr(0, bytes.size() - 1), keys);
      EXPECT_EQ(Keys{}, keys);
      EXPECT_TRUE(decoder.partial());
      feed(decoder, bytes.substr(bytes.size() - 1), keys);
      EXPECT_EQ(Keys{expected}, keys);
      EXPECT_FALSE(decoder.partial());

      // One more ESC in front adds Alt to whatever modifiers the sequence already carries: ESC ESC
      // [ A is Alt+Up, and a sequence that has Alt keeps it.
      Modifiers with_alt = sequence.modifiers;
      with_alt.alt = true;
      std::string after_esc = "\033";
      after_esc += bytes;
      EXPECT_EQ(Keys{named(sequence.key, with_alt)}, decode(after_esc));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, FamilyTable, ::testing::ValuesIn(k_terminal_families),
                         [](const auto& family) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, so other characters of the family's name are
                           // dropped. What remains must still differ between families.
                           for (char c : family.param.name)
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

struct Case {
  std::string_view bytes;
  Keys keys;
};

// The trace names the failing input, since the comparison itself prints only the keys.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.bytes));
    EXPECT_EQ(c.keys, decode(c.bytes));
  }
}

// In sequences such as ESC [ 1 ; 5 D the second number is one more than a sum of shift 1, alt 2
// and ctrl 4. So 5 is 4 + 1, Ctrl, and 2 is Shift. DEL and 8 both come out as Backspace, byte 8.
TEST(KeyDecoder, ReadsWhatTmuxSendKeysPutsInThePane) {
  expect_cases({
      {"\033[1~", {named(NamedKey::home)}},
      {"\033[4~", {named(NamedKey::end)}},
      {"\033[2~", {named(NamedKey::insert)}},
      {"\033[3~", {named(NamedKey::del)}},
      {"\033[5~", {named(NamedKey::page_up)}},
      {"\033[6~", {named(NamedKey::page_down)}},
      {"\033[Z", {named(NamedKey::back_tab)}},
      {"\033[1;5D", {named(NamedKey::left, k_ctrl)}},
      {"\033[1;5C", {named(NamedKey::right, k_ctrl)}},
      {"\033[1;5H", {named(NamedKey::home, k_ctrl)}},
      {"\033[1;5F", {named(NamedKey::end, k_ctrl)}},
      {"\033[6;5~", {named(NamedKey::page_down, k_ctrl)}},
      {"\033OP", {named(NamedKey::f1)}},
      {"\033[15~", {named(NamedKey::f5)}},
      {"\033[24~", {named(NamedKey::f12)}},
      {"\033[1;2P", {named(NamedKey::f1, k_shift)}},
      {"\033[15;5~", {named(NamedKey::f5, k_ctrl)}},
      {"\033[1;3P", {named(NamedKey::f1, k_alt)}},
      {"\033a", {byte_key('a', k_alt)}},
      {"\x7f", {byte_key(8)}},
      {"\x08", {byte_key(8)}},
      {"\033", {byte_key(27)}},
      {"\r", {byte_key(13)}},
      {"\x03", {byte_key(3)}},
      {"\t", {byte_key(9)}},
  });
}

// Terminals disagree on the same key: Home arrives here as ESC O H, ESC [ H and ESC [ 7 ~, and all
// must give one event. In the rxvt-unicode rows the final byte carries the modifier instead of a
// number: ^ for Ctrl, $ for Shift, @ for both.
TEST(KeyDecoder, ReadsTheOtherTerminalsKeys) {
  expect_cases({
      // xterm in cursor-key mode, and its modifier parameter.
      {"\033OA", {named(NamedKey::up)}},
      {"\033OH", {named(NamedKey::home)}},
      {"\033[H", {named(NamedKey::home)}},
      {"\033[1;8A", {named(NamedKey::up, {.shift = true, .alt = true, .ctrl = true})}},
      {"\033[3;6~", {named(NamedKey::del, {.shift = true, .ctrl = true})}},
      {"\033[1;4S", {named(NamedKey::f4, {.shift = true, .alt = true})}},
      {"\033[1;7B", {named(NamedKey::down, {.alt = true, .ctrl = true})}},
      // rxvt-unicode
      {"\033[7~", {named(NamedKey::home)}},
      {"\033[8~", {named(NamedKey::end)}},
      {"\033[7^", {named(NamedKey::home, k_ctrl)}},
      {"\033[8^", {named(NamedKey::end, k_ctrl)}},
      {"\033[6^", {named(NamedKey::page_down, k_ctrl)}},
      {"\033Od", {named(NamedKey::left, k_ctrl)}},
      {"\033Oc", {named(NamedKey::right, k_ctrl)}},
      {"\033[a", {named(NamedKey::up, k_shift)}},
      {"\033[11~", {named(NamedKey::f1)}},
      {"\033[14~", {named(NamedKey::f4)}},
      {"\033[11^", {named(NamedKey::f1, k_ctrl)}},
      {"\033[25~", {named(NamedKey::f3, k_shift)}},
      {"\033[23$", {named(NamedKey::f11, k_shift)}},
      {"\033[2@", {named(NamedKey::insert, {.shift = true, .ctrl = true})}},
      {"\033\033[A", {named(NamedKey::up, k_alt)}},
      // Linux console
      {"\033[[A", {named(NamedKey::f1)}},
      {"\033[[E", {named(NamedKey::f5)}},
      {"\033\t", {named(NamedKey::back_tab)}},
  });
}

// An ESC and one more byte, then the time-out, is Alt with that byte, even for [ and O, which
// could have begun a sequence. Once parameters have followed, as in ESC [ 1 ; 5, the cut sequence
// gives a single `nothing`. The byte that cuts it is not lost but read afresh: ESC [ 1 ; 5 CR
// gives `nothing`, then Enter. Three ESCs pair from the left, as Alt+Esc and then Esc.
TEST(KeyDecoder, TellsEscFromAltAndCutSequences) {
  expect_cases({
      {"\033x", {byte_key('x', k_alt)}},
      {"\0339", {byte_key('9', k_alt)}},
      {"\033\x7f", {byte_key(8, k_alt)}},
      {"\033\r", {byte_key(13, k_alt)}},
      {"\033[", {byte_key('[', k_alt)}},
      {"\033O", {byte_key('O', k_alt)}},
      {"\033\033", {byte_key(27, k_alt)}},
      {"\033\033x", {byte_key(27, k_alt), byte_key('x')}},
      {"\033\033\033", {byte_key(27, k_alt), byte_key(27)}},
      {"\033\033\033x", {byte_key(27, k_alt), byte_key('x', k_alt)}},
      {"\033[\x03", {byte_key('[', k_alt), byte_key(3)}},
      {"\033O\033[B", {byte_key('O', k_alt), named(NamedKey::down)}},
      {"\033[1;5", {nothing}},
      {"\033[1;5\033[A", {nothing, named(NamedKey::up)}},
      {"\033[1;5\r", {nothing, byte_key(13)}},
      {"\033\xc3\xa9", {byte_key(0x82, k_alt)}},
      {"\033\xe2\x98\xba", {literal(1)}},
      {"\033\xe2\x98", {nothing}},
  });
}

// A complete but unknown sequence gives exactly one `nothing`, so its tail never leaks out as
// typed characters. The x or q after some of them shows where the sequence ends: in ESC [ [ Z q
// the Z belongs to it and the q is a key.
TEST(KeyDecoder, SwallowsUnknownSequencesWhole) {
  expect_cases({
      {"\033[99~", {nothing}},
      {"\033[200~x", {nothing, byte_key('x')}},
      {"\033[I", {nothing}},
      {"\033[9$x", {nothing, byte_key('x')}},
      {"\033[1;9A", {nothing}},
      {"\033Ox", {nothing}},
      {"\033[[Zq", {nothing, byte_key('q')}},
      {"\033\033[99~", {nothing}},
  });
}

TEST(KeyDecoder, SkipsAControlSequenceTooLongToHold) {
  std::string bytes = "\033[";
  // Eighty parameter bytes, more than the decoder holds; it must go on skipping up to the final A
  // and still give one `nothing`, not one per byte.
  for (int i = 0; i < 40; ++i) bytes += "1;";
  bytes += "Ax";
  EXPECT_EQ((Keys{nothing, byte_key('x')}), decode(bytes));
  // A byte that cannot be in a control sequence also ends the skip, and is read.
  bytes = "\033[" + std::string(40, '1') + "\ry";
  EXPECT_EQ((Keys{nothing, byte_key(13), byte_key('y')}), decode(bytes));
}

// Characters whose code lies below 0x20, or is 0x7f, come as literals so that they cannot act as
// control keys; the others come as plain bytes. A character the code page lacks gives `nothing`
// once, however many bytes it took.
TEST(KeyDecoder, MapsTypedCharactersToCodePage437) {
  expect_cases({
      {"\xc3\xa9", {byte_key(0x82)}},         // é
      {"\xe2\x98\xba", {literal(1)}},         // ☺
      {"\xe2\x8c\x82", {literal(0x7f)}},      // ⌂
      {"\xe2\x86\x90", {literal(0x1b)}},      // ←, typed, never Esc
      {"\xe2\x82\xac", {nothing}},            // €
      {"\xc2\xb7", {byte_key(0xfa)}},         // ·
      {"\xe2\x96\xa0", {byte_key(0xfe)}},     // ■
      {"\xf0\x9f\x98\x80", {nothing}},        // 😀
  });
}

// A byte that cannot continue the sequence ends the bad part and is looked at again. E2 98 could
// still have become a character, so cut short it counts once; in E0 80 AF the 80 is already
// impossible after E0, so each byte counts by itself. The first literal is split because A would
// otherwise be read as a digit of the \x escape.
TEST(KeyDecoder, GivesNothingForEachBadPartOfMalformedUtf8) {
  expect_cases({
      {"\xc3" "A", {nothing, byte_key('A')}},
      {"\x80", {nothing}},
      {"\xff", {nothing}},
      {"\xc0\xaf", {nothing, nothing}},              // overlong '/'
      {"\xe0\x80\xaf", {nothing, nothing, nothing}},  // overlong '/'
      {"\xed\xa0\x80", {nothing, nothing, nothing}},  // a surrogate
      {"\xf4\x90\x80\x80", {nothing, nothing, nothing, nothing}},  // past U+10FFFF
      {"\xe2\x98", {nothing}},                                     // cut by the time-out
      {"\xe2\x98\033x", {nothing, byte_key('x', k_alt)}},
      {"\xe2\xe2\x98\xba", {nothing, literal(1)}},
  });
}

// The round trip through the glyph table: each byte's UTF-8 glyph, typed, must lead back to that
// byte.
TEST(KeyDecoder, EveryGlyphTypedGivesItsByte) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const Cp437Glyph glyph(static_cast<std::uint8_t>(byte));
    // The byte 0 shows as a blank, so typing that blank gives the blank.
    const KeyEvent expected = byte == 0                     ? byte_key(' ')
                              : byte < 0x20 || byte == 0x7f ? literal(byte)
                                                            : byte_key(byte);
    EXPECT_EQ(Keys{expected}, decode(glyph.view()));
  }
}

TEST(KeyDecoder, ControlBytesGiveThemselvesAndBackspaceIs8) {
  for (int byte = 0; byte < 0x80; ++byte) {
    // ESC alone waits for more bytes, and other tests cover it.
    if (byte == 0x1b) continue;
    SCOPED_TRACE(byte);
    const std::string bytes(1, static_cast<char>(byte));
    EXPECT_EQ(Keys{byte_key(byte == 0x7f ? 8 : byte)}, decode(bytes));
  }
}

TEST(KeyDecoder, WaitsUntilTheSequenceEndsOrTheTimeOut) {
  KeyDecoder decoder;
  Keys keys;
  feed(decoder, "\033[1;5", keys);
  EXPECT_TRUE(decoder.partial());
  EXPECT_EQ(Keys{}, keys);
  feed(decoder, "D", keys);
  EXPECT_EQ(Keys{named(NamedKey::left, k_ctrl)}, keys);
  EXPECT_FALSE(decoder.partial());
  // A finished sequence leaves nothing behind, so a time-out after it must not produce a further
  // key.
  EXPECT_TRUE(decoder.flush().empty());

  feed(decoder, "\033", keys);
  EXPECT_TRUE(decoder.partial());
  // The decoder returns its own Keys type, so the events are copied into this file's vector to be
  // compared.
  const KeyDecoder::Keys at_time_out = decoder.flush();
  EXPECT_EQ(Keys{byte_key(27)}, Keys(at_time_out.begin(), at_time_out.end()));
  EXPECT_FALSE(decoder.partial());
}

// Had the held ESC [ survived the reset, the A would complete it and give Up instead of a plain A.
TEST(KeyDecoder, ResetForgetsTheBytesHeld) {
  KeyDecoder decoder;
  Keys keys;
  feed(decoder, "\033[", keys);
  decoder.reset();
  EXPECT_FALSE(decoder.partial());
  feed(decoder, "A", keys);
  EXPECT_EQ(Keys{byte_key('A')}, keys);
}

}  // namespace
