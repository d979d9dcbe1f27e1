/*
 * Builds the label looks: DesignLook sets the shared base, and each title copies it and changes
 * only its gradient and noise, or its shadow offset. With TextureMode 2 the renderer centres the
 * texture on the text box instead of tiling or stretching it.
 */
#include "DesignLooks.h"

namespace {
constexpr StoredColor kDarkRed = 64;  // red 64
constexpr StoredColor kPurple = 0x800080;
constexpr StoredColor kNavy = 0x800000;    // blue 128
constexpr StoredColor kMaroon = 0x000080;  // red 128
}  // namespace

LabelLook DesignLook() {
    LabelLook look;
    look.FontName = "楷体_GB2312";
    look.FontSize = 36;
    look.FontColor = 0;  // window text: black
    look.FontStyle = 0;
    look.Effect.Shadow = true;
    look.Effect.Gradual = true;
    look.Effect.GradualStartColor = kDarkRed;
    look.Effect.GradualEndColor = kPurple;
    look.Effect.TextureMode = 2;
    return look;
}

LabelLook DesignLookTitle1() {
    // Starting from the base keeps the font, shadow and texture mode.
    LabelLook look = DesignLook();
    look.Effect.GradualStartColor = kNavy;
    look.Effect.GradualEndColor = kMaroon;
    look.Effect.Noise = 1;
    return look;
}

LabelLook DesignLookTitle2() {
    LabelLook look = DesignLook();
    look.Effect.ShadowOffsetX = 1;
    look.Effect.ShadowOffsetY = 3;
    return look;
}
