#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Keys.h"
#include "LabelLook.h"

class SettingsFile;

// How a stored integer becomes an effect value, and which editor shows it.
enum class EffectKind {
    Number,  // cut to the member's width, not range-checked
    Flag,    // a stored flag
    Color,   // a whole stored colour
    Choice,  // cut to the member's width; past the last choice it reads as the first
};

using EffectMember =
    std::variant<uint8_t LabelEffect::*, int8_t LabelEffect::*, int16_t LabelEffect::*,
                 bool LabelEffect::*, StoredColor LabelEffect::*>;

// One of the twenty effect values of a stored look.
struct EffectField {
    const char* key;
    EffectKind kind;
    EffectMember member;
    // The range an editor offers (Choice: 0 to the last choice); what is read is not bounded by it.
    int min = 0;
    int max = 0;

    int32_t Get(const LabelEffect& effect) const;
    // The value cut to the member's width, as a stored integer is taken in.
    void Set(LabelEffect& effect, int32_t value) const;
};

// In the order they are written.
inline constexpr std::array<EffectField, 20> kEffectFields = {{
    {keys::font::kAlpha, EffectKind::Number, &LabelEffect::Alpha, 0, 100},
    {keys::font::kBlur, EffectKind::Number, &LabelEffect::Blur, 0, 100},
    {keys::font::kNoise, EffectKind::Number, &LabelEffect::Noise, 0, 255},
    {keys::font::kSpray, EffectKind::Number, &LabelEffect::Spray, 0, 100},
    {keys::font::kAngle, EffectKind::Number, &LabelEffect::Angle, -360, 360},
    {keys::font::kOutline, EffectKind::Flag, &LabelEffect::Outline},
    {keys::font::kHorzMirror, EffectKind::Flag, &LabelEffect::HorzMirror},
    {keys::font::kVertMirror, EffectKind::Flag, &LabelEffect::VertMirror},
    {keys::font::kShadow, EffectKind::Flag, &LabelEffect::Shadow},
    {keys::font::kShadowAlpha, EffectKind::Number, &LabelEffect::ShadowAlpha, 0, 100},
    {keys::font::kShadowBlur, EffectKind::Number, &LabelEffect::ShadowBlur, 0, 100},
    {keys::font::kShadowColor, EffectKind::Color, &LabelEffect::ShadowColor},
    {keys::font::kShadowOffsetX, EffectKind::Number, &LabelEffect::ShadowOffsetX, -20, 20},
    {keys::font::kShadowOffsetY, EffectKind::Number, &LabelEffect::ShadowOffsetY, -20, 20},
    {keys::font::kGradual, EffectKind::Flag, &LabelEffect::Gradual},
    {keys::font::kGradualStartColor, EffectKind::Color, &LabelEffect::GradualStartColor},
    {keys::font::kGradualEndColor, EffectKind::Color, &LabelEffect::GradualEndColor},
    {keys::font::kGradualStyle, EffectKind::Choice, &LabelEffect::GradualStyle, 0, 5},
    {keys::font::kTexture, EffectKind::Flag, &LabelEffect::Texture},
    {keys::font::kTextureMode, EffectKind::Choice, &LabelEffect::TextureMode, 0, 3},
}};

// The field of an effect key (exact spelling), or null.
const EffectField* FindEffectField(std::string_view key);

// All 24 keys of a stored look in the order they are written: the four font keys, then the
// effect keys.
const std::array<const char*, 24>& StoredFontKeys();

// The program file's directory, ending in '/'.
std::string ExeDir();

// The per-user place for texture pictures, ending in '/': $XDG_DATA_HOME/zandrel/textures/, or
// ~/.local/share/zandrel/textures/ when XDG_DATA_HOME is unset or not absolute; empty when
// neither variable gives a place.
std::string UserTextureDir();

// Where texture pictures are kept, in the order they are looked for; the first is where they are
// written. Beside the program file when its directory is writable; otherwise the per-user place
// first, then beside the program file.
std::vector<std::string> TexturePlaces(const std::string& exeDir, bool exeDirWritable,
                                       const std::string& userDir);

// Writes the 24 keys of a look into a section, and the texture picture (when one is held)
// as section + ".jpg" in the first of the texture places for exeDir, made when missing.
// Raises SettingsWriteError when the picture cannot be written.
void WriteStoredFont(SettingsFile& settings, const LabelLook& look, std::string_view section,
                     const std::string& exeDir);
// Reads a look from a section; missing effect keys leave the look's current values. The texture
// picture is the first one found in the texture places for exeDir.
void ReadStoredFont(const SettingsFile& settings, LabelLook& look, std::string_view section,
                    const std::string& exeDir);
