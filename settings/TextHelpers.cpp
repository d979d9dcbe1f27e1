#include "TextHelpers.h"

#include <algorithm>
#include <cstddef>

#include "FileSystem.h"

namespace {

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

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }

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
    const auto joined = [&](std::string_view relative) {
        std::string result(directory);
        if (RightText(directory, 1) != "/") {
            result += '/';
        }
        result += relative;
        return result;
    };
    if (name.find('\\') == std::string_view::npos) {
        return !name.empty() && name.front() == '/' ? std::string(name) : joined(name);
    }
    // A name written on Windows. A drive ("D:\\..."), a share ("\\\\server\\...") or a rooted
    // name cannot exist here unless a file really has that name; otherwise the file is looked
    // for beside the settings, where a copied programme keeps its sounds and pictures.
    const bool rooted = name.front() == '\\' || (name.size() >= 2 && name[1] == ':');
    if (rooted) {
        if (files::Exists(std::string(name))) {
            return std::string(name);
        }
        return joined(name.substr(name.find_last_of('\\') + 1));
    }
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return joined(relative);
}
