/*
 * Tests the clock's text helpers, one table of cases each: reading a stage time from "mm:ss" text,
 * the message a faulty part raises, formatting a clock's minutes and seconds, and taking one tenth
 * off a running clock. Each parameterised test feeds one row to the function and compares the
 * result field by field.
 */
#include <gtest/gtest.h>

#include "DebateClock.h"

namespace {

struct TimeCase {
    const char* text;
    int32_t minutes, seconds;
};

class StageTimeParse : public ::testing::TestWithParam<TimeCase> {};

TEST_P(StageTimeParse, ReadsMinutesAndSeconds) {
    const StageTime t = ParseStageTime(GetParam().text);
    EXPECT_EQ(t.Minutes, GetParam().minutes);
    EXPECT_EQ(t.Seconds, GetParam().seconds);
}

// The rows show the parse rules: surrounding whitespace is dropped, a blank or empty part reads as
// 0, only two characters after the colon count ("10:305" gives 30 seconds), and seconds above 59
// are kept as written.
INSTANTIATE_TEST_SUITE_P(Times, StageTimeParse,
                         ::testing::Values(TimeCase{"04:30", 4, 30}, TimeCase{"10:305", 10, 30},
                                           TimeCase{"03:75", 3, 75}, TimeCase{"", 0, 0},
                                           TimeCase{":", 0, 0},
                                           TimeCase{"  :  ", 0, 0},  // an unfilled mask field
                                           TimeCase{"\t12:00\r\n", 12, 0}, TimeCase{"9:5", 9, 5},
                                           TimeCase{"00:00", 0, 0}, TimeCase{"120:00", 120, 0}));

struct BadTimeCase {
    const char* text;
    const char* message;
};

class StageTimeFault : public ::testing::TestWithParam<BadTimeCase> {};

// Passes only when ParseStageTime throws StageTimeError with exactly the expected text; a return
// without throwing fails the test.
TEST_P(StageTimeFault, NamesTheFaultyPart) {
    try {
        ParseStageTime(GetParam().text);
        FAIL() << "no error for " << GetParam().text;
    } catch (const StageTimeError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// The quoted part is the text that failed to read as a number, so "04:x30" names 'x3' (the two
// seconds characters), and a value too large for an integer is rejected as well.
INSTANTIATE_TEST_SUITE_P(
    Faults, StageTimeFault,
    ::testing::Values(BadTimeCase{"3:", "'' is not a valid integer value"},
                      BadTimeCase{"x:10", "'x' is not a valid integer value"},
                      BadTimeCase{"ab:cd", "'ab' is not a valid integer value"},
                      BadTimeCase{"04:3x", "'3x' is not a valid integer value"},
                      BadTimeCase{"04:x30", "'x3' is not a valid integer value"},
                      BadTimeCase{"0430", "'' is not a valid integer value"},
                      BadTimeCase{"99999999999:00", "'99999999999' is not a valid integer value"},
                      BadTimeCase{"04:分钟", "'分钟' is not a valid integer value"}));

struct TextCase {
    int32_t minutes, seconds, startMinutes;
    bool addZero;
    const char* text;
};

class ClockTextCase : public ::testing::TestWithParam<TextCase> {};

TEST_P(ClockTextCase, Formats) {
    const TextCase& c = GetParam();
    EXPECT_EQ(ClockText(c.minutes, c.seconds, c.startMinutes, c.addZero), c.text);
}

// A blank pads to width only when the stage starts at ten minutes or more; AddZero adds a leading
// zero only below that.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClockTextCase,
    ::testing::Values(TextCase{4, 0, 4, false, "4:00"}, TextCase{4, 0, 4, true, "04:00"},
                      TextCase{0, 5, 0, true, "00:05"}, TextCase{0, 0, 0, false, "0:00"},
                      TextCase{12, 0, 12, false, "12:00"}, TextCase{12, 0, 12, true, "12:00"},
                      // Below ten minutes a long stage keeps its width with a blank.
                      TextCase{9, 59, 12, true, " 9:59"}, TextCase{9, 59, 12, false, " 9:59"},
                      TextCase{0, 7, 10, true, " 0:07"}, TextCase{9, 59, 9, true, "09:59"},
                      TextCase{9, 59, 9, false, "9:59"}, TextCase{3, 75, 3, false, "3:75"}));

// The three ClockTime values are minutes, seconds and tenths, as the rows show: {4, 0, 0} steps to
// {3, 59, 9}.
struct TenthCase {
    ClockTime before;
    bool timeOut;
    ClockTime after;
};

class CountDown : public ::testing::TestWithParam<TenthCase> {};

TEST_P(CountDown, TakesOneTenth) {
    ClockTime clock = GetParam().before;
    EXPECT_EQ(CountDownTenth(clock), GetParam().timeOut);
    EXPECT_EQ(clock, GetParam().after);
}

// Only {0, 0, 1} reports the time-out, and it leaves the clock as it was; {0, 0, 0} counts on to
// {-1, 59, 9} without reporting one.
INSTANTIATE_TEST_SUITE_P(Tenths, CountDown,
                         ::testing::Values(TenthCase{{4, 0, 0}, false, {3, 59, 9}},
                                           TenthCase{{4, 0, 5}, false, {4, 0, 4}},
                                           TenthCase{{1, 0, 0}, false, {0, 59, 9}},
                                           TenthCase{{0, 1, 0}, false, {0, 0, 9}},
                                           TenthCase{{0, 0, 2}, false, {0, 0, 1}},
                                           TenthCase{{0, 0, 1}, true, {0, 0, 1}},
                                           TenthCase{{0, 0, 0}, false, {-1, 59, 9}},
                                           TenthCase{{3, 75, 0}, false, {3, 74, 9}}));

}  // namespace
