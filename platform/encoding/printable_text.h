#pragma once
#include <string>
#include <string_view>

/// `text` as a message may show it: every byte a terminal would not show as a character of its
/// own is written as \xHH (upper-case digits). Those are the control bytes (00-1F, 7F), bytes
/// outside well-formed UTF-8, the C1 controls (U+0080-U+009F) and the invisible byte-order mark
/// (U+FEFF); every other character stays as it is.
std::string printable_text(std::string_view text);
