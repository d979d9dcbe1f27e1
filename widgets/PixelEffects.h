#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>

// The pixel work of a label's effects, on premultiplied ARGB32 images. Each is deterministic: the
// same input and seed give the same pixels.

inline uint32_t Scale8(uint32_t v, uint32_t a) {  // v * a / 255, rounded
    uint32_t t = v * a + 128;
    return (t + (t >> 8)) >> 8;
}

// A well-mixed 32-bit hash of a value.
uint32_t Mix(uint32_t h);
// A pixel's random number, from its place and a seed.
uint32_t PixelHash(int x, int y, uint32_t seed);

// Three box passes of radius r over an 8-bit buffer of `channels` (1 or 4) per pixel, close to a
// Gaussian. Outside the buffer counts as transparent.
void Blur(uchar* data, int w, int h, qsizetype stride, int channels, int r);
inline void Blur(QImage& image, int r) {
    Blur(image.bits(), image.width(), image.height(), image.bytesPerLine(), 4, r);
}

// Each pixel takes the one at a random place up to `distance` away in each direction (transparent
// beyond the edge).
void Spray(QImage& layer, int distance, uint32_t seed);
// Each covered pixel's channels move together by a random amount up to ±amount, scaled by its
// coverage and kept within it.
void Noise(QImage& layer, int amount, uint32_t seed);

// The smallest rectangle holding every pixel with any coverage; empty when there is none.
QRect CoverageBounds(const QImage& layer);

// Paints onto `image` the layer's coverage, blurred by three passes of `pass`, in `color` at
// opacityPercent (0 to 100), placed at layerDevicePos + deltaDevice. With halfResolution a blurred
// shadow is worked out at half size and blown up again.
void PaintShadow(QImage& image, const QImage& layer, QPoint layerDevicePos, QPoint deltaDevice,
                 int pass, bool halfResolution, const QColor& color, int opacityPercent);

// The layer over the image at `at`, at the given opacity (0 to 255); the layer is clipped to the
// image.
void Compose(QImage& image, const QImage& layer, QPoint at, int opacity);
