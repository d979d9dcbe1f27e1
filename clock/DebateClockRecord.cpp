#include <time.h>

#include <string>

#include "DebateClock.h"
#include "Keys.h"
#include "LocalTime.h"
#include "RunRecord.h"
#include "SettingsFile.h"
#include "TextHelpers.h"

namespace {

// The words of the last column.
const char* const kEndTimeOut = "超时";
const char* const kEndStopped = "停止";
const char* const kEndSwitched = "切换";

const char* const kHeader = "日期时间,阶段,名称,方,标准时间,用时,超时,暂停次数,结束\r\n";

int64_t TotalTenths(const ClockTime& clock) {
    return (int64_t{clock.Minutes} * 60 + clock.Seconds) * 10 + clock.Tenths;
}

// "m:ss", with ".t" for tenths; negative amounts keep their sign in front.
std::string DurationText(int64_t tenths, bool withTenths) {
    const bool negative = tenths < 0;
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(tenths) : static_cast<uint64_t>(tenths);
    const uint64_t seconds = magnitude / 10;
    std::string text = (negative ? "-" : "") + std::to_string(seconds / 60) + ":" +
                       PadText(std::to_string(seconds % 60), "0", 2, false);
    if (withTenths) text += "." + std::to_string(magnitude % 10);
    return text;
}

std::string Now() {
    const std::tm local = LocalTime(std::time(nullptr));
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

std::string DebateClock::RecordHeader() { return kHeader; }

void DebateClock::BeginTurn() {
    turn_ = Turn{true, ActiveSideOf(), TotalTenths(CountedClock(ActiveSideOf())), 0};
}

void DebateClock::EndTurn(TurnEnd how) {
    if (!turn_.open) return;
    turn_.open = false;
    namespace sys = keys::system;
    if (!settings_.ReadFlag(sys::kSection, sys::kRecord, true)) return;

    const ClockState& s = state_;
    const Side side = turn_.side;
    const bool sideB = side == Side::B && !SharedClock();
    const int64_t used = turn_.startTenths - TotalTenths(CountedClock(side));
    const OvertimeCount& overtime = CountedOvertime(side);
    const std::string stage = std::to_string(s.CurrentStage);
    // A one-clock stage counts on side A's timer whoever speaks: the speaker is the side shown.
    Side speaker = side;
    if (s.SingleClock && !s.CrossExam) {
        speaker = settings_.ReadNumber(keys::group::kSection, keys::group::kShow + stage, 0) == 1
                      ? Side::B
                      : Side::A;
    }
    std::string sideName;
    if (s.Arrangement == StageArrangement::Sides) {
        sideName = speaker == Side::A ? settings_.ReadText(sys::kSection, sys::kNameTrue, "正方")
                                      : settings_.ReadText(sys::kSection, sys::kNameFalse, "反方");
    }
    const int64_t standard =
        (int64_t{sideB ? s.BMinutes : s.StdMinutes} * 60 + (sideB ? s.BSeconds : s.StdSeconds)) *
        10;
    const std::string line = runrecord::CsvLine({
        Now(),
        stage,
        settings_.ReadText(keys::group::kSection, keys::group::kName + stage,
                           "第" + stage + "阶段"),
        sideName,
        DurationText(standard, false),
        DurationText(used, true),
        s.Overtime ? DurationText(overtime.Tenths, true) : "",
        std::to_string(turn_.pauses),
        how == TurnEnd::TimeOut   ? kEndTimeOut
        : how == TurnEnd::Stopped ? kEndStopped
                                  : kEndSwitched,
    });
    // Joined as text: a std::filesystem::path made from UTF-8 is read in the ANSI code page on
    // Windows.
    const std::string& settingsFile = settings_.FileName();
    const std::string file =
        !recordFile_.empty()
            ? recordFile_
            : settingsFile.substr(0, settingsFile.rfind('/') + 1) + runrecord::kFileName;
    record_.Add(file, line);
}

// A record that cannot be written must not disturb the debate: the window is told, and the
// lines wait for the next try.
void DebateClock::FlushRecord() {
    recordWriteDue_ = false;
    if (record_.Waiting() == 0 && recordError_.empty()) return;
    record_.Flush();
    if (record_.Error() == recordError_ && record_.Waiting() == recordWaiting_) return;
    recordError_ = record_.Error();
    recordWaiting_ = record_.Waiting();
    display_.RecordFailed(recordError_, recordWaiting_);
}

void DebateClock::RetryRecord() { FlushRecord(); }
