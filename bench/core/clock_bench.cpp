// Cost of one engine tick: a plain one, and ones that give a cue (with the file checks and the
// settings reads they make), over a settings file of full size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DebateClock.h"
#include "NullPorts.h"
#include "SettingsFile.h"
#include "StoredFont.h"

namespace {

// The texts go somewhere, so the work that makes them is not optimised away.
class SinkDisplay : public NullDisplay {
public:
    void SetLabelText(ClockLabel, const std::string& text) override {
        benchmark::DoNotOptimize(text.data());
    }
    void PrepareNextCaption(ClockLabel, const std::string& text) override {
        benchmark::DoNotOptimize(text.data());
    }
    void PrepareNextLook(Cue, Side, bool, const ActiveSide&, const std::string& text) override {
        benchmark::DoNotOptimize(text.data());
    }
};

void FontKeys(std::ofstream& out) {
    for (const char* key : StoredFontKeys())
        out << key << "=" << (key[0] == 'F' ? "72" : "0") << "\r\n";
}

// All eleven sections, every stage key of fifteen stages, every stored-font key.
struct Programme {
    Programme() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "clockbench.XXXXXX").string();
        dir = mkdtemp(pattern.data());
        std::ofstream out(dir + "/kvora.ini", std::ios::binary);
        out << "[SYSTEM]\r\ntoptitle=Debate\r\ntoptitle1=Final\r\nName_True=A\r\nName_False=B\r\n"
               "ShowGroupName=1\r\nBKFile=\r\nBKColor=16762052\r\nBKStyle=3\r\nGIFFile=\r\n"
               "ShowButtons=1\r\nTOP1=50\r\nLeft1=100\r\nTOP2=150\r\nLeft2=100\r\nTOP3=250\r\n"
               "Left3=10\r\nLableTop=700\r\nLimitTop=600\r\nLimitLeft=300\r\n";
        out << "[TIMELABEL]\r\nTop=400\r\nBold=1\r\nUnderLine=0\r\nAddZero=1\r\n";
        FontKeys(out);
        out << "[SOUND]\r\nSound_Start=start.wav\r\nSound_Alarm=alarm.wav\r\nSound_Over=over.wav"
               "\r\nSound_DJS=djs.wav\r\nSound_LimitA=limA.wav\r\nSound_LimitB=limB.wav\r\n";
        out << "[Group]\r\n";
        for (int n = 1; n <= 15; ++n) {
            const std::string k = std::to_string(n);
            const bool cross = n == 1;  // stage 1: cross-examination, one-second turn limit
            out << "Name" << k << "=Stage " << k << "\r\nTime" << k << "=99:00\r\nAlarm" << k
                << "=00:30\r\nDJS" << k << "=10\r\nShow" << k << "=2\r\nLimit" << k << "=" << cross
                << "\r\nLimit_Show" << k << "=" << cross << "\r\nLimitA" << k << "=1\r\nLimitB" << k
                << "=1\r\nShare" << k << "=0\r\nBfirst" << k << "=0\r\nAlarmF" << k << "=00:30\r\nF"
                << k << "=99:00\r\n";
        }
        FontKeys(out);
        for (const char* section :
             {"Title1", "Title2", "Label_True_False", "Limit", "ALARM", "Over", "TXT"}) {
            out << "[" << section << "]\r\n";
            FontKeys(out);
        }
        out.close();
        for (const char* name : {"start.wav", "alarm.wav", "over.wav", "djs.wav", "limA.wav"}) {
            std::ofstream(dir + "/" + name) << "RIFF";
        }
        settings = std::make_unique<SettingsFile>(dir + "/kvora.ini");
        clock = std::make_unique<DebateClock>(*settings, display, sound, dir);
        clock->LoadAppearance();  // the cue sounds, as the window's appearance load has them
    }
    ~Programme() { std::filesystem::remove_all(dir); }

    std::string dir;
    SinkDisplay display;
    NullSound sound;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<DebateClock> clock;
};

// A two-clock stage counting: nine ticks in ten change only the tenths, the tenth tests the cues.
void BM_PlainTick(benchmark::State& state) {
    Programme p;
    p.clock->N11Click(2);
    p.clock->cmdStartClick();
    ClockState& s = p.clock->State();
    for (auto _ : state) {
        p.clock->Timer1Timer();
        if (s.ClockA.Minutes < 10) s.ClockA.Minutes = 90;
    }
}
BENCHMARK(BM_PlainTick);

// The tick that reaches a second of the countdown window and plays its sound.
void BM_CountdownCueTick(benchmark::State& state) {
    Programme p;
    p.clock->N11Click(2);
    p.clock->cmdStartClick();
    ClockState& s = p.clock->State();
    for (auto _ : state) {
        s.ClockA = ClockTime{0, 5, 1};
        p.clock->Timer1Timer();
    }
}
BENCHMARK(BM_CountdownCueTick);

// The tick on which side A's turn counter reaches 0: it reads the limit sound from the settings
// file, resolves it and plays it.
void BM_TurnLimitCueTick(benchmark::State& state) {
    Programme p;
    p.clock->N11Click(1);
    p.clock->cmdStartClick();
    ClockState& s = p.clock->State();
    for (auto _ : state) {
        state.PauseTiming();
        s.ClockA.Minutes = s.ClockB.Minutes = 90;
        p.clock->cmdStartClick();  // to side B, counters set back to 1
        p.clock->cmdStartClick();  // to side A
        for (int i = 0; i < 9; ++i) p.clock->Timer1Timer();
        state.ResumeTiming();
        p.clock->Timer1Timer();
    }
    if (p.clock->Timer1Enabled()) state.SkipWithError("the turn limit did not stop the turn");
}
BENCHMARK(BM_TurnLimitCueTick);

// A stage load: every key of a cross-examination stage.
void BM_LoadStage(benchmark::State& state) {
    Programme p;
    p.clock->State().CurrentStage = 1;
    for (auto _ : state) p.clock->LoadStage();
}
BENCHMARK(BM_LoadStage);

}  // namespace
