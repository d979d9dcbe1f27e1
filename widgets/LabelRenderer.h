#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

#include "LabelLook.h"
#include "StoredColor.h"

// Drawing of an anti-aliased label, kept free of widget state so that it can be tested and
// measured on its own: the same caption, look and pixel ratio always give the same image.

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

// Draws labels. It keeps the layout of the captions it drew last and the texture pictures it
// decoded, so that a label asking again for the same caption or picture does not work it out
// anew; each label holds its own. For use on one thread.
class LabelRenderer {
public:
    LabelRenderer();
    ~LabelRenderer();
    LabelRenderer(const LabelRenderer&) = delete;
    LabelRenderer& operator=(const LabelRenderer&) = delete;

    // Logical size of the label: the caption's box after rotation, with room for outline, blur,
    // spray and shadow.
    QSize Size(const QString& caption, const LabelLook& look);
    // The label drawn into a transparent premultiplied ARGB image of Size × ratio pixels, with
    // that device pixel ratio set.
    QImage Render(const QString& caption, const LabelLook& look, qreal devicePixelRatio = 1.0);
    // The look's texture picture decoded (premultiplied ARGB), or a null image when there is none
    // or it cannot be read. Kept by the picture's shared bytes while they live.
    QImage Texture(const LabelLook& look);
    // On, a caption's box is only as high as the digits drawn, not the font's whole line: a
    // large clock then needs no room for accents and descenders it never shows.
    void SetFigureBox(bool on);
    bool FigureBox() const;
    // Forgets everything kept.
    void Clear();
    // How many times it has laid out a caption (shaped it and turned its glyphs into outlines);
    // answers from what it kept do not count.
    int LayoutCount() const;

private:
    struct Caches;
    std::unique_ptr<Caches> caches_;
};

// One-off forms that keep nothing.
QSize LabelSize(const QString& caption, const LabelLook& look);
QImage RenderLabel(const QString& caption, const LabelLook& look, qreal devicePixelRatio = 1.0);
QImage TextureImage(const LabelLook& look);
