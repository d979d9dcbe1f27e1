#include "TextHelpers.h"

#include <cstddef>

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t CodePointCount(std::string_view text) {
    size_t n = 0;
    for (char c : text) {
        if (!IsContinuationByte(c)) {
            ++n;
        }
    }
    return n;
}

}  // namespace

std::string_view TrimmedView(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlankOrControl(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlankOrControl(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string TrimText(std::string_view text) { return std::string(TrimmedView(text)); }

std::string PadText(std::string_view text, std::string_view fill, int width, bool padRight) {
    std::string trimmed = TrimText(text);
    auto length = static_cast<long long>(CodePointCount(trimmed));
    if (width == 0 || length >= width) {
        return trimmed;
    }
    std::string padding;
    for (long long i = length; i < width; ++i) {
        padding += fill;
    }
    return padRight ? trimmed + padding : padding + trimmed;
}

std::string RightText(std::string_view text, int count) {
    if (count <= 0) {
        return {};
    }
    size_t pos = text.size();
    int taken = 0;
    while (pos > 0 && taken < count) {
        --pos;
        // Step back over a whole code point.
        while (pos > 0 && IsContinuationByte(text[pos])) {
            --pos;
        }
        ++taken;
    }
    return std::string(text.substr(pos));
}

std::string ResolveFileName(std::string_view name, std::string_view directory) {
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
        return std::string(name);
    }
    std::string result(directory);
    if (RightText(directory, 1) != "/") {
        result += '/';
    }
    result += name;
    return result;
}
