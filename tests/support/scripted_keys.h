#pragma once
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys/key_source.h"
#include "platform/keys/stream_key_source.h"

/// A key source that plays a script of keys, then reports the end of input.
///
/// Script: a plain character is the key of that byte. `<Name>` is a key by name, optionally
/// with `C-`, `A-`, `S-` prefixes: Enter BS Tab Esc Up Down Left Right Home End Ins Del PgUp
/// PgDn BackTab F1..F12 Nothing; `<^X>` is Ctrl+X (a control byte), `<#N>` the byte N,
/// `<L#N>` the literal byte N, `<A-x>` Alt with the character x. Keys inside `[...]` are typed
/// ahead: every one but the first is already waiting when the one before it has been acted on.
/// Outside brackets no key is waiting until it is asked for. It counts the keys asked for and
/// the discards, and runs `before_each_key`, if set, as each key is asked for.
class ScriptedKeys final : public KeySource {
 public:
  explicit ScriptedKeys(std::string_view script = "") { add(script); }

  /// The bytes of a redirected standard input as its reader hands them on (redirected_key());
  /// every byte is waiting until the input ends.
  static ScriptedKeys from_redirected(std::string_view bytes) {
    ScriptedKeys keys;
    bool after_carriage_return = false;
    for (const char c : bytes) {
      const auto byte = static_cast<std::uint8_t>(c);
      if (auto key = redirected_key(byte, std::exchange(after_carriage_return, byte == 13)))
        keys.add(*key, true);
    }
    return keys;
  }

  ScriptedKeys& add(KeyEvent key, bool waiting = false) {
    keys_.push_back({key, waiting});
    return *this;
  }

  ScriptedKeys& add(std::string_view script) {
    bool ahead = false;
    bool first_in_bracket = false;
    while (!script.empty()) {
      char c = script.front();
      script.remove_prefix(1);
      if (c == '[') {
        ahead = true;
        first_in_bracket = true;
        continue;
      }
      if (c == ']') {
        ahead = false;
        continue;
      }
      KeyEvent key = KeyEvent::of_byte(static_cast<std::uint8_t>(c));
      if (c == '<') {
        auto close = script.find('>', 1);
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed <");
        key = named(script.substr(0, close));
        script.remove_prefix(close + 1);
      }
      add(key, ahead && !first_in_bracket);
      first_in_bracket = false;
    }
    return *this;
  }

  std::optional<KeyEvent> next_key() override {
    ++reads;
    if (before_each_key) before_each_key();
    if (next_ == keys_.size()) return std::nullopt;
    return keys_[next_++].key;
  }
  bool key_waiting() override { return next_ < keys_.size() && keys_[next_].waiting; }
  void discard_type_ahead() override {
    ++discards;
    while (key_waiting()) ++next_;
  }

  int reads = 0;
  int discards = 0;
  std::function<void()> before_each_key;

 private:
  struct Scripted {
    KeyEvent key;
    bool waiting;
  };

  static std::uint8_t number(std::string_view digits) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size() || value > 255)
      throw std::invalid_argument("bad byte in key script");
    return static_cast<std::uint8_t>(value);
  }

  static KeyEvent named(std::string_view name) {
    Modifiers m;
    while (name.size() > 2 && name[1] == '-') {
      if (name[0] == 'C')
        m.ctrl = true;
      else if (name[0] == 'A')
        m.alt = true;
      else if (name[0] == 'S')
        m.shift = true;
      else
        break;
      name.remove_prefix(2);
    }
    if (name.size() == 1) return KeyEvent::of_byte(static_cast<std::uint8_t>(name[0]), m);
    if (name.size() == 2 && name[0] == '^')
      return KeyEvent::of_byte(static_cast<std::uint8_t>(name[1] & 0x1F));
    if (name.starts_with("L#")) return KeyEvent::of_literal(number(name.substr(2)));
    if (name.starts_with('#')) return KeyEvent::of_byte(number(name.substr(1)));
    struct Byte {
      std::string_view name;
      std::uint8_t byte;
    };
    for (Byte b : {Byte{"Enter", 13}, Byte{"BS", 8}, Byte{"Tab", 9}, Byte{"Esc", 27}})
      if (name == b.name) return KeyEvent::of_byte(b.byte, m);
    if (name == "Nothing") return KeyEvent::nothing();
    struct Named {
      std::string_view name;
      NamedKey key;
    };
    static constexpr Named k_named[] = {
        {"Up", NamedKey::up},          {"Down", NamedKey::down},        {"Left", NamedKey::left},
        {"Right", NamedKey::right},    {"Home", NamedKey::home},        {"End", NamedKey::end},
        {"Ins", NamedKey::insert},     {"Del", NamedKey::del},          {"PgUp", NamedKey::page_up},
        {"PgDn", NamedKey::page_down}, {"BackTab", NamedKey::back_tab},
    };
    for (const Named& n : k_named)
      if (name == n.name) return KeyEvent::of_key(n.key, m);
    if (name.size() >= 2 && name[0] == 'F') {
      unsigned f = number(name.substr(1));
      if (f >= 1 && f <= 12)
        return KeyEvent::of_key(static_cast<NamedKey>(static_cast<unsigned>(NamedKey::f1) + f - 1),
                                m);
    }
    throw std::invalid_argument("unknown key in script: " + std::string(name));
  }

  std::vector<Scripted> keys_;
  std::size_t next_ = 0;
};
