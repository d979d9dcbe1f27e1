#include "Codepage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace codepage {
namespace {

// One open converter per direction and thread; GBK is stateless, so a handle is reused
// after a reset.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("No converter from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts text; at each byte the converter refuses, `replacement` is appended and
    // `skip(pos)` bytes of input are passed over.
    template <typename Skip>
    std::string Convert(std::string_view text, std::string_view replacement, Skip skip) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.resize(text.size() * 2 + 8);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        while (inLeft > 0) {
            size_t r = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            if (r != static_cast<size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                size_t used = static_cast<size_t>(outPtr - out.data());
                out.resize(out.size() * 2 + 16);
                outPtr = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            // EILSEQ, or EINVAL for a sequence cut off at the end.
            size_t used = static_cast<size_t>(outPtr - out.data());
            if (outLeft < replacement.size()) {
                out.resize(out.size() * 2 + 16);
                outPtr = out.data() + used;
                outLeft = out.size() - used;
            }
            for (char c : replacement) {
                *outPtr++ = c;
                --outLeft;
            }
            size_t pos = text.size() - inLeft;
            size_t n = skip(text, pos);
            if (n > inLeft) {
                n = inLeft;
            }
            in += n;
            inLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(static_cast<size_t>(outPtr - out.data()));
        return out;
    }

private:
    iconv_t cd_;
};

size_t Utf8SequenceLength(std::string_view text, size_t pos) {
    auto c = static_cast<unsigned char>(text[pos]);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    if (c >= 0xF5) {
        return 1;
    }
    // Never swallow what follows a broken sequence.
    for (size_t i = 1; i < n; ++i) {
        if (pos + i >= text.size() || (static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) {
            return i;
        }
    }
    return n;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) {
        return std::string(gbk);
    }
    thread_local Converter decoder("UTF-8", "GBK");
    return decoder.Convert(gbk, "\xEF\xBF\xBD", [](std::string_view, size_t) { return size_t{1}; });
}

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) {
        return std::string(utf8);
    }
    thread_local Converter encoder("GBK", "UTF-8");
    return encoder.Convert(utf8, "?", Utf8SequenceLength);
}

}  // namespace codepage
