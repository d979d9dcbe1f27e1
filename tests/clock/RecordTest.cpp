#include <sstream>

#include "ClockFixture.h"
#include "FileSystem.h"
#include "RunRecord.h"
#include "WholeFile.h"

namespace {

class Record : public ClockFixture {
protected:
    std::string File() { return dir + "/" + runrecord::kFileName; }
    // From UTF-8 as such: a path made from a plain string is read in the ANSI code page on
    // Windows, which would make the folder under another name.
    std::filesystem::path FilePath() {
        const std::string name = File();
        return std::filesystem::path(std::u8string(name.begin(), name.end()));
    }
    // The record's lines without the mark, each without its date and time.
    std::vector<std::string> Lines() {
        std::string text;
        ReadWholeFile(File(), text);
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
        std::vector<std::string> lines;
        std::istringstream stream(text.substr(3));
        for (std::string line; std::getline(stream, line);) {
            EXPECT_EQ(line.back(), '\r');
            line.pop_back();
            lines.push_back(lines.empty() ? line : line.substr(line.find(',') + 1));
        }
        return lines;
    }
};

TEST_F(Record, OneLinePerTurnWithHowItEnded) {
    Ini("SYSTEM", {{"Name_True", "正方"}, {"Name_False", "反方"}});
    Stage(1, {{"Name", "自由辩论"}, {"Time", "0:02"}, {"Show", "2"}, {"Overtime", "1"}});
    Load(1);
    clock->cmdStartClick();
    Tick(5);
    clock->Action_pauseExecute();
    clock->Action_pauseExecute();
    clock->Action_pauseExecute();
    clock->Action_pauseExecute();
    Tick(10);
    clock->cmdStartClick();  // side A switched after 1.5 s
    Tick(20 + 13);           // side B runs out, 1.3 s of overtime
    clock->Action_stopExecute();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "日期时间,阶段,名称,方,标准时间,用时,超时,暂停次数,结束",
                           "1,自由辩论,正方,0:02,0:01.5,0:00.0,2,切换",
                           "1,自由辩论,反方,0:02,0:02.0,0:01.3,0,停止",
                       }));
}

TEST_F(Record, TimeOutAndHandOver) {
    Stage(1, {{"Name", "a,b"}, {"Time", "0:01"}, {"Show", "2"}, {"AutoSwitch", "1"}});
    Stage(2, {{"Name", "休息"}, {"Time", "0:01"}, {"Neutral", "1"}});
    Load(1);
    clock->cmdStartClick();
    Tick(30);
    clock->N11Click(2);
    clock->cmdStartClick();
    Tick(30);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "日期时间,阶段,名称,方,标准时间,用时,超时,暂停次数,结束",
                           "1,\"a,b\",正方,0:01,0:01.0,,0,超时",
                           "1,\"a,b\",反方,0:01,0:01.0,,0,超时",
                           "2,休息,,0:01,0:01.0,,0,超时",
                       }));
}

// A one-clock stage counts on side A's clock whichever side speaks; the record names the speaker.
TEST_F(Record, NamesTheSideWhoseSpeechItIs) {
    Ini("SYSTEM", {{"Name_True", "甲队"}, {"Name_False", "乙队"}});
    Stage(1, {{"Name", "正方一辩 开篇立论"}, {"Time", "0:01"}, {"Show", "0"}});
    Stage(2, {{"Name", "反方一辩 开篇立论"}, {"Time", "0:01"}, {"Show", "1"}});
    // Shared time with side B first: one clock, both sides in turn.
    Stage(3, {{"Name", "攻辩"},
              {"Time", "0:02"},
              {"Show", "2"},
              {"Limit", "1"},
              {"Share", "1"},
              {"BFirst", "1"}});
    for (int stage : {1, 2}) {
        Load(stage);
        clock->cmdStartClick();
        Tick(30);
    }
    Load(3);
    clock->cmdStartClick();
    Tick(5);
    clock->cmdStartClick();
    Tick(30);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "日期时间,阶段,名称,方,标准时间,用时,超时,暂停次数,结束",
                           "1,正方一辩 开篇立论,甲队,0:01,0:01.0,,0,超时",
                           "2,反方一辩 开篇立论,乙队,0:01,0:01.0,,0,超时",
                           "3,攻辩,乙队,0:02,0:00.5,,0,切换",
                           "3,攻辩,甲队,0:02,0:01.5,,0,超时",
                       }));
}

// A record that cannot be written keeps its lines, in order, and the window hears of it; the
// run goes on undisturbed.
TEST_F(Record, UnwritableRecordKeepsItsLinesUntilItCanBeWritten) {
    Stage(1, {{"Name", "自由辩论"}, {"Time", "0:02"}, {"Show", "2"}});
    Load(1);
    std::filesystem::create_directory(FilePath());
    clock->cmdStartClick();
    Tick(5);
    clock->cmdStartClick();
    EXPECT_TRUE(clock->Timer2Enabled());
    EXPECT_EQ(display.recordError, "这是一个文件夹，不是文件");
    EXPECT_EQ(display.recordWaiting, 1u);
    Tick(5);
    clock->cmdStartClick();
    clock->RetryRecord();
    EXPECT_EQ(display.recordWaiting, 2u);
    EXPECT_TRUE(clock->Timer1Enabled());

    std::filesystem::remove(FilePath());
    clock->RetryRecord();
    EXPECT_EQ(display.recordError, "");
    EXPECT_EQ(display.recordWaiting, 0u);
    Tick(5);
    clock->Action_stopExecute();
    clock->RetryRecord();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "日期时间,阶段,名称,方,标准时间,用时,超时,暂停次数,结束",
                           "1,自由辩论,正方,0:02,0:00.5,,0,切换",
                           "1,自由辩论,反方,0:02,0:00.5,,0,切换",
                           "1,自由辩论,正方,0:02,0:00.5,,0,停止",
                       }));
}

TEST_F(Record, OffWritesNothing) {
    Ini("SYSTEM", {{"Record", "0"}});
    Stage(1, {{"Time", "0:01"}});
    Load(1);
    clock->cmdStartClick();
    Tick(30);
    EXPECT_EQ(clock->GetRunState(), RunState::Stopped);
    EXPECT_FALSE(files::Exists(File()));
}

}  // namespace
