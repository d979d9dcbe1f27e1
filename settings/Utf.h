#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 and UTF-16 by hand, for a build without ICU. Broken text follows the same rule as ICU's
// converters: each maximal part of a sequence that cannot be completed is one U+FFFD.
namespace utf {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[pos], moving pos past it; kReplacement for a broken sequence, which
// costs only its maximal part (at least one byte).
char32_t NextUtf8(std::string_view text, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t c);
// Code units in the byte order given; half a unit at the end is one U+FFFD.
char32_t NextUtf16(std::string_view bytes, std::size_t& pos, bool bigEndian);
void AppendUtf16(std::string& out, char32_t c, bool bigEndian);

// Characters that draw nothing (soft hyphen, joiners, direction marks, variation selectors...):
// ICU's converters drop them where the target cannot hold them, instead of writing '?'.
bool IsDefaultIgnorable(char32_t c);

}  // namespace utf
