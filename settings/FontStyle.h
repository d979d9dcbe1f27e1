#pragma once

#include <string>
#include <string_view>

// The four font styles as a bit set; plain values so that the clock core can hold them.
enum FontStyleFlag : unsigned {
    fsBold = 1u << 0,
    fsItalic = 1u << 1,
    fsUnderline = 1u << 2,
    fsStrikeOut = 1u << 3,
};
using FontStyleSet = unsigned;

std::string FontStyleToText(FontStyleSet styles);
FontStyleSet TextToFontStyle(std::string_view text);
