// How long opening and starting a cue sound holds up the caller (the clock's tick), with SDL's
// disk audio driver standing in for a sound card. Each repetition is one call of the sequence a
// cue makes (clear, add, index, open, play), timed by hand; the pause between calls, which lets
// the mixer play and the player prepare its next MIDI copy as in a real countdown, is not timed.
// The start-up the window makes before any clock counts (device, MIDI copies) comes first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "MediaPlayer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Sound(const char* name) {
    return std::string(ZANDREL_SOURCE_DIR) + "/resources/sounds/" + name;
}

MediaPlayer* player = nullptr;
double worst = 0;  // seconds, over every timed open and play

double PlayOnce(const std::string& path) {
    const auto t0 = Clock::now();
    player->MediaFilesClear();
    player->MediaFilesAdd(path);
    player->SetMediaFileIndex(0);
    player->Open();
    player->Play();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    worst = std::max(worst, seconds);
    return seconds;
}

void Run(benchmark::State& state, const std::vector<std::string>& files,
         std::chrono::milliseconds gap) {
    static size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(PlayOnce(files[next++ % files.size()]));
        std::this_thread::sleep_for(gap);
    }
}

void BM_PlayWavCue(benchmark::State& state) {
    Run(state,
        {Sound("countdown.wav"), Sound("alarm.wav"), Sound("start.wav"), Sound("timeout.wav"),
         Sound("limit_a.wav"), Sound("limit_b.wav")},
        std::chrono::milliseconds(state.range(0)));
}

void BM_PlayMidiCue(benchmark::State& state) {
    Run(state, {Sound("fanfare.mid")}, std::chrono::milliseconds(state.range(0)));
}

// A countdown second cut off by the time-out: WAV after MIDI after WAV, the mixed case.
void BM_PlayMixedCues(benchmark::State& state) {
    Run(state, {Sound("countdown.wav"), Sound("fanfare.mid"), Sound("timeout.wav")},
        std::chrono::milliseconds(state.range(0)));
}

double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void Configure(benchmark::internal::Benchmark* b, int gapMs) {
    b->Arg(gapMs)
        ->Iterations(1)
        ->Repetitions(100)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_PlayWavCue)->Apply([](auto* b) { Configure(b, 20); });
BENCHMARK(BM_PlayMidiCue)->Apply([](auto* b) { Configure(b, 250); });
BENCHMARK(BM_PlayMixedCues)->Apply([](auto* b) { Configure(b, 250); });

}  // namespace

int main(int argc, char** argv) {
    // The disk driver unless told otherwise: measurable anywhere, heard nowhere.
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    std::printf("audio driver: %s\n", std::getenv("SDL_AUDIODRIVER"));

    MediaPlayer p;
    player = &p;
    // What the window does at start-up, before any clock counts: the appearance load prepares
    // the MIDI cues, then the first cue sound is opened, and the audio device with it.
    const auto t0 = Clock::now();
    p.PrepareMidi({Sound("start.wav"), Sound("alarm.wav"), Sound("countdown.wav"),
                   Sound("timeout.wav"), Sound("limit_a.wav"), Sound("limit_b.wav"),
                   Sound("fanfare.mid")});
    p.MediaFilesClear();
    p.MediaFilesAdd(Sound("start.wav"));
    p.SetMediaFileIndex(0);
    p.Open();
    std::printf("start-up: device opened and MIDI cues prepared in %.2f ms (no clock counts)\n",
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    // The time before anyone starts the clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("first WAV open and play: %.2f ms\n", 1000 * PlayOnce(Sound("countdown.wav")));
    std::printf("first MIDI open and play: %.2f ms\n", 1000 * PlayOnce(Sound("fanfare.mid")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "bench_sound worst case: %.3f ms (every open and play above, first ones included)\n",
        1000 * worst);
    p.Shutdown();
    return 0;
}
