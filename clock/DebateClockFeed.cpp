#include <algorithm>

#include "DebateClock.h"

namespace {

int64_t Tenths(const ClockTime& c) {
    return std::max<int64_t>(0, (int64_t{c.Minutes} * 60 + c.Seconds) * 10 + c.Tenths);
}

ClockLook LookOf(Cue cue) {
    return cue == Cue::Alarm     ? ClockLook::Alarm
           : cue == Cue::TimeOut ? ClockLook::TimeOut
                                 : ClockLook::Normal;
}

}  // namespace

void DebateClock::SetFeed(FeedPort* feed, TenthStart tenthStart) {
    feed_ = feed;
    tenthStart_ = std::move(tenthStart);
    published_.reset();
    FeedScope scope(*this);
}

void DebateClock::SetMuted(bool muted) {
    FeedScope scope(*this);
    muted_ = muted;
}

// Index 0 is lbl: side A's clock, also the shared and the lone clock; index 1 is lbl1.
ClockFace DebateClock::Face(int index) const {
    const ClockState& s = state_;
    const bool first = index == 0;
    ClockFace f;
    f.shown = s.Arrangement != StageArrangement::Untimed &&
              (first || (s.Arrangement == StageArrangement::Sides && !s.SingleClock));
    if (s.Arrangement == StageArrangement::Sides) {
        // A lone clock belongs to the side whose name the hall sees; a shared one to both.
        if (!first || (s.SingleClock && show_ == 1))
            f.side = sideNameB_;
        else if (s.SingleClock && show_ == 2)
            f.side = sideNameA_ + " / " + sideNameB_;
        else
            f.side = sideNameA_;
    }
    const ClockTime& clock = first ? s.ClockA : s.ClockB;
    const OvertimeCount& over = first ? s.OverA : s.OverB;
    f.counting = first ? timer1_ || (timer2_ && SharedClock()) : timer2_ && !SharedClock();
    const Side timer = first && !(timer2_ && SharedClock()) ? Side::A : Side::B;
    f.anchor = tenthStart_ ? tenthStart_(timer) : std::chrono::steady_clock::now();
    f.total = first ? (int64_t{s.StdMinutes} * 60 + s.StdSeconds) * 10
                    : (int64_t{s.BMinutes} * 60 + s.BSeconds) * 10;
    if (over.Counting && over.Tenths > 0) {
        f.left = -over.Tenths;
        f.overtime = over.Tenths;
        f.look = ClockLook::Overtime;
    } else if (ReadyForCommands()) {
        f.left = f.total;  // before a run the clocks show the stage's full times
    } else {
        f.left = Tenths(clock);
        f.look = LookOf(first ? lookA_ : lookB_);
    }
    f.turnsOn = s.CrossExam && s.TurnLimitsOn;
    if (f.turnsOn) {
        f.turnsLeft = first ? limitA_ : limitB_;
        f.turnsTotal = first ? s.TurnLimitA : s.TurnLimitB;
    }
    return f;
}

ClockSnapshot DebateClock::Snapshot() const {
    ClockSnapshot snap;
    snap.stage = state_.CurrentStage;
    snap.stages = stageNames_;
    snap.stageName = stageName_;
    if (!stageNames_.empty()) {
        // The next-stage command wraps to stage 1 after the last named stage.
        const size_t next = static_cast<size_t>(std::max(0, state_.CurrentStage));
        snap.nextStage = next < stageNames_.size() ? stageNames_[next] : stageNames_.front();
    }
    snap.arrangement = state_.Arrangement;
    snap.singleClock = state_.SingleClock;
    snap.clocks = {Face(0), Face(1)};
    snap.speaking = snap.clocks[0].counting ? 0 : snap.clocks[1].counting ? 1 : -1;
    snap.run = Phase();
    snap.paused = paused_;
    snap.mute = muted_;
    snap.sideNames = {sideNameA_, sideNameB_};
    snap.addZero = state_.AddZero;
    return snap;
}

void DebateClock::PublishIfChanged() {
    if (!feed_) return;
    // Runs from a destructor, perhaps while an exception unwinds: a reader's failure must not
    // end the program or the clock.
    try {
        ClockSnapshot snap = Snapshot();
        if (published_ && published_->SameAs(snap)) return;
        published_ = snap;
        feed_->SnapshotChanged(*published_);
    } catch (...) {
    }
}
