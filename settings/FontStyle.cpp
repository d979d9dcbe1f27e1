#include "FontStyle.h"

namespace {

struct StyleName {
    FontStyleFlag flag;
    std::string_view name;
};

// The order of the written text.
constexpr StyleName kStyleNames[] = {
    {fsBold, "fsBold"},
    {fsItalic, "fsItalic"},
    {fsUnderline, "fsUnderline"},
    {fsStrikeOut, "fsStrikeOut"},
};

}  // namespace

std::string FontStyleToText(FontStyleSet styles) {
    std::string text = "[";
    for (const auto& style : kStyleNames) {
        if (styles & style.flag) {
            if (text.size() > 1) text += ',';
            text += style.name;
        }
    }
    text += ']';
    return text;
}

// Files edited by hand carry any brackets, blanks or order; only the exact names count.
FontStyleSet TextToFontStyle(std::string_view text) {
    FontStyleSet styles = 0;
    for (const auto& style : kStyleNames) {
        if (text.find(style.name) != std::string_view::npos) styles |= style.flag;
    }
    return styles;
}
