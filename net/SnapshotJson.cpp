/*
 * Turns a ClockSnapshot and the hall's style into the version 1 "state" JSON line. Helpers give
 * each look, run phase and arrangement its name on the wire. The text is built by hand in one
 * reserved string, and every free-text field goes through JsonQuote.
 */
#include "SnapshotJson.h"

#include "JsonReader.h"

const char* LookName(ClockLook look) {
    switch (look) {
        case ClockLook::Alarm:
            return "alarm";
        case ClockLook::TimeOut:
            return "timeout";
        case ClockLook::Overtime:
            return "overtime";
        case ClockLook::Normal:
            // Normal, and any value not listed, come out as "normal".
            break;
    }
    return "normal";
}

namespace {

const char* ArrangementName(const ClockSnapshot& s) {
    switch (s.arrangement) {
        case StageArrangement::Neutral:
            return "neutral";
        case StageArrangement::Untimed:
            return "untimed";
        case StageArrangement::Sides:
            break;
    }
    // A Sides arrangement is told apart on the wire by its clock count: "single" or "double".
    return s.singleClock ? "single" : "double";
}

const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

int64_t ServerMs(std::chrono::steady_clock::time_point t) {
    // The steady clock's epoch is not a calendar time. These values mean something only against
    // other ServerMs values, such as serverTime and each clock's anchor.
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

const char* RunPhaseName(RunPhase phase) {
    switch (phase) {
        case RunPhase::Counting:
            return "counting";
        case RunPhase::Paused:
            return "paused";
        case RunPhase::Waiting:
            return "waiting";
        case RunPhase::Stopped:
            return "stopped";
        case RunPhase::Ready:
            // Ready, and any value not listed, come out as "ready".
            break;
    }
    return "ready";
}

std::string SnapshotJson(const ClockSnapshot& s, const HallStyle& style,
                         std::chrono::steady_clock::time_point now) {
    std::string j;
    j.reserve(1024);
    j += R"({"type":"state","v":1,"serverTime":)" + std::to_string(ServerMs(now));
    j += ",\"stage\":" + std::to_string(s.stage);
    j += ",\"stageCount\":" + std::to_string(s.StageCount());
    j += ",\"stageName\":" + JsonQuote(s.stageName);
    j += ",\"nextStage\":" + JsonQuote(s.nextStage);
    j += ",\"stages\":[";
    for (size_t i = 0; i < s.stages.size(); ++i) j += (i ? "," : "") + JsonQuote(s.stages[i]);
    j += "],\"arrangement\":\"";
    j += ArrangementName(s);
    j += "\",\"speaking\":" + std::to_string(s.speaking);
    j += ",\"run\":\"";
    j += RunPhaseName(s.run);
    j += "\",\"paused\":";
    j += Bool(s.paused);
    j += ",\"mute\":";
    j += Bool(s.mute);
    j += ",\"background\":" + JsonQuote(style.background);
    j += ",\"clocks\":[";
    for (size_t i = 0; i < s.clocks.size(); ++i) {
        const ClockFace& c = s.clocks[i];
        if (i) j += ',';
        j += "{\"side\":" + JsonQuote(c.side);
        j += ",\"shown\":";
        j += Bool(c.shown);
        j += ",\"left\":" + std::to_string(c.left);
        j += ",\"anchor\":" + std::to_string(ServerMs(c.anchor));
        j += ",\"counting\":";
        j += Bool(c.counting);
        j += ",\"total\":" + std::to_string(c.total);
        j += ",\"look\":\"";
        j += LookName(c.look);
        j += "\",\"overtime\":" + std::to_string(c.overtime);
        j += ",\"turns\":";
        // Turns go out as a quoted "left/total" string such as "3/5", or as null when turns are
        // off.
        j += c.turnsOn ? JsonQuote(std::to_string(c.turnsLeft) + "/" + std::to_string(c.turnsTotal))
                       : std::string("null");
        // The look's numeric value indexes the four inks, so it must be 0 to 3, in the same order
        // as the inks.
        j += ",\"color\":" + JsonQuote(style.ink[static_cast<size_t>(c.look)]);
        j += ",\"font\":" + JsonQuote(style.font) + "}";
    }
    j += "]}";
    return j;
}
