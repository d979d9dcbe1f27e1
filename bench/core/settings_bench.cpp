#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "SettingsFile.h"

namespace fs = std::filesystem;

namespace {

const char* const kFontKeys[] = {
    "FontSize",        "FontName",      "FontColor",  "FontStyle",
    "Alpha",           "Blur",          "Noise",      "Spray",
    "Angle",           "Outline",       "HorzMirror", "VertMirror",
    "Shadow",          "ShadowAlpha",   "ShadowBlur", "ShadowColor",
    "ShadowOffsetX",   "ShadowOffsetY", "Gradual",    "GradualStartColor",
    "GradualEndColor", "GradualStyle",  "Texture",    "TextureMode"};

void WriteStoredFontKeys(SettingsFile& s, const char* section) {
    for (const char* key : kFontKeys) {
        if (std::string(key) == "FontName") {
            s.WriteText(section, key, "楷体_GB2312");
        } else if (std::string(key) == "FontStyle") {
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
    int keys = 0;

    FullFile() {
        std::string pattern = (fs::temp_directory_path() / "settings_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary directory");
        }
        dir = pattern;
        path = (dir / "kvora.ini").string();
        SettingsFile s(path);
        for (const char* key :
             {"toptitle", "toptitle1", "Name_True", "Name_False", "BKFile", "GIFFile"}) {
            s.WriteText("SYSTEM", key, "全国大学生辩论赛 决赛");
        }
        for (const char* key :
             {"ShowGroupName", "BKColor", "BKStyle", "ShowButtons", "TOP1", "Left1", "TOP2",
              "Left2", "TOP3", "Left3", "LableTop", "LimitTop", "LimitLeft", "GifTop", "GifLeft"}) {
            s.WriteNumber("SYSTEM", key, 300);
        }
        for (const char* key : {"Top", "Bold", "UnderLine", "AddZero"}) {
            s.WriteNumber("TIMELABEL", key, 1);
        }
        WriteStoredFontKeys(s, "TIMELABEL");
        for (const char* key : {"Sound_Start", "Sound_Alarm", "Sound_Over", "Sound_DJS",
                                "Sound_LimitA", "Sound_LimitB"}) {
            s.WriteText("SOUND", key, "/home/debate/sounds/bell.wav");
        }
        for (int n = 1; n <= 15; ++n) {
            std::string i = std::to_string(n);
            s.WriteText("Group", "Name" + i, "第" + i + "阶段 正方一辩发言");
            s.WriteText("Group", "Time" + i, "04:00");
            s.WriteText("Group", "Alarm" + i, "00:30");
            s.WriteNumber("Group", "DJS" + i, 10);
            s.WriteNumber("Group", "Show" + i, 2);
            s.WriteFlag("Group", "Limit" + i, true);
            s.WriteFlag("Group", "Limit_Show" + i, true);
            s.WriteNumber("Group", "LimitA" + i, 30);
            s.WriteNumber("Group", "LimitB" + i, 30);
            s.WriteFlag("Group", "Share" + i, false);
            s.WriteFlag("Group", "Bfirst" + i, false);
            s.WriteText("Group", "AlarmF" + i, "00:30");
            s.WriteText("Group", "F" + i, "04:00");
        }
        WriteStoredFontKeys(s, "Group");
        for (const char* section :
             {"Title1", "Title2", "Label_True_False", "Limit", "ALARM", "Over", "TXT"}) {
            WriteStoredFontKeys(s, section);
        }
        keys = 21 + 4 + 6 + 15 * 13 + 9 * 24;
    }
    ~FullFile() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

FullFile& File() {
    static FullFile file;
    return file;
}

void BM_SettingsReadText(benchmark::State& state) {
    SettingsFile s(File().path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.ReadText("Group", "Name15", ""));
    }
    state.counters["keys"] = File().keys;
    state.counters["bytes"] = static_cast<double>(fs::file_size(File().path));
}
BENCHMARK(BM_SettingsReadText);

void BM_SettingsReadNumber(benchmark::State& state) {
    SettingsFile s(File().path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.ReadNumber("TIMELABEL", "Top", 0));
    }
}
BENCHMARK(BM_SettingsReadNumber);

// The first read after someone else changed the file parses it again.
void BM_SettingsReadAfterOutsideWrite(benchmark::State& state) {
    SettingsFile reader(File().path);
    SettingsFile writer(File().path);
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writer.WriteNumber("SYSTEM", "GifTop", ++value);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.ReadNumber("SYSTEM", "GifTop", 0));
    }
}
BENCHMARK(BM_SettingsReadAfterOutsideWrite);

// What one mouse move of a drag writes.
void BM_SettingsTenPositionWrites(benchmark::State& state) {
    SettingsFile s(File().path);
    int value = 0;
    for (auto _ : state) {
        ++value;
        s.WriteNumber("TIMELABEL", "Top", 400 + value % 7);
        s.WriteNumber("SYSTEM", "LableTop", 500 + value % 7);
        s.WriteNumber("SYSTEM", "TOP1", 50 + value % 7);
        s.WriteNumber("SYSTEM", "TOP2", 120 + value % 7);
        s.WriteNumber("SYSTEM", "TOP3", 190 + value % 7);
        s.WriteNumber("SYSTEM", "Left1", 300 + value % 7);
        s.WriteNumber("SYSTEM", "Left2", 310 + value % 7);
        s.WriteNumber("SYSTEM", "Left3", 10 + value % 7);
        s.WriteNumber("SYSTEM", "LimitTop", 600 + value % 7);
        s.WriteNumber("SYSTEM", "LimitLeft", 20 + value % 7);
    }
}
BENCHMARK(BM_SettingsTenPositionWrites)->Unit(benchmark::kMillisecond);

// The same ten writes made one replacement of the file.
void BM_SettingsTenPositionWritesGrouped(benchmark::State& state) {
    SettingsFile s(File().path);
    int value = 0;
    for (auto _ : state) {
        ++value;
        SettingsFile::WriteGroup group(s);
        s.WriteNumber("TIMELABEL", "Top", 400 + value % 7);
        s.WriteNumber("SYSTEM", "LableTop", 500 + value % 7);
        s.WriteNumber("SYSTEM", "TOP1", 50 + value % 7);
        s.WriteNumber("SYSTEM", "TOP2", 120 + value % 7);
        s.WriteNumber("SYSTEM", "TOP3", 190 + value % 7);
        s.WriteNumber("SYSTEM", "Left1", 300 + value % 7);
        s.WriteNumber("SYSTEM", "Left2", 310 + value % 7);
        s.WriteNumber("SYSTEM", "Left3", 10 + value % 7);
        s.WriteNumber("SYSTEM", "LimitTop", 600 + value % 7);
        s.WriteNumber("SYSTEM", "LimitLeft", 20 + value % 7);
        group.Commit();
    }
}
BENCHMARK(BM_SettingsTenPositionWritesGrouped)->Unit(benchmark::kMillisecond);

}  // namespace
