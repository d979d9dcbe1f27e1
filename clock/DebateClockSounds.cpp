/*
 * Plays the clock's cue sounds through the sound port and shows a failing device's warning only
 * once. PlaySoundFile makes one existing file the port's only media item, opens and plays it, and
 * clears the failure flag when that works. A SoundError goes to ReportSoundFailure, which shows
 * the box only while soundFailureShown_ is false. SignalCue picks the stored path for a cue, then
 * always applies the cue's clock font, even when no file is set. PreloadSounds opens the
 * configured start, alarm and time-out files ahead, and PreviewCue plays a setting's sound only
 * while settings may be changed.
 */
#include "DebateClock.h"
#include "FileSystem.h"
#include "Keys.h"
#include "SettingsFile.h"
#include "TextHelpers.h"

namespace {

const char* const kSoundErrorCaption = "错误";
const char* const kSoundErrorText = "声音播放功能出错！ 但您可以在无声的状态下继续运行本程序！";

// An empty setting resolves to the program directory itself: a directory is not a sound.
bool SoundFileExists(const std::string& path) {
    return !path.empty() && files::IsRegularFile(path);
}

}  // namespace

// A dead device would otherwise raise a box at every countdown second: one box until a sound
// plays again or the appearance is reloaded.
void DebateClock::ReportSoundFailure() {
    if (soundFailureShown_) return;
    soundFailureShown_ = true;
    display_.ShowMessage(kSoundErrorCaption, kSoundErrorText, MessageIcon::Warning);
}

void DebateClock::PlaySoundFile(const std::string& path) {
    // A missing or empty path plays nothing and leaves the failure flag as it was.
    if (!SoundFileExists(path)) return;
    sound_.MediaFilesClear();
    sound_.MediaFilesAdd(path);
    sound_.SetMediaFileIndex(0);
    try {
        sound_.Open();
        sound_.Play();
        soundFailureShown_ = false;
    } catch (const SoundError&) {
        ReportSoundFailure();
    }
}

void DebateClock::SignalCue(Cue cue) {
    switch (cue) {
        case Cue::Start:
            PlaySoundFile(state_.SoundStart);
            break;
        case Cue::Alarm:
            PlaySoundFile(state_.SoundAlarm);
            break;
        case Cue::TimeOut:
            PlaySoundFile(state_.SoundOver);
            break;
    }
    ApplyClockFont(cue);
}

void DebateClock::PreloadSounds() {
    sound_.MediaFilesClear();
    for (const char* key : {keys::sound::kStart, keys::sound::kAlarm, keys::sound::kOver}) {
        const std::string path =
            ResolveFileName(settings_.ReadText(keys::sound::kSection, key, ""), programDir_);
        if (SoundFileExists(path)) sound_.MediaFilesAdd(path);
    }
    // With none of the three files present nothing is opened, so no failure can be reported here.
    if (sound_.MediaFilesCount() == 0) return;
    sound_.SetMediaFileIndex(0);
    try {
        sound_.Open();
    } catch (const SoundError&) {
        ReportSoundFailure();
    }
}

bool DebateClock::PreviewCue(const char* soundKey) {
    // Returns false without playing while a run is going on.
    if (!SettingsAllowed()) return false;
    PlaySoundFile(
        ResolveFileName(settings_.ReadText(keys::sound::kSection, soundKey, ""), programDir_));
    return true;
}
