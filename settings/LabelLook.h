#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FontStyle.h"

// Colours as stored in the settings file: red in the lowest byte, then green, then blue.
using StoredColor = int32_t;

inline constexpr StoredColor MakeStoredColor(int r, int g, int b) {
    return static_cast<StoredColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The twenty effect values of an anti-aliased label, each in the width it is kept in.
struct LabelEffect {
    uint8_t Alpha = 100;
    uint8_t Blur = 0;
    uint8_t Noise = 0;
    uint8_t Spray = 0;
    int16_t Angle = 0;
    bool Outline = false;
    bool HorzMirror = false;
    bool VertMirror = false;
    bool Shadow = false;
    uint8_t ShadowAlpha = 70;
    uint8_t ShadowBlur = 50;
    StoredColor ShadowColor = 0x808080;
    int8_t ShadowOffsetX = 2;
    int8_t ShadowOffsetY = 2;
    bool Gradual = false;
    StoredColor GradualStartColor = 0;
    StoredColor GradualEndColor = 0;
    uint8_t GradualStyle = 0;  // 0..5
    bool Texture = false;
    uint8_t TextureMode = 0;  // 0 tiled, 1 stretched, 2 centred, 3 normal

    bool operator==(const LabelEffect&) const = default;
};

// The whole look of a label: font and effect, plus the texture picture as JPEG bytes
// (shared, so copies of a look are cheap and a renderer can cache the decoded image by it).
struct LabelLook {
    std::string FontName = "宋体";
    int FontSize = 48;  // points
    StoredColor FontColor = 0;
    FontStyleSet FontStyle = 0;
    LabelEffect Effect;
    std::shared_ptr<const std::vector<unsigned char>> TextureJpeg;  // null: no picture held

    bool HasTexture() const { return TextureJpeg && !TextureJpeg->empty(); }

    // Pictures compare by content, so a look read back from its file equals the one written.
    bool SameTexture(const LabelLook& other) const {
        if (TextureJpeg == other.TextureJpeg) return true;
        if (!HasTexture() || !other.HasTexture()) return HasTexture() == other.HasTexture();
        return *TextureJpeg == *other.TextureJpeg;
    }
    bool operator==(const LabelLook& other) const {
        return FontName == other.FontName && FontSize == other.FontSize &&
               FontColor == other.FontColor && FontStyle == other.FontStyle &&
               Effect == other.Effect && SameTexture(other);
    }
};
