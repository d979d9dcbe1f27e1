#pragma once

#include <string>

// Every section and key of kvora.ini, in the spelling the program writes. Matching is
// case-insensitive, so files that spell them otherwise ("Name_false", "BKfile") still read.
// Keys marked "new" were added after the Windows program: a file without them behaves as before,
// and that program ignores them.
namespace keys {

namespace system {
inline constexpr const char* kSection = "SYSTEM";
inline constexpr const char* kTopTitle = "toptitle";
inline constexpr const char* kTopTitle1 = "toptitle1";
inline constexpr const char* kNameTrue = "Name_True";
inline constexpr const char* kNameFalse = "Name_False";
inline constexpr const char* kShowGroupName = "ShowGroupName";
inline constexpr const char* kBkFile = "BKFile";
inline constexpr const char* kBkColor = "BKColor";
inline constexpr const char* kBkStyle = "BKStyle";
inline constexpr const char* kGifFile = "GIFFile";
inline constexpr const char* kShowButtons = "ShowButtons";
inline constexpr const char* kTop1 = "TOP1";
inline constexpr const char* kLeft1 = "Left1";
inline constexpr const char* kTop2 = "TOP2";
inline constexpr const char* kLeft2 = "Left2";
inline constexpr const char* kTop3 = "TOP3";
inline constexpr const char* kLeft3 = "Left3";
inline constexpr const char* kLableTop = "LableTop";  // sic: the Windows program's spelling
inline constexpr const char* kLimitTop = "LimitTop";
inline constexpr const char* kLimitLeft = "LimitLeft";
inline constexpr const char* kGifTop = "GifTop";
inline constexpr const char* kGifLeft = "GifLeft";
// new
inline constexpr const char* kScreen = "Screen";
inline constexpr const char* kConsole = "Console";
inline constexpr const char* kLayoutWidth = "LayoutWidth";
inline constexpr const char* kLayoutHeight = "LayoutHeight";
inline constexpr const char* kOvertimeBell = "OvertimeBell";
inline constexpr const char* kRecord = "Record";
inline constexpr const char* kSingleClockScale = "SingleClockScale";  // percent, 100 as before
inline constexpr const char* kDimInactive = "DimInactive";  // percent brightness, 100 as before
inline constexpr const char* kProgressBar = "ProgressBar";
inline constexpr const char* kFlashTimeOut = "FlashTimeOut";  // seconds, 0 for none
}  // namespace system

namespace timelabel {
inline constexpr const char* kSection = "TIMELABEL";
inline constexpr const char* kTop = "Top";
inline constexpr const char* kBold = "Bold";
inline constexpr const char* kUnderLine = "UnderLine";
inline constexpr const char* kAddZero = "AddZero";
}  // namespace timelabel

namespace sound {
inline constexpr const char* kSection = "SOUND";
inline constexpr const char* kStart = "Sound_Start";
inline constexpr const char* kAlarm = "Sound_Alarm";
inline constexpr const char* kOver = "Sound_Over";
inline constexpr const char* kCountdown = "Sound_DJS";
inline constexpr const char* kLimitA = "Sound_LimitA";
inline constexpr const char* kLimitB = "Sound_LimitB";
// new
inline constexpr const char* kOvertime = "Sound_Overtime";
inline constexpr const char* kVolume = "Volume";
inline constexpr const char* kMute = "Mute";
}  // namespace sound

// The stage programme: each key is a stem followed by the stage number ("Time3").
namespace group {
inline constexpr const char* kSection = "Group";
inline constexpr const char* kName = "Name";
inline constexpr const char* kTime = "Time";
inline constexpr const char* kAlarm = "Alarm";
inline constexpr const char* kCountdown = "DJS";
inline constexpr const char* kShow = "Show";
inline constexpr const char* kLimit = "Limit";
inline constexpr const char* kLimitShow = "Limit_Show";
inline constexpr const char* kLimitA = "LimitA";
inline constexpr const char* kLimitB = "LimitB";
inline constexpr const char* kShare = "Share";
inline constexpr const char* kBFirst = "Bfirst";
inline constexpr const char* kAlarmB = "AlarmF";
inline constexpr const char* kTimeB = "F";
// new
inline constexpr const char* kOvertime = "Overtime";
inline constexpr const char* kAutoSwitch = "AutoSwitch";
inline constexpr const char* kNeutral = "Neutral";
inline constexpr const char* kBells = "Bells";

inline std::string StageKey(const char* stem, int stage) { return stem + std::to_string(stage); }
}  // namespace group

// The hall on the local network; a file without the section keeps the server off.
namespace network {
inline constexpr const char* kSection = "NETWORK";
inline constexpr const char* kEnabled = "Enabled";  // flag, default 0
inline constexpr const char* kPort = "Port";        // default kDefaultPort
inline constexpr int kDefaultPort = 8765;
inline constexpr const char* kOscPort = "OscPort";  // UDP port for OSC; 0, the default, for off
// A tournament's broker: "host" or "host:port", empty (the default) for none; the room's name on
// it; TLS to it (flag, default 0). Credentials are never kept here.
inline constexpr const char* kBroker = "Broker";
inline constexpr const char* kRoom = "Room";
inline constexpr const char* kBrokerTls = "BrokerTls";
}  // namespace network

// Sections that hold a stored label look (TIMELABEL and Group hold one beside their own keys).
namespace look {
inline constexpr const char* kTitle1 = "Title1";
inline constexpr const char* kTitle2 = "Title2";
inline constexpr const char* kTimeLabel = "TimeLabel";
inline constexpr const char* kSideNames = "Label_True_False";
inline constexpr const char* kLimit = "Limit";
inline constexpr const char* kAlarm = "ALARM";
inline constexpr const char* kOver = "Over";
inline constexpr const char* kTxt = "TXT";
inline constexpr const char* kGroup = "Group";
}  // namespace look

// The 24 keys of a stored label look, in every section that holds one (see StoredFont.h).
namespace font {
inline constexpr const char* kFontSize = "FontSize";
inline constexpr const char* kFontName = "FontName";
inline constexpr const char* kFontColor = "FontColor";
inline constexpr const char* kFontStyle = "FontStyle";
inline constexpr const char* kAlpha = "Alpha";
inline constexpr const char* kBlur = "Blur";
inline constexpr const char* kNoise = "Noise";
inline constexpr const char* kSpray = "Spray";
inline constexpr const char* kAngle = "Angle";
inline constexpr const char* kOutline = "Outline";
inline constexpr const char* kHorzMirror = "HorzMirror";
inline constexpr const char* kVertMirror = "VertMirror";
inline constexpr const char* kShadow = "Shadow";
inline constexpr const char* kShadowAlpha = "ShadowAlpha";
inline constexpr const char* kShadowBlur = "ShadowBlur";
inline constexpr const char* kShadowColor = "ShadowColor";
inline constexpr const char* kShadowOffsetX = "ShadowOffsetX";
inline constexpr const char* kShadowOffsetY = "ShadowOffsetY";
inline constexpr const char* kGradual = "Gradual";
inline constexpr const char* kGradualStartColor = "GradualStartColor";
inline constexpr const char* kGradualEndColor = "GradualEndColor";
inline constexpr const char* kGradualStyle = "GradualStyle";
inline constexpr const char* kTexture = "Texture";
inline constexpr const char* kTextureMode = "TextureMode";
}  // namespace font

}  // namespace keys
