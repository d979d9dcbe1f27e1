// Any bytes as a message from a view or the remote: the flat JSON reader must refuse or read
// it without crashing, and what it reads must survive being written back and read again.
#include <cstdlib>
#include <string>

#include "JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto fields = ReadFlatJson(text);
    if (!fields) return 0;
    if (fields->size() > kMaxJsonKeys) std::abort();
    const JsonObject obj{*fields};
    obj.String("command");
    obj.Integer("seq");

    // Strings written back with JsonQuote read again the same.
    std::string again = "{";
    for (const auto& [key, value] : *fields) {
        if (value.kind != JsonValue::Kind::String) continue;
        if (again.size() > 1) again += ',';
        again += JsonQuote(key) + ":" + JsonQuote(value.text);
    }
    again += "}";
    const auto reread = ReadFlatJson(again);
    if (!reread) std::abort();
    for (const auto& [key, value] : *reread)
        if (fields->at(key).text != value.text) std::abort();
    return 0;
}
