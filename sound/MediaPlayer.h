#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "SoundPort.h"

// Plays one WAV or MIDI file at a time through SDL2_mixer. The audio device is opened on first
// need and closed by Shutdown() or the destructor. The file's kind is told by its content; MIDI
// plays through FluidSynth with a General MIDI sound font found on the system, on Windows through
// the system's own synthesiser with no sound font. SDL_mixer's state is global, so a process has
// one player at a time.
class MediaPlayer : public SoundPort {
public:
    MediaPlayer();
    ~MediaPlayer() override;
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    std::vector<std::string>& MediaFiles() { return files_; }
    int MediaFileIndex() const { return index_; }

    void MediaFilesClear() override { files_.clear(); }
    void MediaFilesAdd(const std::string& path) override { files_.push_back(path); }
    int MediaFilesCount() const override { return static_cast<int>(files_.size()); }
    void SetMediaFileIndex(int index) override { index_ = index; }
    void Open() override;
    void Play() override;

    // Makes a spare copy of each MIDI file among `paths` on the worker thread, so that even the
    // first open of it takes a ready synthesiser instead of loading one; other files are passed
    // over. Opens the audio device when there is MIDI to prepare. False when no copy can be made
    // (no device or no sound font); the cue then reports it as it always has. On Windows nothing
    // needs preparing: it only opens the device.
    bool PrepareMidi(const std::vector<std::string>& paths);

    // Loudness of what plays from now on, 0 (silent) to 100 (as recorded); clamped.
    void SetVolume(int percent);
    int Volume() const { return volume_; }
    // While muted everything plays at volume 0, whatever SetVolume says; the volume is kept.
    void SetMuted(bool muted);
    bool Muted() const { return muted_; }

    void Stop();      // silences and closes the open file
    void Shutdown();  // also closes the audio device
    bool IsPlaying() const;

    // Directories searched for the MIDI sound font (TimGM6mb.sf2, then default-GM.sf2, then any
    // other .sf2/.sf3); Debian's /usr/share/sounds/sf2 unless set.
    void SetSoundFontDirs(std::vector<std::string> dirs);
    std::string SoundFont() const;  // the font MIDI files play with; empty when there is none
    // After a failed device open, Open does not try the device again before this much time has
    // passed (it throws at once instead), so a dead device cannot stall every countdown second.
    void SetDeviceRetryInterval(std::chrono::milliseconds interval);

private:
    struct Impl;
    std::vector<std::string> files_;
    int index_ = 0;
    int volume_ = 100;
    bool muted_ = false;
    void ApplyVolume() const;
    void OpenSelected();
    std::unique_ptr<Impl> impl_;
};
