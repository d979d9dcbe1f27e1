// Any text as a stored stage time: either a time or the error about it, nothing else.
#include <string_view>

#include "DebateClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        ParseStageTime(text);
    } catch (const StageTimeError&) {
    }
    return 0;
}
