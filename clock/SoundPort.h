#pragma once

#include <stdexcept>
#include <string>

// Raised by Open when the audio device or the file cannot be opened.
class SoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The media player as the clock core sees it: a file list, an index, open and play.
class SoundPort {
public:
    virtual ~SoundPort() = default;
    virtual void MediaFilesClear() = 0;
    virtual void MediaFilesAdd(const std::string& path) = 0;
    virtual int MediaFilesCount() const = 0;
    virtual void SetMediaFileIndex(int index) = 0;
    // Opens the selected file, closing (and silencing) whatever was open; throws SoundError.
    virtual void Open() = 0;
    // Plays the opened file from its start and returns at once.
    virtual void Play() = 0;
};
