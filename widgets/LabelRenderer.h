#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include "LabelLook.h"

// Drawing of an anti-aliased label, kept free of widget state so that it can be tested and
// measured on its own: the same caption, look and pixel ratio always give the same image.

// Stored colours hold red in the lowest byte; a value with 0x80 in its highest byte names one of
// the Windows system colours, mapped here to their classic default values.
QColor ColorFromStored(StoredColor color);
StoredColor StoredFromColor(const QColor& color);

// The look's font at its size in points, taken at 96 dots per inch as the stored sizes were meant
// (36 points is 48 pixels high). The size is bounded to what a screen can show.
QFont FontForLook(const LabelLook& look);

// Bounds applied while drawing only; the look itself keeps whatever was stored.
namespace LabelBounds {
inline constexpr int kMinPoints = 1;
inline constexpr int kMaxPoints = 1000;
inline constexpr int kMaxImageSide = 8192;            // device pixels
inline constexpr qint64 kMaxImagePixels = 8'000'000;  // about four full-HD screens
inline constexpr int kMaxTextureSide = 2048;  // decoded texture pictures are scaled down to this
inline constexpr int kMaxCaptionChars = 4096;
}  // namespace LabelBounds

// Logical size of the label: the caption's box after rotation, with room for outline, blur,
// spray and shadow.
QSize LabelSize(const QString& caption, const LabelLook& look);

// The label drawn into a transparent premultiplied ARGB image of LabelSize × ratio pixels,
// with that device pixel ratio set.
QImage RenderLabel(const QString& caption, const LabelLook& look, qreal devicePixelRatio = 1.0);

// The look's texture picture decoded (premultiplied ARGB), or a null image when there is none or it
// cannot be read. Decoded once per picture: the result is cached by the picture's shared bytes.
QImage TextureImage(const LabelLook& look);
