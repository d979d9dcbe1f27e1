#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// One value of a flat JSON object: a string, a number, true/false or null.
struct JsonValue {
    enum class Kind { String, Number, Bool, Null };
    Kind kind = Kind::Null;
    std::string text;      // a string's value
    double number = 0;     // a number's value
    bool integer = false;  // a number without fraction or exponent that fits 64 bits
    int64_t whole = 0;
    bool flag = false;
};

// The flat objects that commands and client messages are: {"type":"ping","t0":123}. Nested
// objects and arrays, duplicate keys, more than kMaxJsonKeys keys, trailing bytes and invalid
// UTF-8 escapes are refused (nullopt); nothing here recurses, so no input can exhaust the stack.
inline constexpr size_t kMaxJsonKeys = 32;
std::optional<std::map<std::string, JsonValue>> ReadFlatJson(std::string_view text);

// A command as the remote, the API and the tests send it.
struct JsonObject {
    std::map<std::string, JsonValue> fields;
    // The string under `key`, or nullopt when absent or not a string.
    std::optional<std::string> String(const std::string& key) const;
    std::optional<int64_t> Integer(const std::string& key) const;
};

// `text` as a JSON string literal, quotes included, with control characters escaped.
std::string JsonQuote(std::string_view text);
