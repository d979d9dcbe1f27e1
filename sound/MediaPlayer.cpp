#include "MediaPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Names are UTF-8; a path made from a plain std::string would be read in the ANSI code page on
// Windows.
fs::path Utf8Path(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

// Where Debian's General MIDI sound fonts live; the first is the one the install scripts bring.
const std::vector<std::string> kDefaultFontDirs = {"/usr/share/sounds/sf2"};
const char* const kPreferredFonts[] = {"TimGM6mb.sf2", "default-GM.sf2"};

#ifdef _WIN32
// SDL_mixer's native MIDI: Windows' own synthesiser, so no sound font, and a load only reads
// the file, so no copies need preparing.
constexpr bool kSystemSynth = true;
#else
constexpr bool kSystemSynth = false;
#endif

enum class Kind { Wav, Midi };

uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint16_t Be16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }

bool ReadAt(std::ifstream& in, uint64_t offset, unsigned char* buf, size_t n) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
    return static_cast<size_t>(in.gcount()) == n;
}

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw SoundError("Cannot open " + path + ": " + why);
}

// The decoders would accept a WAV whose data runs past the end of the file (and play up to
// wherever it stops), so the chunk layout is checked here: a damaged file is refused instead.
constexpr uint32_t kMinWavRate = 2000;
constexpr uint32_t kMaxWavRate = 384000;
// Decoded at the device's 44.1 kHz stereo, ten minutes are about 100 MB: far more than any cue.
constexpr uint64_t kMaxWavSeconds = 600;

void CheckWav(std::ifstream& in, uint64_t size, const std::string& path) {
    bool haveFormat = false;
    uint32_t channels = 0, rate = 0, bits = 0;
    uint64_t pos = 12;
    for (int chunks = 0; chunks < 10000 && pos + 8 <= size; ++chunks) {
        unsigned char head[8];
        if (!ReadAt(in, pos, head, 8)) break;
        const uint64_t len = Le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (len < 16 || pos + 8 + len > size || !ReadAt(in, pos + 8, fmt, 16))
                Fail(path, "damaged WAV format chunk");
            channels = Le16(fmt + 2);
            rate = Le32(fmt + 4);
            bits = Le16(fmt + 14);
            if (channels == 0 || rate == 0 || bits == 0)
                Fail(path, "WAV format without channels, rate or sample size");
            // The mixer converts the whole sound to the device rate: a file that declares a
            // rate of a few hertz would grow a thousandfold in memory.
            if (rate < kMinWavRate || rate > kMaxWavRate)
                Fail(path, "WAV sample rate of " + std::to_string(rate) + " Hz");
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) Fail(path, "WAV data before its format");
            if (len == 0) Fail(path, "WAV without samples");
            if (pos + 8 + len > size) Fail(path, "truncated WAV");
            const uint64_t frameBytes = uint64_t(channels) * ((bits + 7u) / 8u);
            const uint64_t frames = len / std::max<uint64_t>(frameBytes, 1);
            if (frames / rate > kMaxWavSeconds) Fail(path, "WAV longer than a cue can be");
            return;
        }
        pos += 8 + len + (len & 1);
    }
    Fail(path, "WAV without sample data");
}

// A standard MIDI file: a sane header and every announced track present in full.
void CheckMidi(std::ifstream& in, uint64_t size, const std::string& path) {
    unsigned char head[14];
    if (!ReadAt(in, 0, head, 14)) Fail(path, "truncated MIDI header");
    const uint32_t headerLen = Be32(head + 4);
    const uint16_t format = Be16(head + 8);
    const uint16_t tracks = Be16(head + 10);
    const uint16_t division = Be16(head + 12);
    if (headerLen < 6 || format > 2 || tracks == 0 || division == 0)
        Fail(path, "damaged MIDI header");
    uint64_t pos = 8 + uint64_t(headerLen);
    int found = 0;
    while (found < tracks) {
        unsigned char chunk[8];
        if (pos + 8 > size || !ReadAt(in, pos, chunk, 8)) Fail(path, "truncated MIDI file");
        const uint64_t len = Be32(chunk + 4);
        if (pos + 8 + len > size) Fail(path, "truncated MIDI track");
        if (std::memcmp(chunk, "MTrk", 4) == 0) ++found;
        pos += 8 + len;
    }
}

// Decides by content, not by name: a renamed file still plays, and anything that is neither
// WAV nor MIDI is refused before a decoder guesses at it.
Kind Inspect(const std::string& path) {
    std::error_code ec;
    const fs::path file = Utf8Path(path);
    const fs::file_status st = fs::status(file, ec);
    if (ec || !fs::exists(st)) Fail(path, "no such file");
    if (!fs::is_regular_file(st)) Fail(path, "not a file");
    const uint64_t size = fs::file_size(file, ec);
    if (ec) Fail(path, ec.message());
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(path, "cannot be read");
    unsigned char magic[12];
    if (!ReadAt(in, 0, magic, sizeof magic)) Fail(path, "not a WAV or MIDI file");
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0) {
        CheckWav(in, size, path);
        return Kind::Wav;
    }
    if (std::memcmp(magic, "MThd", 4) == 0) {
        CheckMidi(in, size, path);
        return Kind::Midi;
    }
    Fail(path, "not a WAV or MIDI file");
}

// A sound font file that FluidSynth can at least start to read; anything else would load as an
// empty font and every MIDI file would play as silence.
bool LooksLikeSoundFont(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    unsigned char head[12];
    return ReadAt(in, 0, head, 12) && std::memcmp(head, "RIFF", 4) == 0 &&
           std::memcmp(head + 8, "sfbk", 4) == 0;
}

std::string FindSoundFont(const std::vector<std::string>& dirs) {
    std::error_code ec;
    for (const auto& dir : dirs) {
        for (const char* name : kPreferredFonts) {
            const fs::path p = fs::path(dir) / name;
            if (LooksLikeSoundFont(p)) return p.string();
        }
    }
    for (const auto& dir : dirs) {
        std::vector<std::string> found;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string ext = it->path().extension().string();
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if ((ext == ".sf2" || ext == ".sf3") && LooksLikeSoundFont(it->path()))
                found.push_back(it->path().string());
        }
        if (!found.empty()) {
            std::sort(found.begin(), found.end());
            return found.front();
        }
    }
    return {};
}

// Identifies one version of a file, so a prepared copy of an edited file is never played.
struct FileStamp {
    uintmax_t size = 0;
    fs::file_time_type mtime{};
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    std::error_code ec;
    FileStamp s;
    s.size = fs::file_size(Utf8Path(path), ec);
    s.mtime = fs::last_write_time(Utf8Path(path), ec);
    return s;
}

Mix_Music* LoadMusic(const std::string& path, Kind kind) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    return Mix_LoadMUSType_RW(rw, kind == Kind::Midi ? MUS_MID : MUS_WAV, 1);
}

}  // namespace

// Loading a MIDI file builds a FluidSynth synthesiser and reads the whole sound font into it,
// tens of milliseconds: far too long for a clock tick. So every MIDI file that has been opened
// gets a fresh, never-played copy prepared on a worker thread, and the next open of that file
// takes it at once. (A played copy is not reused: its synthesiser keeps the notes that were
// sounding when it was cut off.) Used copies are freed on the worker too.
struct MediaPlayer::Impl {
    bool audioInit = false;  // SDL's audio subsystem
    bool deviceOpen = false;
    bool mixInit = false;
    Mix_Music* music = nullptr;
    Kind kind = Kind::Wav;

    bool failedBefore = false;
    std::chrono::steady_clock::time_point lastFailure;
    std::chrono::milliseconds retryInterval{2000};

    std::vector<std::string> fontDirs = kDefaultFontDirs;
    bool fontSearched = false;
    std::string soundFont;
    std::string fontInUse;  // what SDL_mixer was told; spares were made with it

    struct Spare {
        FileStamp stamp;
        Mix_Music* music = nullptr;
    };
    // The cue sounds of a programme (start, alarm, countdown, time-out, two limit stops) with
    // room to spare.
    static constexpr size_t kMaxSpares = 8;
    std::map<std::string, Spare> spares;  // touched only on the caller's thread
    std::vector<Mix_Music*> retired;      // played MIDI copies waiting to be freed

    // The worker: frees what it is handed, then makes a spare of each queued file in turn, and
    // ends when nothing is left. Files queued while it runs are taken in the same run; each
    // copy can be taken as soon as it is made.
    std::thread job;
    std::mutex jobMutex;
    std::condition_variable jobProgress;
    bool jobRunning = false;             // guarded by jobMutex, as are the four below
    std::vector<std::string> jobPaths;   // queued in this run, in order
    std::vector<Mix_Music*> jobResults;  // the copies made of jobPaths[0 .. jobLoaded)
    size_t jobLoaded = 0;
    std::vector<Mix_Music*> jobFree;
    std::vector<FileStamp> jobStamps;  // caller's thread only, as is jobTaken
    size_t jobTaken = 0;

    void Work() {
        std::unique_lock lock(jobMutex);
        for (;;) {
            if (!jobFree.empty()) {
                std::vector<Mix_Music*> toFree;
                toFree.swap(jobFree);
                lock.unlock();
                for (Mix_Music* m : toFree) Mix_FreeMusic(m);
                lock.lock();
            } else if (jobLoaded < jobPaths.size()) {
                const std::string path = jobPaths[jobLoaded];
                lock.unlock();
                Mix_Music* copy = LoadMusic(path, Kind::Midi);
                lock.lock();
                jobResults[jobLoaded++] = copy;
                jobProgress.notify_all();
            } else {
                jobRunning = false;
                jobProgress.notify_all();
                return;
            }
        }
    }

    // Takes in the copies made so far; with `wait`, lets the worker finish first.
    void CollectJob(bool wait) {
        std::unique_lock lock(jobMutex);
        if (wait) jobProgress.wait(lock, [this] { return !jobRunning; });
        for (; jobTaken < jobLoaded; ++jobTaken) {
            Mix_Music* copy = jobResults[jobTaken];
            if (!copy) continue;
            auto old = spares.find(jobPaths[jobTaken]);
            if (old != spares.end()) retired.push_back(old->second.music);
            spares[jobPaths[jobTaken]] = Spare{jobStamps[jobTaken], copy};
        }
        if (jobRunning) return;
        lock.unlock();
        if (job.joinable()) job.join();
        jobPaths.clear();
        jobResults.clear();
        jobStamps.clear();
        jobLoaded = 0;
        jobTaken = 0;
    }

    // Waits until the worker has made the copy of `path` it has queued, not for the rest.
    void WaitFor(const std::string& path) {
        std::unique_lock lock(jobMutex);
        for (size_t i = jobTaken; i < jobPaths.size(); ++i) {
            if (jobPaths[i] != path) continue;
            jobProgress.wait(lock, [&] { return jobLoaded > i; });
            return;
        }
    }

    bool Queued(const std::string& path) {
        std::lock_guard lock(jobMutex);
        return std::find(jobPaths.begin() + static_cast<std::ptrdiff_t>(jobTaken), jobPaths.end(),
                         path) != jobPaths.end();
    }

    // Queues a spare of `prepare` (none when empty) and hands the worker the retired copies,
    // starting it when it is not running.
    void StartJob(const std::string& prepare) {
        if (prepare.empty() && retired.empty()) return;
        if (!prepare.empty() && Queued(prepare)) return;
        if (!prepare.empty() && spares.size() >= kMaxSpares && !spares.count(prepare)) {
            retired.push_back(spares.begin()->second.music);
            spares.erase(spares.begin());
        }
        const FileStamp stamp = prepare.empty() ? FileStamp{} : StampOf(prepare);
        std::unique_lock lock(jobMutex);
        jobFree.insert(jobFree.end(), retired.begin(), retired.end());
        retired.clear();
        if (!prepare.empty()) {
            jobPaths.push_back(prepare);
            jobResults.push_back(nullptr);
            jobStamps.push_back(stamp);
        }
        if (jobRunning) return;
        jobRunning = true;
        lock.unlock();
        if (job.joinable()) job.join();  // a run that has just ended
        job = std::thread([this] { Work(); });
    }

    void FreeSpares() {
        CollectJob(true);
        for (auto& [path, spare] : spares) Mix_FreeMusic(spare.music);
        spares.clear();
        for (Mix_Music* m : retired) Mix_FreeMusic(m);
        retired.clear();
    }

    // Takes the prepared copy of a MIDI file if it still matches the file; nullptr otherwise.
    Mix_Music* TakeSpare(const std::string& path) {
        auto it = spares.find(path);
        if (it == spares.end()) return nullptr;
        Spare spare = it->second;
        spares.erase(it);
        if (spare.stamp == StampOf(path)) return spare.music;
        retired.push_back(spare.music);
        return nullptr;
    }

    void CloseMusic() {
        if (!music && !previous) return;
        Mix_HaltMusic();
        // Freed on the worker: freeing a synthesiser takes milliseconds, and any free waits for
        // the audio thread.
        if (music) retired.push_back(music);
        if (previous) retired.push_back(previous);
        music = previous = nullptr;
    }

    // Every mixer call waits for the audio thread to let go of the device, which on a busy
    // machine can take milliseconds; so a new sound does not halt the old one itself: playing
    // the new one halts it in the same call, and the old one is freed on the worker.
    void SupersedeMusic() {
        if (!music) return;
        if (previous) {
            retired.push_back(music);  // opened and never played: nothing to halt
        } else {
            previous = music;
        }
        music = nullptr;
    }

    Mix_Music* previous = nullptr;  // what may still sound until the next play halts it
    int appliedVolume = -1;         // what the mixer was last told; -1 unknown

    void OpenDevice() {
        if (deviceOpen) return;
        const auto now = std::chrono::steady_clock::now();
        // A device that just failed is not tried again at once: each attempt may block the tick.
        if (failedBefore && now - lastFailure < retryInterval)
            throw SoundError("The audio device could not be opened");
        try {
            // Qt owns the process: no signal handlers, and only the audio part of SDL.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zandrel");
            SDL_SetMainReady();
            if (!audioInit) {
                if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
                    throw SoundError(std::string("No audio: ") + SDL_GetError());
                audioInit = true;
            }
            if (!mixInit) {
                Mix_Init(MIX_INIT_MID);
                mixInit = true;
            }
            if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
                const std::string why = Mix_GetError();
                // Let the next attempt start SDL's audio afresh; the driver may have come back.
                Mix_Quit();
                mixInit = false;
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                audioInit = false;
                throw SoundError("The audio device could not be opened: " + why);
            }
        } catch (const SoundError&) {
            failedBefore = true;
            lastFailure = std::chrono::steady_clock::now();
            throw;
        }
        failedBefore = false;
        deviceOpen = true;
        appliedVolume = -1;  // a freshly opened mixer starts at full volume
    }

    void CloseDevice() {
        CloseMusic();
        FreeSpares();
        fontInUse.clear();
        if (deviceOpen) Mix_CloseAudio();
        deviceOpen = false;
        appliedVolume = -1;
        if (mixInit) Mix_Quit();
        mixInit = false;
        if (audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInit = false;
    }

    const std::string& SoundFont() {
        if (!fontSearched) {
            soundFont = FindSoundFont(fontDirs);
            fontSearched = true;
        }
        return soundFont;
    }

    void UseSoundFont(const std::string& font) {
        if (font == fontInUse) return;
        // Copies prepared with another font would play with the wrong one.
        FreeSpares();
        Mix_SetSoundFonts(font.c_str());
        fontInUse = font;
    }
};

MediaPlayer::MediaPlayer() : impl_(std::make_unique<Impl>()) {}

MediaPlayer::~MediaPlayer() { Shutdown(); }

void MediaPlayer::Open() {
    // A good file ends what was open before when it plays; a bad one ends it at once.
    impl_->SupersedeMusic();
    try {
        OpenSelected();
    } catch (...) {
        impl_->CloseMusic();
        throw;
    }
}

void MediaPlayer::OpenSelected() {
    impl_->CollectJob(false);
    if (index_ < 0 || index_ >= MediaFilesCount()) throw SoundError("No sound file selected");
    const std::string& path = files_[static_cast<size_t>(index_)];
    const Kind kind = Inspect(path);
    impl_->OpenDevice();
    Mix_Music* music = nullptr;
    if (kind == Kind::Midi && !kSystemSynth) {
        const std::string& font = impl_->SoundFont();
        if (font.empty()) Fail(path, "no General MIDI sound font installed");
        // Wait for the worker only while it prepares this very file (a fresh load would take
        // longer), or for all of it when the font changes under it.
        if (font != impl_->fontInUse) {
            impl_->CollectJob(true);
        } else {
            impl_->WaitFor(path);
            impl_->CollectJob(false);
        }
        impl_->UseSoundFont(font);
        music = impl_->TakeSpare(path);
    }
    if (!music) music = LoadMusic(path, kind);
    if (!music) Fail(path, Mix_GetError());
    impl_->music = music;
    impl_->kind = kind;
    impl_->StartJob(kind == Kind::Midi && !kSystemSynth ? path : std::string());
}

bool MediaPlayer::PrepareMidi(const std::vector<std::string>& paths) {
    std::vector<std::string> midi;
    for (const std::string& path : paths) {
        try {
            if (Inspect(path) == Kind::Midi &&
                std::find(midi.begin(), midi.end(), path) == midi.end())
                midi.push_back(path);
        } catch (const SoundError&) {
            // Not a sound that could play: its cue reports it when it comes.
        }
    }
    if (midi.empty()) return true;
    const std::string font = kSystemSynth ? std::string() : impl_->SoundFont();
    if (font.empty() && !kSystemSynth) return false;
    try {
        impl_->OpenDevice();
    } catch (const SoundError&) {
        return false;
    }
    if (kSystemSynth) return true;  // the device is ready; the synthesiser is the system's
    impl_->CollectJob(font != impl_->fontInUse);
    impl_->UseSoundFont(font);
    for (const std::string& path : midi) {
        auto spare = impl_->spares.find(path);
        if (spare != impl_->spares.end() && spare->second.stamp == StampOf(path)) continue;
        impl_->StartJob(path);
    }
    return true;
}

void MediaPlayer::SetVolume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
    ApplyVolume();
}

void MediaPlayer::SetMuted(bool muted) {
    muted_ = muted;
    ApplyVolume();
}

// Also takes hold of a sound that is playing now.
void MediaPlayer::ApplyVolume() const {
    const int volume = muted_ ? 0 : volume_ * MIX_MAX_VOLUME / 100;
    if (volume == impl_->appliedVolume) return;
    Mix_VolumeMusic(volume);
    impl_->appliedVolume = volume;
}

void MediaPlayer::Play() {
    if (!impl_->music) return;
    ApplyVolume();
    // Loops count 1: one pass from the start. It also halts whatever still sounded.
    const bool played = Mix_PlayMusic(impl_->music, 1) == 0;
    if (!played) Mix_HaltMusic();
    if (impl_->previous) {
        impl_->retired.push_back(impl_->previous);
        impl_->previous = nullptr;
        impl_->StartJob(std::string());
    }
    if (!played) throw SoundError(std::string("Cannot play the sound: ") + Mix_GetError());
}

void MediaPlayer::Stop() { impl_->CloseMusic(); }

void MediaPlayer::Shutdown() { impl_->CloseDevice(); }

bool MediaPlayer::IsPlaying() const { return impl_->music && Mix_PlayingMusic() != 0; }

void MediaPlayer::SetSoundFontDirs(std::vector<std::string> dirs) {
    impl_->fontDirs = std::move(dirs);
    impl_->fontSearched = false;
}

std::string MediaPlayer::SoundFont() const { return impl_->SoundFont(); }

void MediaPlayer::SetDeviceRetryInterval(std::chrono::milliseconds interval) {
    impl_->retryInterval = interval;
}
