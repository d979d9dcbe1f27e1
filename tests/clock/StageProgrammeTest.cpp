/*
 * Checks how a stage's keys are read into ClockState and the labels, and which keys are skipped
 * for which kind of stage. It also checks what a malformed key leaves behind, and how the menu and
 * the next, previous and pick commands move through the programme. Stage writes the keys, Load or
 * N11Click reads them, and the tests inspect state fields, label texts, menu items and the
 * journal. Reading is ordered: fields read before a malformed key take new values, later fields
 * keep their old ones, and the font and arrange steps are not reached.
 */
#include "ClockFixture.h"

namespace {

using L = ClockLabel;

class StageProgramme : public ClockFixture {};

TEST_F(StageProgramme, LoadsATwoClockStageIntoStateAndLabels) {
    Stage(
        2,
        {{"Name", "自由辩论"}, {"Time", "04:00"}, {"Alarm", "00:30"}, {"DJS", "5"}, {"Show", "2"}});
    // With AddZero off, single-digit minutes lose their leading zero, so 04:00 shows as 4:00.
    clock->State().AddZero = false;
    clock->N11Click(2);

    const ClockState& s = clock->State();
    EXPECT_EQ(s.CurrentStage, 2);
    EXPECT_EQ(s.StdMinutes, 4);
    EXPECT_EQ(s.StdSeconds, 0);
    EXPECT_EQ(s.AlarmMinutes, 0);
    EXPECT_EQ(s.AlarmSeconds, 30);
    EXPECT_EQ(s.AlarmBSeconds, 30);  // the alarm point is copied outside cross-examination
    EXPECT_EQ(s.BMinutes, 4);
    EXPECT_EQ(s.CountdownSeconds, 5);
    EXPECT_FALSE(s.CrossExam);
    EXPECT_FALSE(s.SingleClock);
    // Load order: limit labels hidden, name and both times written, tenths cleared, font 1, and
    // arrange last.
    EXPECT_EQ(journal, (Journal{"hide lbl_limitA", "hide lbl_limitB", "text lbl_Group 自由辩论",
                                "text lbl 4:00", "text lbl1 4:00", "text l_ms_a 0", "text l_ms_b 0",
                                "font 1", "arrange"}));
}

TEST_F(StageProgramme, CrossExamStageShowsLimitsAndClockBOwnTime) {
    Stage(3, {{"Time", "02:00"},
              {"Show", "2"},
              {"Limit", "1"},
              {"Limit_Show", "1"},
              {"LimitA", "10"},
              {"LimitB", "20"},
              {"AlarmF", "00:20"},
              {"F", "01:30"},
              {"Bfirst", "1"}});
    Load(3);
    const ClockState& s = clock->State();
    EXPECT_TRUE(s.CrossExam);
    EXPECT_TRUE(s.TurnLimitsOn);
    EXPECT_TRUE(s.BFirst);
    EXPECT_FALSE(s.SharedTime);
    // In cross-examination, AlarmF gives clock B its own alarm point of 20 seconds instead of a
    // copy of Alarm.
    EXPECT_EQ(s.AlarmBSeconds, 20);
    EXPECT_EQ(s.BMinutes, 1);
    EXPECT_EQ(s.BSeconds, 30);
    EXPECT_EQ(Text(L::lbl1), "01:30");
    EXPECT_EQ(Text(L::lbl), "02:00");
    EXPECT_EQ(Text(L::lbl_limitA), "10");
    EXPECT_EQ(Text(L::lbl_limitB), "20");
    EXPECT_TRUE(display.visible[L::lbl_limitA]);
    EXPECT_TRUE(display.visible[L::lbl_limitB]);
    // B's turn counter starts at LimitB.
    EXPECT_EQ(clock->LimitCounterB(), 20);
    EXPECT_FALSE(s.SingleClock);
}

TEST_F(StageProgramme, CrossExamWithBlankClockBTimeGivesZero) {
    // Blanks around the colon read as zero. With no Limit_Show, the limit labels stay hidden.
    Stage(1, {{"Time", "02:00"}, {"Limit", "1"}, {"F", "  :  "}});
    clock->State().AddZero = false;
    Load(1);
    EXPECT_EQ(Text(L::lbl1), "0:00");
    clock->State().AddZero = true;
    Load(1);
    EXPECT_EQ(Text(L::lbl1), "00:00");
    EXPECT_FALSE(display.visible[L::lbl_limitA]);
}

// Keys that must not be read are given malformed values: reading them would throw.
TEST_F(StageProgramme, SkipsKeysThatDoNotApply) {
    // Stage 1 has no Limit, so its cross-examination keys are skipped. Time ":" is zero and Alarm
    // is not read either: AlarmMinutes falls to 0 instead of throwing on x:10.
    Stage(1, {{"Time", ":"},
              {"Alarm", "x:10"},
              {"AlarmF", "x:1"},
              {"F", "y:2"},
              {"Share", "1"},
              {"Bfirst", "1"},
              {"LimitA", "9"}});
    // Stage 2 is cross-examination with shared time. F is skipped, so BMinutes takes the standard
    // minute of 1; with no Limit_show, LimitA is skipped as well.
    Stage(2, {{"Time", "01:00"}, {"Limit", "1"}, {"Share", "1"}, {"F", "z:3"}, {"LimitA", "9"}});
    // These preset 7s show that the load overwrites them with zero instead of leaving them.
    clock->State().StdMinutes = 7;
    clock->State().AlarmMinutes = 7;
    ASSERT_NO_THROW(Load(1));
    const ClockState& s = clock->State();
    EXPECT_EQ(s.StdMinutes, 0);
    EXPECT_EQ(s.AlarmMinutes, 0);
    EXPECT_FALSE(s.SharedTime);  // never read outside cross-examination
    EXPECT_FALSE(s.BFirst);
    EXPECT_EQ(s.TurnLimitA, 0);

    ASSERT_NO_THROW(Load(2));  // shared time: F2 is not read, LimitA2 neither (no Limit_show2)
    EXPECT_TRUE(s.SharedTime);
    EXPECT_EQ(s.BMinutes, 1);
    EXPECT_EQ(s.TurnLimitA, 0);

    // Leaving cross-examination does not reset SharedTime, while BMinutes follows the new zero
    // standard time.
    ASSERT_NO_THROW(Load(1));  // back outside cross-examination: the old flags stay
    EXPECT_TRUE(s.SharedTime);
    EXPECT_EQ(s.BMinutes, 0);
}

TEST_F(StageProgramme, MalformedKeyLeavesPartlyLoadedState) {
    Stage(1, {{"Name", "一"}, {"Time", "03:00"}, {"Alarm", "00:10"}, {"DJS", "3"}});
    Stage(2, {{"Name", "二"},
              {"Time", "05:00"},
              {"Alarm", "01:00"},
              {"DJS", "10"},
              {"Limit", "1"},
              {"AlarmF", "x:10"},
              {"F", "02:00"}});
    Load(1);
    // AlarmF throws StageTimeError, and its message names the bad token.
    try {
        clock->Action_NextTimeExecute();
        FAIL() << "no error";
    } catch (const StageTimeError& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    }
    const ClockState& s = clock->State();
    EXPECT_EQ(s.CurrentStage, 2);
    EXPECT_EQ(s.StdMinutes, 5);  // read before the faulty key: new
    EXPECT_EQ(s.AlarmMinutes, 1);
    EXPECT_EQ(s.CountdownSeconds, 10);
    EXPECT_TRUE(s.CrossExam);
    EXPECT_EQ(s.BMinutes, 3);  // after it: old
    EXPECT_EQ(Text(L::lbl_Group), "一");
    // Neither arrange nor font ran and the name label still shows stage 1, so the load stopped
    // before the display steps.
    EXPECT_TRUE(Only("arrange").empty());
    EXPECT_TRUE(Only("font").empty());
}

TEST_F(StageProgramme, MalformedStandardTimeChangesNoTime) {
    Stage(1, {{"Time", "03:00"}, {"Alarm", "00:10"}});
    // "3:" has no seconds part and throws before any time field changes; CurrentStage is already
    // 2.
    Stage(2, {{"Name", "二"}, {"Time", "3:"}, {"Alarm", "00:20"}});
    Load(1);
    EXPECT_THROW(clock->N11Click(2), StageTimeError);
    EXPECT_EQ(clock->State().StdMinutes, 3);
    EXPECT_EQ(clock->State().AlarmSeconds, 10);
    EXPECT_EQ(clock->State().CurrentStage, 2);
}

TEST_F(StageProgramme, StageNameDefaultAndOddTimes) {
    // Seconds above 59 are kept as written (3:75), not carried into minutes. With no Name, the
    // label shows the default name with the stage number.
    Stage(7, {{"Time", "03:75"}});
    Stage(8, {{"Time", "12:00"}});
    Stage(9, {{"Time", "09:00"}});
    clock->State().AddZero = false;
    Load(7);
    EXPECT_EQ(Text(L::lbl_Group), "第7阶段");
    EXPECT_EQ(Text(L::lbl), "3:75");
    Load(8);
    EXPECT_EQ(Text(L::lbl), "12:00");
    Load(9);
    EXPECT_EQ(Text(L::lbl), "9:00");
    clock->State().AddZero = true;
    Load(9);
    EXPECT_EQ(Text(L::lbl), "09:00");
}

struct ShowCase {
    const char* show;
    const char* crossExam;
    const char* share;
    bool singleClock;
};

class SingleClockRule : public ClockFixture, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(SingleClockRule, FollowsShowAndSharedTime) {
    Stage(1, {{"Time", "01:00"},
              {"Show", GetParam().show},
              {"Limit", GetParam().crossExam},
              {"Share", GetParam().share}});
    Load(1);
    EXPECT_EQ(clock->State().SingleClock, GetParam().singleClock);
}

// SingleClock follows from the cases: Show other than 2 always gives one clock, and with Show 2
// only cross-examination with shared time gives one. For example, Show 2, Limit 1, Share 1 gives
// true, while Show 2, Limit 0, Share 1 gives false because Share is then ignored.
INSTANTIATE_TEST_SUITE_P(
    Shows, SingleClockRule,
    ::testing::Values(ShowCase{"2", "0", "0", false},
                      ShowCase{"2", "0", "1", false},  // Share unused
                      ShowCase{"2", "1", "0", false}, ShowCase{"2", "1", "1", true},
                      ShowCase{"0", "1", "0", true}, ShowCase{"1", "1", "0", true},
                      ShowCase{"1", "0", "0", true}, ShowCase{"7", "0", "0", true}));

TEST_F(StageProgramme, MenuShowsNamedStagesAndTheFirst) {
    Stage(2, {{"Name", "立论"}});
    // A name of spaces counts as blank, so item 3 is hidden.
    Stage(3, {{"Name", "   "}});
    Stage(12, {{"Name", "结辩"}});
    clock->FillStageMenu();
    // Items 16 to 30 are there and hidden for a file of 15 or fewer stages.
    ASSERT_EQ(display.menu.size(), 30u);
    for (int k = 16; k <= 30; ++k) EXPECT_FALSE(display.menu[k].visible) << k;
    // Item 1 is visible even without a name; its caption is the number, a space and the empty
    // name.
    EXPECT_EQ(display.menu[1].caption, "1 ");
    EXPECT_TRUE(display.menu[1].visible);
    EXPECT_EQ(display.menu[2].caption, "2 立论");
    EXPECT_TRUE(display.menu[2].visible);
    EXPECT_FALSE(display.menu[3].visible);
    EXPECT_EQ(display.menu[7].caption, "7 ");
    EXPECT_FALSE(display.menu[7].visible);
    EXPECT_EQ(display.menu[12].caption, "12 结辩");
    EXPECT_TRUE(display.menu[12].visible);
}

// Stage 3 is missing, so the programme ends at stage 2, even though stages 4 and 5 have names.
TEST_F(StageProgramme, BlankNameEndsTheProgramme) {
    Stage(1, {{"Name", "a"}});
    Stage(2, {{"Name", "b"}});
    Stage(4, {{"Name", "d"}});
    Stage(5, {{"Name", "e"}});
    clock->SelectFirstStage();
    EXPECT_EQ(clock->State().CurrentStage, 1);
    clock->Action_NextTimeExecute();
    EXPECT_EQ(clock->State().CurrentStage, 2);
    clock->Action_NextTimeExecute();  // stage 3 has no name
    EXPECT_EQ(clock->State().CurrentStage, 1);
    clock->N11Click(5);
    // From 5, picked through the menu, Previous goes to 4 because both stages have names.
    clock->Action_PriTimeExecute();
    EXPECT_EQ(clock->State().CurrentStage, 4);
    EXPECT_EQ(Text(ClockLabel::lbl_Group), "d");
}

TEST_F(StageProgramme, AllNamesBlankKeepsStageOne) {
    // No stage is written, so stage 1 is chosen with its default name and items 2 to 15 stay
    // hidden.
    clock->SelectFirstStage();
    EXPECT_EQ(clock->State().CurrentStage, 1);
    EXPECT_EQ(Text(ClockLabel::lbl_Group), "第1阶段");
    for (int k = 2; k <= 15; ++k) EXPECT_FALSE(display.menu[k].visible) << k;
    journal.clear();
    // Next finds no named stage after 1, wraps to 1 and reloads it, so exactly one font 1 entry
    // appears.
    clock->Action_NextTimeExecute();
    EXPECT_EQ(clock->State().CurrentStage, 1);
    EXPECT_EQ(Only("font"), (Journal{"font 1"}));  // reloaded
}

TEST_F(StageProgramme, PreviousFromStageOneReloadsIt) {
    Stage(1, {{"Time", "04:00"}});
    Load(1);
    clock->Action_PriTimeExecute();
    EXPECT_EQ(clock->State().CurrentStage, 1);
    EXPECT_EQ(Only("arrange").size(), 1u);
    EXPECT_EQ(Only("text lbl "), (Journal{"text lbl 04:00"}));
}

// The guard of the three stage commands during each kind of run.
TEST_F(StageProgramme, StageChangesWaitForTheRunToEnd) {
    Stage(1, {{"Name", "a"}, {"Time", "01:00"}});
    Stage(2, {{"Name", "b"}, {"Time", "02:00"}, {"Show", "2"}});
    Stage(3, {{"Name", "c"}, {"Time", "03:00"}});
    Load(1);
    // While a single-clock run counts, the next, previous and pick commands change nothing.
    clock->cmdStartClick();  // single-clock run
    clock->Action_NextTimeExecute();
    clock->Action_PriTimeExecute();
    clock->N11Click(3);
    EXPECT_EQ(clock->State().CurrentStage, 1);
    clock->Action_pauseExecute();  // paused is still a run
    clock->Action_NextTimeExecute();
    EXPECT_EQ(clock->State().CurrentStage, 1);

    clock->Action_stopExecute();
    Load(2);
    // A two-clock run that is Running blocks the pick as well.
    clock->cmdStartClick();  // Running
    clock->N11Click(3);
    EXPECT_EQ(clock->State().CurrentStage, 2);

    clock->Action_stopExecute();
    journal.clear();
    // Once stopped, the pick first resets the run: the start caption comes first, and stage b's
    // name is rewritten before c's.
    clock->N11Click(3);  // Stopped: reset first, then change
    EXPECT_EQ(clock->State().CurrentStage, 3);
    EXPECT_EQ(clock->GetRunState(), RunState::Ready);
    EXPECT_TRUE(clock->StartEnabled());
    EXPECT_EQ(Only("text lbl_Group"), (Journal{"text lbl_Group b", "text lbl_Group c"}));
    EXPECT_EQ(journal.front(), "start 开始");
}

}  // namespace
