/*
 * Builds one settings file of full size in a temporary directory, then times `SettingsFile`
 * against it: a text read, a number read, a read after a second instance has written, and ten
 * position writes made one by one or inside a `WriteGroup`. Every benchmark reaches the file
 * through `File()`, so it is written once per process, and the write benchmarks leave their values
 * in it for whichever benchmark runs next.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "Keys.h"
#include "SettingsFile.h"
#include "StoredFont.h"

namespace fs = std::filesystem;

namespace {

namespace sys = keys::system;

// Writes every stored-font key into `section`: the font-name and font-style keys get text, and
// every other key gets the number 48.
void WriteStoredFontKeys(SettingsFile& s, const char* section) {
    for (const char* key : StoredFontKeys()) {
        if (std::string_view(key) == keys::font::kFontName) {
            s.WriteText(section, key, "楷体_GB2312");
        } else if (std::string_view(key) == keys::font::kFontStyle) {
            s.WriteText(section, key, "[fsBold]");
        } else {
            s.WriteNumber(section, key, 48);
        }
    }
}

// A settings file as a confirmed settings dialog and a closed window leave it: all eleven
// sections, every key of all fifteen stages, a stored font in each of the nine font sections.
struct FullFile {
    fs::path dir;
    std::string path;
    // Reported as the `keys` counter, so that timings can be read against the file's size in keys.
    int keys = 0;

    FullFile() {
        std::string pattern = (fs::temp_directory_path() / "settings_bench_XXXXXX").string();
        // `mkdtemp` replaces the trailing XXXXXX in place, so on success `pattern` holds the
        // created directory's name; on failure it returns null and construction stops with an
        // exception.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary directory");
        }
        // Taken after `mkdtemp`, so this is the directory that was actually made, not the
        // template.
        dir = pattern;
        path = (dir / "kvora.ini").string();
        SettingsFile s(path);
        for (const char* key : {sys::kTopTitle, sys::kTopTitle1, sys::kNameTrue, sys::kNameFalse,
                                sys::kBkFile, sys::kGifFile}) {
            // Multi-byte text in all six text keys, including the two file keys, so each entry is
            // longer than plain ASCII would make it.
            s.WriteText(sys::kSection, key, "全国大学生辩论赛 决赛");
        }
        for (const char* key :
             {sys::kShowGroupName, sys::kBkColor, sys::kBkStyle, sys::kShowButtons, sys::kTop1,
              sys::kLeft1, sys::kTop2, sys::kLeft2, sys::kTop3, sys::kLeft3, sys::kLableTop,
              sys::kLimitTop, sys::kLimitLeft, sys::kGifTop, sys::kGifLeft}) {
            // Fifteen number keys; with the six text keys above they make the 21 `SYSTEM` keys
            // counted below.
            s.WriteNumber(sys::kSection, key, 300);
        }
        for (const char* key : {keys::timelabel::kTop, keys::timelabel::kBold,
                                keys::timelabel::kUnderLine, keys::timelabel::kAddZero}) {
            s.WriteNumber(keys::timelabel::kSection, key, 1);
        }
        WriteStoredFontKeys(s, keys::timelabel::kSection);
        for (const char* key :
             {keys::sound::kStart, keys::sound::kAlarm, keys::sound::kOver, keys::sound::kCountdown,
              keys::sound::kLimitA, keys::sound::kLimitB}) {
            s.WriteText(keys::sound::kSection, key, "/home/debate/sounds/bell.wav");
        }
        // Each stage key is its base name with the stage number appended, e.g. the name key of
        // stage 15 ends in "15"; there are 13 keys per stage.
        for (int n = 1; n <= 15; ++n) {
            std::string i = std::to_string(n);
            s.WriteText(keys::group::kSection, keys::group::kName + i,
                        "第" + i + "阶段 正方一辩发言");
            s.WriteText(keys::group::kSection, keys::group::kTime + i, "04:00");
            s.WriteText(keys::group::kSection, keys::group::kAlarm + i, "00:30");
            s.WriteNumber(keys::group::kSection, keys::group::kCountdown + i, 10);
            s.WriteNumber(keys::group::kSection, keys::group::kShow + i, 2);
            s.WriteFlag(keys::group::kSection, keys::group::kLimit + i, true);
            s.WriteFlag(keys::group::kSection, keys::group::kLimitShow + i, true);
            s.WriteNumber(keys::group::kSection, keys::group::kLimitA + i, 30);
            s.WriteNumber(keys::group::kSection, keys::group::kLimitB + i, 30);
            s.WriteFlag(keys::group::kSection, keys::group::kShare + i, false);
            s.WriteFlag(keys::group::kSection, keys::group::kBFirst + i, false);
            s.WriteText(keys::group::kSection, keys::group::kAlarmB + i, "00:30");
            s.WriteText(keys::group::kSection, keys::group::kTimeB + i, "04:00");
        }
        WriteStoredFontKeys(s, keys::look::kGroup);
        for (const char* section :
             {keys::look::kTitle1, keys::look::kTitle2, keys::look::kSideNames, keys::look::kLimit,
              keys::look::kAlarm, keys::look::kOver, keys::look::kTxt}) {
            WriteStoredFontKeys(s, section);
        }
        // 21 system + 4 time-label + 6 sound + 15 × 13 stage keys + 9 font sections × 24 = 442.
        // The 24 is taken as the number of keys `StoredFontKeys()` yields.
        keys = 21 + 4 + 6 + 15 * 13 + 9 * 24;
    }
    ~FullFile() {
        // The `error_code` overload keeps a failed removal from throwing out of a destructor that
        // runs at program exit.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

FullFile& File() {
    // A function-local static, built on first use, so the file is written only once and every
    // benchmark shares it.
    static FullFile file;
    return file;
}

void BM_SettingsReadText(benchmark::State& state) {
    // Opened outside the loop, so only the reads are timed, not the opening.
    SettingsFile s(File().path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            s.ReadText(keys::group::kSection, keys::group::StageKey(keys::group::kName, 15), ""));
    }
    // Set after the loop, once per run, and reported alongside the time per read.
    state.counters["keys"] = File().keys;
    state.counters["bytes"] = static_cast<double>(fs::file_size(File().path));
}
BENCHMARK(BM_SettingsReadText);

void BM_SettingsReadNumber(benchmark::State& state) {
    SettingsFile s(File().path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.ReadNumber(keys::timelabel::kSection, keys::timelabel::kTop, 0));
    }
}
BENCHMARK(BM_SettingsReadNumber);

// The first read after someone else changed the file parses it again.
void BM_SettingsReadAfterOutsideWrite(benchmark::State& state) {
    SettingsFile reader(File().path);
    // A second instance on the same path, so its writes are outside changes as far as `reader` is
    // concerned.
    SettingsFile writer(File().path);
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // `++value` makes every write a different number, so the file really changes each time;
        // the write itself is untimed.
        writer.WriteNumber(keys::system::kSection, keys::system::kGifTop, ++value);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            reader.ReadNumber(keys::system::kSection, keys::system::kGifTop, 0));
    }
}
BENCHMARK(BM_SettingsReadAfterOutsideWrite);

// What one mouse move of a drag writes.
void BM_SettingsTenPositionWrites(benchmark::State& state) {
    SettingsFile s(File().path);
    int value = 0;
    for (auto _ : state) {
        ++value;
        // Consecutive values of `value % 7` always differ, e.g. 6 then 0, so each key gets a
        // different number from the one the previous iteration wrote.
        s.WriteNumber(keys::timelabel::kSection, keys::timelabel::kTop, 400 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLableTop, 500 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kTop1, 50 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kTop2, 120 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kTop3, 190 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLeft1, 300 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLeft2, 310 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLeft3, 10 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLimitTop, 600 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLimitLeft, 20 + value % 7);
    }
}
// Reported in milliseconds, the scale of ten separate writes.
BENCHMARK(BM_SettingsTenPositionWrites)->Unit(benchmark::kMillisecond);

// The same ten writes made one replacement of the file.
void BM_SettingsTenPositionWritesGrouped(benchmark::State& state) {
    SettingsFile s(File().path);
    int value = 0;
    for (auto _ : state) {
        ++value;
        // The group lives for one iteration only; the ten writes below go through it and are
        // committed together.
        SettingsFile::WriteGroup group(s);
        s.WriteNumber(keys::timelabel::kSection, keys::timelabel::kTop, 400 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLableTop, 500 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kTop1, 50 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kTop2, 120 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kTop3, 190 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLeft1, 300 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLeft2, 310 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLeft3, 10 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLimitTop, 600 + value % 7);
        s.WriteNumber(keys::system::kSection, keys::system::kLimitLeft, 20 + value % 7);
        // Committed inside the timed loop, so the cost of the single replacement is counted.
        group.Commit();
    }
}
BENCHMARK(BM_SettingsTenPositionWritesGrouped)->Unit(benchmark::kMillisecond);

}  // namespace
