#include <string>

#include "DebateClock.h"
#include "TextHelpers.h"

namespace {

// The platform's integer conversion: leading blanks, an optional sign, decimal digits, nothing
// after them, 32-bit range.
bool ParseDecimal(std::string_view text, int32_t& out) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > int64_t{INT32_MAX} + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    out = static_cast<int32_t>(value);
    return true;
}

int32_t ParseStagePart(std::string_view text) {
    int32_t value = 0;
    if (!ParseDecimal(text, value)) {
        throw StageTimeError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

// Byte length of the first `count` UTF-8 characters of text (whole characters only).
size_t Utf8Prefix(std::string_view text, int count) {
    size_t i = 0;
    for (int n = 0; n < count && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

}  // namespace

StageTime ParseStageTime(std::string_view text) {
    const std::string trimmed = TrimText(text);
    if (trimmed.empty() || trimmed == ":") return {};
    const std::string_view t = trimmed;
    // Without a colon the minutes part is empty and fails like any other bad part.
    const size_t colon = t.find(':');
    const std::string_view minutesText = colon == std::string_view::npos ? "" : t.substr(0, colon);
    std::string_view secondsText = colon == std::string_view::npos ? t : t.substr(colon + 1);
    secondsText = secondsText.substr(0, Utf8Prefix(secondsText, 2));

    StageTime time;
    time.Minutes = ParseStagePart(minutesText);
    time.Seconds = ParseStagePart(secondsText);
    return time;
}

std::string ClockText(int32_t minutes, int32_t seconds, int32_t startMinutes, bool addZero) {
    const std::string secondsPart = PadText(std::to_string(seconds), "0", 2, false);
    std::string minutesPart;
    if (startMinutes > 9) {
        minutesPart = PadText(std::to_string(minutes), " ", 2, false);
    } else {
        minutesPart = std::to_string(minutes);
        if (addZero) minutesPart = "0" + minutesPart;
    }
    return minutesPart + ":" + secondsPart;
}

bool CountDownTenth(ClockTime& clock) {
    if (clock.Minutes == 0 && clock.Seconds == 0 && clock.Tenths == 1) return true;
    // A clock at the lowest minute it can hold has nowhere further to count.
    if (clock.Minutes == INT32_MIN && clock.Seconds <= 0 && clock.Tenths <= 0) return true;
    if (--clock.Tenths == -1) {
        clock.Tenths = 9;
        if (clock.Seconds == INT32_MIN) clock.Seconds = 0;
        if (--clock.Seconds == -1) {
            clock.Seconds = 59;
            --clock.Minutes;
        }
    }
    return false;
}
