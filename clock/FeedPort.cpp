#include "FeedPort.h"

bool ClockFace::SameAs(const ClockFace& o) const {
    if (shown != o.shown || side != o.side || counting != o.counting || total != o.total ||
        look != o.look || turnsOn != o.turnsOn || turnsLeft != o.turnsLeft ||
        turnsTotal != o.turnsTotal)
        return false;
    // Overtime is a count that the anchor tells as well as `left` does.
    if (!counting) return left == o.left && overtime == o.overtime;
    const Time later = o.anchor > anchor ? o.anchor : anchor;
    return LeftAt(later) == o.LeftAt(later) && (overtime > 0) == (o.overtime > 0);
}

bool ClockSnapshot::SameAs(const ClockSnapshot& o) const {
    return stage == o.stage && stages == o.stages && stageName == o.stageName &&
           nextStage == o.nextStage && arrangement == o.arrangement &&
           singleClock == o.singleClock && speaking == o.speaking && run == o.run &&
           paused == o.paused && mute == o.mute && clocks[0].SameAs(o.clocks[0]) &&
           clocks[1].SameAs(o.clocks[1]);
}
