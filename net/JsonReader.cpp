/*
 * Reads one flat JSON object from the whole text: keys mapped to strings, numbers, booleans or
 * null, with no nested objects or arrays. Any byte out of place, including one after the closing
 * brace, gives nothing. Reader walks the text with one position: Object drives the loop, calling
 * String for keys and Value for values, and Value dispatches to String, Number or a literal word.
 * JsonObject looks up typed fields in the result, and JsonQuote writes text as a string literal
 * that String reads back unchanged.
 */
#include "JsonReader.h"

#include <charconv>
#include <cmath>

namespace {

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    // Keys must be unique and at most kMaxJsonKeys; a duplicate key, or one key too many, fails
    // the whole object rather than keeping one value.
    std::optional<std::map<std::string, JsonValue>> Object() {
        std::map<std::string, JsonValue> out;
        Space();
        if (!Take('{')) return std::nullopt;
        Space();
        // "{}" gives an empty map, while a trailing comma as in {"a":1,} fails because String then
        // meets '}'.
        if (!Take('}')) {
            for (;;) {
                Space();
                std::string key;
                if (!String(key)) return std::nullopt;
                Space();
                if (!Take(':')) return std::nullopt;
                Space();
                JsonValue value;
                if (!Value(value)) return std::nullopt;
                if (out.size() >= kMaxJsonKeys || !out.emplace(std::move(key), value).second)
                    return std::nullopt;
                Space();
                if (Take('}')) break;
                if (!Take(',')) return std::nullopt;
            }
        }
        Space();
        if (pos_ != s_.size()) return std::nullopt;
        return out;
    }

private:
    bool Take(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Advances only on a full match; substr clips at the end, so a cut-off "tru" simply fails.
    bool Word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }
    void Space() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    // null is accepted without touching v, so the value keeps JsonValue's defaults.
    bool Value(JsonValue& v) {
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return String(v.text);
        }
        if (Word("true") || Word("false")) {
            v.kind = JsonValue::Kind::Bool;
            // After Word the position sits past the literal: "true" ends in "ue" and "false" in
            // "se", so the two bytes before it tell them apart.
            v.flag = s_[pos_ - 1] == 'e' && s_[pos_ - 2] == 'u';  // "true", not "false"
            return true;
        }
        if (Word("null")) return true;
        if (c == '-' || (c >= '0' && c <= '9')) return Number(v);
        return false;  // objects and arrays have no place in a flat message
    }
    bool Digits() {
        const size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }
    bool Number(JsonValue& v) {
        const size_t start = pos_;
        Take('-');
        const size_t intStart = pos_;
        if (!Digits()) return false;
        // Leading zeros are refused: "0" and "0.5" pass, "01" fails.
        if (s_[intStart] == '0' && pos_ - intStart > 1) return false;
        bool plain = true;
        if (Take('.')) {
            plain = false;
            if (!Digits()) return false;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            plain = false;
            ++pos_;
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        const std::string_view text = s_.substr(start, pos_ - start);
        v.kind = JsonValue::Kind::Number;
        // from_chars, unlike strtod, ignores the locale the toolkit set.
        const auto [numEnd, numEc] =
            std::from_chars(text.data(), text.data() + text.size(), v.number);
        // A value out of double range, such as 1e400, fails here instead of becoming infinite.
        if (numEc != std::errc() || numEnd != text.data() + text.size() || !std::isfinite(v.number))
            return false;
        // Only a number with no fraction or exponent can be an integer, and only if it fits whole:
        // "3" is an integer, but "3.0" and "1e2" never are. A value too long for whole stays a
        // double only.
        if (plain) {
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v.whole);
            v.integer = ec == std::errc() && end == text.data() + text.size();
        }
        return true;
    }
    bool Hex4(uint32_t& out) {
        // pos_ never passes the size here, so the subtraction cannot wrap.
        if (s_.size() - pos_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    // Encodes a code point as 1 to 4 UTF-8 bytes; for example U+00E9 gives 0xC3 0xA9, and U+1F600
    // gives four bytes starting with 0xF0.
    static void Utf8(uint32_t cp, std::string& out) {
        auto add = [&](uint32_t b) { out.push_back(static_cast<char>(b)); };
        if (cp < 0x80) {
            add(cp);
        } else if (cp < 0x800) {
            add(0xC0 | (cp >> 6));
            add(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            add(0xE0 | (cp >> 12));
            add(0x80 | ((cp >> 6) & 0x3F));
            add(0x80 | (cp & 0x3F));
        } else {
            add(0xF0 | (cp >> 18));
            add(0x80 | ((cp >> 12) & 0x3F));
            add(0x80 | ((cp >> 6) & 0x3F));
            add(0x80 | (cp & 0x3F));
        }
    }
    bool String(std::string& out) {
        if (!Take('"')) return false;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            // Raw bytes below 0x20 must be escaped in JSON, so one inside a string fails.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= s_.size()) return false;
            const char e = s_[pos_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(e);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    Utf8(cp, out);
                    break;
                }
                default:
                    return false;
            }
        }
        // Running out of text before the closing quote fails.
        return false;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

}  // namespace

std::optional<std::map<std::string, JsonValue>> ReadFlatJson(std::string_view text) {
    return Reader(text).Object();
}

// A missing key or a non-string value gives nullopt, so a numeric "command" is never read as text.
std::optional<std::string> JsonObject::String(const std::string& key) const {
    const auto it = fields.find(key);
    if (it == fields.end() || it->second.kind != JsonValue::Kind::String) return std::nullopt;
    return it->second.text;
}

// Only numbers that Number marked as integers pass, so 2.0 or 1e3 give nullopt.
std::optional<int64_t> JsonObject::Integer(const std::string& key) const {
    const auto it = fields.find(key);
    if (it == fields.end() || it->second.kind != JsonValue::Kind::Number || !it->second.integer)
        return std::nullopt;
    return it->second.whole;
}

// Escapes the quote, the backslash and control bytes; all other bytes, non-ASCII ones included,
// pass as they are, and String accepts them back unchanged.
std::string JsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out.push_back(hex[(c >> 4) & 0xF]);
                    out.push_back(hex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}
