/*
 * Compares clock pictures for the feed and renders a clock's text. A face's SameAs compares every
 * field directly except its time. For a counting clock, the time is compared at the later of the
 * two anchors, so two snapshots of one run taken at different moments still match.
 * ClockSnapshot::SameAs compares the shared fields and then both faces through that method.
 * ClockFaceText turns tenths into the hall's text, with a "+" form once the clock is in overtime.
 */
#include "FeedPort.h"

#include <algorithm>
#include <climits>

#include "DebateClock.h"

bool ClockFace::SameAs(const ClockFace& o) const {
    if (shown != o.shown || side != o.side || counting != o.counting || total != o.total ||
        look != o.look || turnsOn != o.turnsOn || turnsLeft != o.turnsLeft ||
        turnsTotal != o.turnsTotal)
        return false;
    // Overtime is a count that the anchor tells as well as `left` does.
    if (!counting) return left == o.left && overtime == o.overtime;
    // Example: left 300 anchored at t, against left 290 anchored one second later; at the later
    // anchor both give 290, so the pictures match.
    const Time later = o.anchor > anchor ? o.anchor : anchor;
    // While counting, the overtime tenths drift with the anchor, so only whether overtime has
    // begun is compared.
    return LeftAt(later) == o.LeftAt(later) && (overtime > 0) == (o.overtime > 0);
}

bool ClockSnapshot::SameAs(const ClockSnapshot& o) const {
    return stage == o.stage && stages == o.stages && stageName == o.stageName &&
           nextStage == o.nextStage && arrangement == o.arrangement &&
           singleClock == o.singleClock && speaking == o.speaking && run == o.run &&
           paused == o.paused && mute == o.mute && sideNames == o.sideNames &&
           addZero == o.addZero && clocks[0].SameAs(o.clocks[0]) && clocks[1].SameAs(o.clocks[1]);
}

std::string ClockFaceText(const ClockFace& face, int64_t left, bool addZero) {
    // A negative count is overtime: -75 tenths gives over 75, seconds 7, and the text "+0:07.5".
    if (left < 0) {
        const int64_t over = -left;
        const int64_t seconds = over / 10;
        const std::string ss = std::to_string(seconds % 60);
        return "+" + std::to_string(seconds / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss + "." +
               std::to_string(over % 10);
    }
    const int64_t seconds = left / 10;
    // Minutes are clamped to the int32 range before narrowing. Example: left 1805 gives seconds
    // 180, minutes 3, seconds digit 0, tenth 5.
    const auto minutes = static_cast<int32_t>(std::min<int64_t>(seconds / 60, INT32_MAX));
    // total is in tenths, so dividing by 600 gives the stage's whole starting minutes; e.g. 1800
    // tenths gives 3.
    const auto startMinutes = static_cast<int32_t>(std::min<int64_t>(face.total / 600, INT32_MAX));
    return ClockText(minutes, static_cast<int32_t>(seconds % 60), startMinutes, addZero) + "." +
           std::to_string(left % 10);
}
