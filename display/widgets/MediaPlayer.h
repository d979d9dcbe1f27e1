#pragma once

#include <string>
#include <vector>

#include "SoundPort.h"

// Plays one WAV or MIDI file at a time through SDL2_mixer. The audio device is opened on first
// need and closed by Shutdown() or the destructor.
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

    void Stop();      // silences and closes the open file
    void Shutdown();  // also closes the audio device
    bool IsPlaying() const;

private:
    struct Impl;
    std::vector<std::string> files_;
    int index_ = 0;
    Impl* impl_;
};
