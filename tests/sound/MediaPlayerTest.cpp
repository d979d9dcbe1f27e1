// The media player against SDL's real mixer, with the disk audio driver standing in for a sound
// card: what the mixer would have sent to the speakers lands in a file that the tests read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MediaPlayer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kDeviceRate = 44100;  // the player opens the device at 44.1 kHz, 16-bit stereo

std::string SoundsDir() { return std::string(ZANDREL_SOURCE_DIR) + "/resources/sounds/"; }

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, uint16_t(v & 0xFFFF));
    Put16(s, uint16_t(v >> 16));
}

// A mono 16-bit sine WAV; `format` 1 is PCM, anything else a coding no decoder knows.
std::string ToneWav(double freq, double seconds, uint16_t format = 1, uint32_t rate = 22050) {
    const auto n = static_cast<uint32_t>(seconds * rate);
    std::string s = "RIFF";
    Put32(s, 36 + n * 2);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, format);
    Put16(s, 1);
    Put32(s, rate);
    Put32(s, rate * 2);
    Put16(s, 2);
    Put16(s, 16);
    s += "data";
    Put32(s, n * 2);
    for (uint32_t i = 0; i < n; ++i)
        Put16(s, uint16_t(int16_t(12000 * std::sin(2 * M_PI * freq * i / rate))));
    return s;
}

// What the disk driver wrote: the left channel of the 16-bit stereo stream.
struct Recording {
    std::vector<int16_t> left;

    static Recording Load(const fs::path& path) {
        const std::string raw = ReadBytes(path);
        Recording r;
        for (size_t i = 0; i + 4 <= raw.size(); i += 4)
            r.left.push_back(int16_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8)));
        return r;
    }
    static bool Loud(int16_t v) { return std::abs(int(v)) > 64; }
    // Index of the first and one past the last audible sample; {0, 0} for silence.
    std::pair<size_t, size_t> AudibleSpan() const {
        size_t first = left.size(), last = 0;
        for (size_t i = 0; i < left.size(); ++i)
            if (Loud(left[i])) {
                first = std::min(first, i);
                last = i + 1;
            }
        return first < last ? std::make_pair(first, last) : std::make_pair(size_t(0), size_t(0));
    }
    double AudibleSeconds() const {
        auto [a, b] = AudibleSpan();
        return double(b - a) / kDeviceRate;
    }
    int Peak() const {
        int p = 0;
        for (int16_t v : left) p = std::max(p, std::abs(int(v)));
        return p;
    }
    // The last stretch of sound that follows at least 0.2 s of silence.
    std::pair<size_t, size_t> LastSegment() const {
        auto [first, last] = AudibleSpan();
        size_t from = last, quiet = 0;
        for (size_t i = last; i > first && quiet < kDeviceRate / 5; --i) {
            if (Loud(left[i - 1])) {
                from = i - 1;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        return {from, last};
    }
    // Pitch from zero crossings over [from, to) samples.
    double Frequency(size_t from, size_t to) const {
        int crossings = 0;
        for (size_t i = from + 1; i < to; ++i)
            if ((left[i - 1] < 0) != (left[i] < 0)) ++crossings;
        return crossings / 2.0 / (double(to - from) / kDeviceRate);
    }
};

// Each test gets a fresh temporary directory and routes SDL's output into a file in it. The player
// reads the environment when it opens the device, so the test process's own setting is replaced.
class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zandrel-sound-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        audio_ = dir_ / "out.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", audio_.c_str(), 1);
    }
    void TearDown() override {
        player_.Shutdown();
        fs::remove_all(dir_);
    }

    fs::path Write(const std::string& name, const std::string& bytes) {
        WriteBytes(dir_ / name, bytes);
        return dir_ / name;
    }
    void OpenFile(const std::string& path) {
        player_.MediaFilesClear();
        player_.MediaFilesAdd(path);
        player_.SetMediaFileIndex(0);
        player_.Open();
    }
    void PlayFile(const std::string& path) {
        OpenFile(path);
        player_.Play();
    }
    // Lets the sound run out (bounded), closes the device so the file is complete, reads it.
    // The disk driver keeps the wall clock's pace at best, so a loaded machine stretches a
    // sound's few seconds: the bound only catches a sound that never ends.
    Recording Finish(std::chrono::milliseconds limit = 20000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (player_.IsPlaying() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(player_.IsPlaying()) << "still playing after " << limit.count() << " ms";
        std::this_thread::sleep_for(150ms);  // the last mixed buffers reach the file
        player_.Shutdown();
        return Recording::Load(audio_);
    }

    fs::path dir_;
    fs::path audio_;
    MediaPlayer player_;
};

struct CueSound {
    const char* file;
    double minSeconds;  // audible at least this long: played from the start to the end
    double maxSeconds;
};

void PrintTo(const CueSound& c, std::ostream* os) { *os << c.file; }

class CueSoundTest : public MediaPlayerTest, public ::testing::WithParamInterface<CueSound> {};

TEST_P(CueSoundTest, PlaysWholeAndAudible) {
    const CueSound& c = GetParam();
    ASSERT_NO_THROW(PlayFile(SoundsDir() + c.file));
    EXPECT_TRUE(player_.IsPlaying());
    const Recording r = Finish();
    EXPECT_GT(r.Peak(), 3000) << c.file;
    EXPECT_GE(r.AudibleSeconds(), c.minSeconds) << c.file;
    EXPECT_LE(r.AudibleSeconds(), c.maxSeconds) << c.file;
}

// The WAVs' lengths are what the generator makes; fades make the audible part a little shorter.
// The fanfare is about 2.2 s of notes plus the synthesiser's release.
INSTANTIATE_TEST_SUITE_P(
    DefaultCues, CueSoundTest,
    ::testing::Values(CueSound{"start.wav", 0.5, 0.65}, CueSound{"alarm.wav", 0.5, 0.85},
                      CueSound{"countdown.wav", 0.03, 0.3}, CueSound{"timeout.wav", 1.2, 1.55},
                      CueSound{"limit_a.wav", 0.25, 0.35}, CueSound{"limit_b.wav", 0.2, 0.3},
                      CueSound{"fanfare.mid", 1.5, 5.0}),
    [](const auto& p) {
        std::string n = p.param.file;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(MediaPlayerTest, SecondFileCutsTheFirstOff) {
    const fs::path longLow = Write("low.wav", ToneWav(300, 3.0));
    const fs::path shortHigh = Write("high.wav", ToneWav(1200, 0.25));
    PlayFile(longLow);
    std::this_thread::sleep_for(400ms);
    PlayFile(shortHigh);
    const Recording r = Finish();
    auto [first, last] = r.AudibleSpan();
    ASSERT_LT(first, last);
    // The 3 s tone stopped where the second one began.
    EXPECT_GT(r.AudibleSeconds(), 0.3);
    EXPECT_LT(r.AudibleSeconds(), 1.5);
    const size_t window = kDeviceRate / 10;
    EXPECT_NEAR(r.Frequency(first, first + window), 300, 30);
    EXPECT_NEAR(r.Frequency(last - window, last), 1200, 60);
}

TEST_F(MediaPlayerTest, MidiAfterWavAndWavAfterMidiStayOneAtATime) {
    const fs::path longLow = Write("low.wav", ToneWav(300, 3.0));
    PlayFile(longLow);
    std::this_thread::sleep_for(500ms);
    PlayFile(SoundsDir() + "fanfare.mid");
    std::this_thread::sleep_for(500ms);
    PlayFile(SoundsDir() + "countdown.wav");
    const Recording r = Finish();
    // 0.5 s of tone, 0.5 s of fanfare, a 0.09 s tick: far less than the 3 s tone or the fanfare,
    // and more than the tone and tick alone even when the driver falls behind the wall clock.
    EXPECT_GT(r.AudibleSeconds(), 0.7);
    EXPECT_LT(r.AudibleSeconds(), 1.8);
}

TEST_F(MediaPlayerTest, ReplaysFromTheStart) {
    const fs::path tone = Write("tone.wav", ToneWav(500, 0.5));
    PlayFile(tone);
    std::this_thread::sleep_for(300ms);
    player_.Play();  // again, without a new open
    const Recording r = Finish();
    // 0.3 s, then the whole half second once more: well over the 0.5 s of one play, even when
    // the driver falls behind the wall clock (it never runs ahead of it), and under two plays.
    EXPECT_GT(r.AudibleSeconds(), 0.6);
    EXPECT_LT(r.AudibleSeconds(), 0.95);
}

std::string RandomBytes(size_t n) {
    std::mt19937 gen(42);
    std::string s(n, '\0');
    for (char& c : s) c = char(gen() & 0xFF);
    return s;
}

struct BrokenFile {
    const char* name;
    std::string bytes;
};

// Files that must be refused with SoundError, never crash, and leave the player usable.
std::vector<BrokenFile> BrokenFiles() {
    const std::string wav = ReadBytes(SoundsDir() + "start.wav");
    const std::string midi = ReadBytes(SoundsDir() + "fanfare.mid");
    std::string wavHugeData = wav;
    wavHugeData[40] = wavHugeData[41] = wavHugeData[42] = char(0xFF);
    return {
        {"text.wav", "This is not a sound.\nJust some words in a text file.\n"},
        {"empty.wav", ""},
        {"truncated.wav", wav.substr(0, wav.size() / 2)},
        {"header_only.wav", wav.substr(0, 44)},
        {"data_size_past_end.wav", wavHugeData},
        {"unknown_coding.wav", ToneWav(440, 0.3, 0x7777)},
        {"random.mid", RandomBytes(4096)},
        {"truncated.mid", midi.substr(0, midi.size() - 20)},
        {"midi_header_only.mid", midi.substr(0, 14)},
        {"random.wav", RandomBytes(4096)},
        {"text.mid", "MThd but not really"},
        // Rates no cue is recorded at; at 1 Hz the mixer would convert 40 KB into gigabytes.
        {"rate_1hz.wav", ToneWav(0, 20000, 1, 1)},
        {"rate_1mhz.wav", ToneWav(440, 0.01, 1, 1'000'000)},
        {"eleven_minutes.wav", ToneWav(440, 660, 1, 2000)},
    };
}

TEST_F(MediaPlayerTest, BrokenFilesAreRefusedAndTheNextGoodFilePlays) {
    const fs::path tone = Write("tone.wav", ToneWav(440, 3.0));
    for (const BrokenFile& b : BrokenFiles()) {
        SCOPED_TRACE(b.name);
        PlayFile(tone);
        ASSERT_TRUE(player_.IsPlaying());
        const fs::path path = Write(b.name, b.bytes);
        EXPECT_THROW(OpenFile(path), SoundError);
        // The failed open closed what was playing, as any open does.
        EXPECT_FALSE(player_.IsPlaying());
        player_.Play();  // nothing open: nothing happens
        EXPECT_FALSE(player_.IsPlaying());
    }
    // A pause after the last refusal, then a good file: the recording ends with all of it. The
    // pause is well over the 0.2 s that parts the segments, since a busy machine shortens it.
    std::this_thread::sleep_for(600ms);
    PlayFile(Write("good.wav", ToneWav(800, 0.5)));
    const Recording r = Finish();
    auto [from, to] = r.LastSegment();
    EXPECT_NEAR(double(to - from) / kDeviceRate, 0.5, 0.05);
    EXPECT_NEAR(r.Frequency(from, to), 800, 40);
}

TEST_F(MediaPlayerTest, MissingFilesAndNoSelectionThrow) {
    player_.MediaFilesClear();
    player_.SetMediaFileIndex(0);
    EXPECT_THROW(player_.Open(), SoundError);  // empty list
    EXPECT_THROW(OpenFile((dir_ / "nothing-here.wav").string()), SoundError);
    EXPECT_THROW(OpenFile(dir_.string()), SoundError);  // an empty name resolves to a directory
    EXPECT_THROW(OpenFile(""), SoundError);
    player_.MediaFilesClear();
    player_.MediaFilesAdd(SoundsDir() + "start.wav");
    player_.SetMediaFileIndex(1);
    EXPECT_THROW(player_.Open(), SoundError);
    player_.SetMediaFileIndex(-1);
    EXPECT_THROW(player_.Open(), SoundError);
}

TEST_F(MediaPlayerTest, KindIsToldByContentNotByName) {
    const fs::path midiNamedWav = Write("fanfare.wav", ReadBytes(SoundsDir() + "fanfare.mid"));
    ASSERT_NO_THROW(PlayFile(midiNamedWav));
    std::this_thread::sleep_for(1s);
    player_.Shutdown();
    EXPECT_GT(Recording::Load(audio_).Peak(), 3000);
}

// A single quarter note, C5, at 120 beats a minute.
std::string OneNoteMidi() {
    const std::string track =
        std::string("\x00\x90\x48\x64\x83\x60\x80\x48\x00\x00\xff\x2f\x00", 13);
    std::string s = std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xe0MTrk\0\0\0", 21);
    s += char(track.size());
    return s + track;
}

TEST_F(MediaPlayerTest, MidiOpenedAgainStartsAgain) {
    const std::string fanfare = SoundsDir() + "fanfare.mid";
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_THROW(PlayFile(fanfare));
        std::this_thread::sleep_for(400ms);
    }
    // The disk driver writes at the wall clock's pace and falls behind on a busy machine: the
    // last start plays on a while so that what it wrote stays well above the mark.
    std::this_thread::sleep_for(600ms);
    player_.Shutdown();
    const Recording r = Recording::Load(audio_);
    // Sound all through the three starts, none of them silent.
    EXPECT_GT(r.AudibleSeconds(), 1.0);
    auto [first, last] = r.AudibleSpan();
    for (size_t at = first; at + kDeviceRate / 10 < last; at += kDeviceRate / 10) {
        int peak = 0;
        for (size_t i = at; i < at + kDeviceRate / 10; ++i)
            peak = std::max(peak, std::abs(int(r.left[i])));
        EXPECT_GT(peak, 300) << "quiet at " << double(at) / kDeviceRate << " s";
    }
}

TEST_F(MediaPlayerTest, AnEditedMidiFileIsReadAfresh) {
    const fs::path cue = Write("cue.mid", ReadBytes(SoundsDir() + "fanfare.mid"));
    PlayFile(cue);  // from now on a fresh copy of the fanfare waits for the next open
    std::this_thread::sleep_for(300ms);
    WriteBytes(cue, OneNoteMidi());
    player_.Stop();
    std::this_thread::sleep_for(700ms);  // silence enough to part the segments on a busy machine
    PlayFile(cue);
    const Recording r = Finish();
    auto [from, to] = r.LastSegment();
    // One half-second note and its release, not the fanfare's three seconds.
    EXPECT_LT(double(to - from) / kDeviceRate, 2.0);
    EXPECT_GT(double(to - from) / kDeviceRate, 0.3);
}

// MIDI cues prepared at load, each played for the first time afterwards in any order: each
// plays its own music in full; what is not MIDI or not there is passed over.
TEST_F(MediaPlayerTest, PreparedMidiCuesPlayTheirOwnMusic) {
    const fs::path fanfare = Write("fanfare.mid", ReadBytes(SoundsDir() + "fanfare.mid"));
    const fs::path note = Write("note.mid", OneNoteMidi());
    EXPECT_TRUE(player_.PrepareMidi({note.string(), SoundsDir() + "alarm.wav", fanfare.string(),
                                     (dir_ / "missing.mid").string(), note.string()}));
    PlayFile(note.string());  // may wait for its copy, never for the fanfare's
    std::this_thread::sleep_for(1500ms);
    PlayFile(fanfare.string());
    const Recording r = Finish();
    auto [from, to] = r.LastSegment();
    EXPECT_GT(double(to - from) / kDeviceRate, 2.0);  // the fanfare's three seconds
    auto [first, last] = r.AudibleSpan();
    EXPECT_LT(first, from);  // the note sounded before it
    EXPECT_GT(last, first);
}

// A file changed after its copy was prepared is read as it is now.
TEST_F(MediaPlayerTest, MidiEditedAfterPreparationIsReadAfresh) {
    const fs::path cue = Write("cue.mid", ReadBytes(SoundsDir() + "fanfare.mid"));
    ASSERT_TRUE(player_.PrepareMidi({cue.string()}));
    std::this_thread::sleep_for(300ms);
    WriteBytes(cue, OneNoteMidi());
    PlayFile(cue.string());
    const Recording r = Finish();
    auto [from, to] = r.LastSegment();
    EXPECT_LT(double(to - from) / kDeviceRate, 2.0);
    EXPECT_GT(double(to - from) / kDeviceRate, 0.3);
}

TEST_F(MediaPlayerTest, WithoutASoundFontNothingIsPreparedAndWavStillPlays) {
    fs::create_directories(dir_ / "no-fonts");
    player_.SetSoundFontDirs({(dir_ / "no-fonts").string()});
    EXPECT_FALSE(player_.PrepareMidi({SoundsDir() + "fanfare.mid"}));
    EXPECT_TRUE(player_.PrepareMidi({SoundsDir() + "limit_a.wav"}));
    ASSERT_NO_THROW(PlayFile(SoundsDir() + "limit_a.wav"));
    EXPECT_GT(Finish().Peak(), 3000);
}

TEST_F(MediaPlayerTest, WithoutASoundFontMidiFailsAndWavStillPlays) {
    fs::create_directories(dir_ / "no-fonts");
    player_.SetSoundFontDirs({(dir_ / "no-fonts").string()});
    EXPECT_EQ(player_.SoundFont(), "");
    EXPECT_THROW(PlayFile(SoundsDir() + "fanfare.mid"), SoundError);
    ASSERT_NO_THROW(PlayFile(SoundsDir() + "limit_a.wav"));
    EXPECT_GT(Finish().Peak(), 3000);
}

TEST_F(MediaPlayerTest, SoundFontSearchPrefersTheGeneralMidiFonts) {
    const fs::path a = dir_ / "a", b = dir_ / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    const std::string font("RIFF\x10\0\0\0sfbkLIST", 16);
    WriteBytes(a / "zz.sf2", font);
    WriteBytes(a / "mm.sf3", font);
    WriteBytes(a / "aa.sf2", "not a sound font");
    player_.SetSoundFontDirs({a.string(), b.string()});
    EXPECT_EQ(player_.SoundFont(), (a / "mm.sf3").string());  // no preferred name: first by name
    WriteBytes(b / "default-GM.sf2", font);
    player_.SetSoundFontDirs({a.string(), b.string()});
    EXPECT_EQ(player_.SoundFont(), (b / "default-GM.sf2").string());
    WriteBytes(b / "TimGM6mb.sf2", font);
    player_.SetSoundFontDirs({a.string(), b.string()});
    EXPECT_EQ(player_.SoundFont(), (b / "TimGM6mb.sf2").string());
}

TEST_F(MediaPlayerTest, ABrokenSoundFontIsNotUsed) {
    const fs::path fonts = dir_ / "fonts";
    fs::create_directories(fonts);
    WriteBytes(fonts / "TimGM6mb.sf2", RandomBytes(2048));
    player_.SetSoundFontDirs({fonts.string()});
    EXPECT_EQ(player_.SoundFont(), "");
    EXPECT_THROW(PlayFile(SoundsDir() + "fanfare.mid"), SoundError);
    ASSERT_NO_THROW(PlayFile(SoundsDir() + "countdown.wav"));
    EXPECT_GT(Finish().Peak(), 3000);
}

TEST_F(MediaPlayerTest, DeviceThatCannotOpenThrowsAndIsRetriedLater) {
    ::setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    const std::string file = SoundsDir() + "start.wav";
    EXPECT_THROW(OpenFile(file), SoundError);
    // Right after a failure the device is not tried again: still an error, and no device even
    // though a working driver is back.
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    EXPECT_THROW(OpenFile(file), SoundError);
    EXPECT_FALSE(fs::exists(audio_));
    // Once the wait is over, the device that came back is used.
    player_.SetDeviceRetryInterval(0ms);
    ASSERT_NO_THROW(PlayFile(file));
    EXPECT_GT(Finish().Peak(), 3000);
}

TEST_F(MediaPlayerTest, ShutdownClosesTheDeviceAndTheNextOpenReopensIt) {
    PlayFile(SoundsDir() + "timeout.wav");
    player_.Shutdown();
    EXPECT_FALSE(player_.IsPlaying());
    const Recording cut = Recording::Load(audio_);
    EXPECT_LT(cut.AudibleSeconds(), 1.0);
    ASSERT_NO_THROW(PlayFile(SoundsDir() + "limit_b.wav"));
    EXPECT_GT(Finish().Peak(), 3000);
}

}  // namespace

// The peak of one WAV tone played at each volume, and muted: the mixer scales the samples.
TEST_F(MediaPlayerTest, VolumeScalesAndMuteSilencesWhatIsPlayed) {
    const fs::path tone = Write("tone.wav", ToneWav(440, 0.3));
    PlayFile(tone);
    const int full = Finish().Peak();
    ASSERT_GT(full, 10000);

    player_.SetVolume(50);
    PlayFile(tone);
    const Recording half = Finish();
    EXPECT_NEAR(double(half.Peak()) / full, 0.5, 0.05);
    EXPECT_GT(half.AudibleSeconds(), 0.25);

    // Muted: the whole sound is still played through, as silence; the volume is kept.
    player_.SetMuted(true);
    player_.SetVolume(80);  // a volume set while muted does not unmute
    PlayFile(tone);
    EXPECT_TRUE(player_.IsPlaying());
    const Recording muted = Finish();
    EXPECT_GT(muted.left.size(), size_t(kDeviceRate / 4));
    EXPECT_EQ(muted.Peak(), 0);
    EXPECT_EQ(player_.Volume(), 80);

    player_.SetMuted(false);
    PlayFile(tone);
    EXPECT_NEAR(double(Finish().Peak()) / full, 0.8, 0.05);
}

TEST_F(MediaPlayerTest, MuteTakesHoldOfTheSoundPlayingNow) {
    const fs::path longTone = Write("long.wav", ToneWav(300, 2.0));
    PlayFile(longTone);
    std::this_thread::sleep_for(500ms);
    player_.SetMuted(true);
    const Recording r = Finish();
    // Up to 0.5 s was heard of the two seconds (less when the driver falls behind the wall
    // clock); the rest went out silent.
    EXPECT_GT(r.AudibleSeconds(), 0.15);
    EXPECT_LT(r.AudibleSeconds(), 1.0);
}

TEST_F(MediaPlayerTest, MutedMidiIsSilent) {
    if (player_.SoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
    player_.SetMuted(true);
    PlayFile(SoundsDir() + "fanfare.mid");
    // The synthesiser's dither may leave a least significant bit; nothing one could hear.
    const Recording r = Finish();
    EXPECT_LE(r.Peak(), 2);
    EXPECT_EQ(r.AudibleSeconds(), 0.0);
}
