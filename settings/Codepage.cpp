#include "Codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <stdexcept>

namespace codepage {
namespace {

// Every byte sequence that cannot be read becomes U+FFFD; ICU would give U+001A for some.
void ReplaceWithFffd(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                     UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) {
        return;  // reset, close or clone: nothing to replace
    }
    static const UChar kReplacement = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, error);
}

// Every character the target cannot hold becomes the substitute. ICU's own callback skips
// the default-ignorable ones (soft hyphen, zero-width space, byte-order mark) without a trace.
void SubstituteEveryCharacter(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                              UChar32, UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    *error = U_ZERO_ERROR;
    ucnv_cbFromUWriteSub(args, 0, error);
}

class Converter {
public:
    // `substitute`: what stands for a character that the target cannot hold.
    explicit Converter(const char* name, const char* substitute = nullptr) {
        UErrorCode error = U_ZERO_ERROR;
        cnv_ = ucnv_open(name, &error);
        if (U_SUCCESS(error)) {
            ucnv_setToUCallBack(cnv_, ReplaceWithFffd, nullptr, nullptr, nullptr, &error);
        }
        if (U_SUCCESS(error) && substitute != nullptr) {
            ucnv_setSubstChars(cnv_, substitute, 1, &error);
            ucnv_setFromUCallBack(cnv_, SubstituteEveryCharacter, nullptr, nullptr, nullptr,
                                  &error);
        }
        if (U_FAILURE(error)) {
            ucnv_close(cnv_);
            throw std::runtime_error(std::string("No converter for ") + name + ": " +
                                     u_errorName(error));
        }
    }
    ~Converter() { ucnv_close(cnv_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    UConverter* get() const { return cnv_; }

private:
    UConverter* cnv_ = nullptr;
};

// The Windows table: all of GBK, the euro sign at 80, and the user-defined areas in the
// private-use area. glibc's GBK lacks the last two.
UConverter* Cp936() {
    thread_local Converter cnv("windows-936-2000", "?");
    return cnv.get();
}

UConverter* Utf8() {
    thread_local Converter cnv("UTF-8");
    return cnv.get();
}

UConverter* Utf16(bool bigEndian) {
    thread_local Converter little("UTF-16LE");
    thread_local Converter big("UTF-16BE");
    return bigEndian ? big.get() : little.get();
}

// A second UTF-8 converter, so that text can be passed from UTF-8 to UTF-8 and checked.
UConverter* Utf8Target() {
    thread_local Converter cnv("UTF-8");
    return cnv.get();
}

std::string Convert(UConverter* to, UConverter* from, std::string_view text, size_t bound) {
    std::string out(bound, '\0');
    for (;;) {
        UErrorCode error = U_ZERO_ERROR;
        char* target = out.data();
        const char* source = text.data();
        ucnv_convertEx(to, from, &target, out.data() + out.size(), &source,
                       text.data() + text.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                       &error);
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        if (U_FAILURE(error)) {
            throw std::runtime_error(std::string("Text conversion failed: ") + u_errorName(error));
        }
        out.resize(static_cast<size_t>(target - out.data()));
        return out;
    }
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) {
        return std::string(gbk);
    }
    // Each byte gives at most three bytes of UTF-8.
    return Convert(Utf8(), Cp936(), gbk, gbk.size() * 3 + 4);
}

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) {
        return std::string(utf8);
    }
    return Convert(Cp936(), Utf8(), utf8, utf8.size() + 4);
}

std::string Utf16ToUtf8(std::string_view utf16, bool bigEndian) {
    // Each unit gives at most three bytes of UTF-8.
    return Convert(Utf8(), Utf16(bigEndian), utf16, utf16.size() * 2 + 4);
}

std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian) {
    return Convert(Utf16(bigEndian), Utf8(), utf8, utf8.size() * 2 + 4);
}

std::string ValidUtf8(std::string_view text) {
    if (IsAscii(text)) {
        return std::string(text);
    }
    return Convert(Utf8Target(), Utf8(), text, text.size() * 3 + 4);
}

}  // namespace codepage
