// The engine over any settings file and any sequence of commands and ticks: nothing but the
// errors it is meant to raise (a stage time that is not a time), and no undefined behaviour.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "DebateClock.h"
#include "NullPorts.h"
#include "SettingsFile.h"

namespace {

// The stage menu has kMaxStages items; a number outside them is a fault worth a crash.
class CheckingDisplay : public NullDisplay {
public:
    bool LabelVisible(ClockLabel) const override { return false; }
    void SetStageMenuItem(int k, const std::string&, bool) override {
        if (k < 1 || k > kMaxStages) abort();
    }
};

const std::string& Directory() {
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzzengine.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        return pattern;
    }();
    return dir;
}

// Runs one command; a stage time that is not a time raises StageTimeError, which the window
// shows in a box before going on.
void Command(DebateClock& clock, FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 9)) {
        case 0:
        case 1: {
            // Ticks go only to an enabled timer, as the window's timers do.
            const int ticks = input.ConsumeIntegralInRange<int>(1, 700);
            for (int i = 0; i < ticks; ++i) {
                if (clock.Timer1Enabled()) {
                    clock.Timer1Timer();
                } else if (clock.Timer2Enabled()) {
                    clock.Timer2Timer();
                } else {
                    break;
                }
            }
            break;
        }
        case 2:
            clock.cmdStartClick();
            break;
        case 3:
            clock.Action_stopExecute();
            break;
        case 4:
            clock.Action_pauseExecute();
            break;
        case 5:
            clock.Action_NextTimeExecute();
            break;
        case 6:
            clock.Action_PriTimeExecute();
            break;
        case 7:
            if (clock.SettingsAllowed())
                clock.N11Click(input.ConsumeIntegralInRange<int>(1, kMaxStages));
            break;
        case 8:
            if (clock.SettingsAllowed()) clock.SelectFirstStage();
            break;
        default:
            clock.ShowClockTexts();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string text = input.ConsumeRandomLengthString(4096);
    const std::string path = Directory() + "/kvora.ini";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    SettingsFile settings(path);
    CheckingDisplay display;
    NullSound sound;
    DebateClock clock(settings, display, sound, Directory());
    clock.SetRecordFile("/dev/null");
    clock.LoadAppearance();
    try {
        clock.SelectFirstStage();
    } catch (const StageTimeError&) {
    }
    while (input.remaining_bytes() > 0) {
        try {
            Command(clock, input);
        } catch (const StageTimeError&) {
        }
    }
    return 0;
}
