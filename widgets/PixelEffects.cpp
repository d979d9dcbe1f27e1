#include "PixelEffects.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The blur runs on every caption change of a clock with a shadow; the column sums only vectorise
// at the higher optimisation level.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O3")
#endif

// Box passes over an 8-bit buffer of C channels per pixel. Outside the buffer counts as
// transparent. Sums are scaled by a 16-bit reciprocal instead of divided.
struct BoxDivisor {
    explicit BoxDivisor(int r) : mul((65536u + (2u * r + 1) / 2) / (2u * r + 1)) {}
    uchar operator()(uint32_t sum) const {
        return static_cast<uchar>(std::min<uint32_t>(255, (sum * mul + 32768) >> 16));
    }
    uint32_t mul;
};

template <int C>
void BoxPassRows(uchar* data, int w, int h, qsizetype stride, int r, std::vector<uchar>& line) {
    const BoxDivisor scale(r);
    line.resize(static_cast<size_t>(w) * C);
    for (int y = 0; y < h; ++y) {
        uchar* row = data + y * stride;
        std::memcpy(line.data(), row, static_cast<size_t>(w) * C);
        uint32_t sum[C] = {};
        for (int x = 0; x <= std::min(r, w - 1); ++x)
            for (int c = 0; c < C; ++c) sum[c] += line[x * C + c];
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < C; ++c) row[x * C + c] = scale(sum[c]);
            const int add = x + r + 1;
            const int sub = x - r;
            if (add < w)
                for (int c = 0; c < C; ++c) sum[c] += line[add * C + c];
            if (sub >= 0)
                for (int c = 0; c < C; ++c) sum[c] -= line[sub * C + c];
        }
    }
}

// All columns at once, so that memory is walked row by row; the rows that are still to be
// subtracted are kept in a ring of r + 1 rows.
void BoxPassColumns(uchar* data, int w, int h, qsizetype stride, int channels, int r,
                    std::vector<uint32_t>& sums, std::vector<uchar>& ring) {
    const BoxDivisor scale(r);
    const int n = w * channels;
    const int ringRows = r + 1;
    ring.resize(static_cast<size_t>(n) * ringRows);
    sums.assign(n, 0);
    for (int y = 0; y <= std::min(r, h - 1); ++y) {
        const uchar* src = data + y * stride;
        for (int i = 0; i < n; ++i) sums[i] += src[i];
    }
    for (int y = 0; y < h; ++y) {
        uchar* row = data + y * stride;
        uchar* saved = ring.data() + static_cast<size_t>(y % ringRows) * n;
        std::memcpy(saved, row, n);
        for (int i = 0; i < n; ++i) row[i] = scale(sums[i]);
        const int add = y + r + 1;
        const int sub = y - r;
        if (add < h) {
            const uchar* src = data + add * stride;
            for (int i = 0; i < n; ++i) sums[i] += src[i];
        }
        if (sub >= 0) {
            const uchar* src = ring.data() + static_cast<size_t>(sub % ringRows) * n;
            for (int i = 0; i < n; ++i) sums[i] -= src[i];
        }
    }
}

}  // namespace

// Three box passes come close to a Gaussian; each is a running sum, so the cost does not grow
// with the radius.
void Blur(uchar* data, int w, int h, qsizetype stride, int channels, int r) {
    if (r <= 0 || w <= 0 || h <= 0) return;
    std::vector<uchar> line;
    std::vector<uint32_t> sums;
    for (int pass = 0; pass < 3; ++pass) {
        if (channels == 4)
            BoxPassRows<4>(data, w, h, stride, r, line);
        else
            BoxPassRows<1>(data, w, h, stride, r, line);
        BoxPassColumns(data, w, h, stride, channels, r, sums, line);
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// A pixel's random number depends on its place and the look, not on the caption: digits that
// stay the same from one second to the next keep the same grain, so the clock does not shimmer.
uint32_t PixelHash(int x, int y, uint32_t seed) {
    return Mix(static_cast<uint32_t>(x) * 0x9E3779B1U ^ Mix(static_cast<uint32_t>(y) + seed));
}

void Spray(QImage& layer, int distance, uint32_t seed) {
    if (distance <= 0) return;
    const QImage source = layer.copy();
    const int w = layer.width();
    const int h = layer.height();
    const int span = 2 * distance + 1;
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t r = PixelHash(x, y, seed ^ 0x5bd1e995U);
            const int sx = x + static_cast<int>(r % span) - distance;
            const int sy = y + static_cast<int>((r >> 16) % span) - distance;
            out[x] = (sx >= 0 && sy >= 0 && sx < w && sy < h)
                         ? reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx]
                         : 0;
        }
    }
}

void Noise(QImage& layer, int amount, uint32_t seed) {
    if (amount <= 0) return;
    const int span = 2 * amount + 1;
    for (int y = 0; y < layer.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const QRgb px = row[x];
            const int a = qAlpha(px);
            if (a == 0) continue;
            // Premultiplied: the jitter is scaled by the pixel's coverage and kept within it.
            const int d = (static_cast<int>(PixelHash(x, y, seed) % span) - amount) * a / 255;
            row[x] = qRgba(std::clamp(qRed(px) + d, 0, a), std::clamp(qGreen(px) + d, 0, a),
                           std::clamp(qBlue(px) + d, 0, a), a);
        }
    }
}

// The rows and columns of the layer that hold any coverage.
QRect CoverageBounds(const QImage& layer) {
    const int w = layer.width();
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < layer.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            if (row[x] & 0xFF000000U) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The shadow: the layer's coverage, blurred, in the shadow colour and opacity. Large blurred
// shadows are worked out at half resolution and blown up again, which the blur hides; that keeps
// a big clock's shadow within a tick's budget.
void PaintShadow(QImage& image, const QImage& layer, QPoint layerDevicePos, QPoint deltaDevice,
                 int pass, bool halfResolution, const QColor& color, int opacityPercent) {
    const QRect ink = CoverageBounds(layer);
    if (ink.isEmpty()) return;
    const int f = (pass > 0 && halfResolution) ? 2 : 1;
    const int r = f == 2 ? std::max(1, (pass + 1) / 2) : pass;
    const int spread = 3 * r;  // in plane pixels
    const int pw = (ink.width() + f - 1) / f + 2 * spread;
    const int ph = (ink.height() + f - 1) / f + 2 * spread;
    // One zero pixel of border all round spares the blow-up below any bounds checks.
    const int stride = pw + 2;
    std::vector<uchar> buffer(static_cast<size_t>(stride) * (ph + 2), 0);
    uchar* plane = buffer.data() + stride + 1;
    const int inkW = ink.width();
    const int inkH = ink.height();
    if (f == 1) {
        for (int y = 0; y < inkH; ++y) {
            const auto* src =
                reinterpret_cast<const QRgb*>(layer.constScanLine(ink.top() + y)) + ink.left();
            uchar* dst = plane + static_cast<size_t>(y + spread) * stride + spread;
            for (int x = 0; x < inkW; ++x) dst[x] = static_cast<uchar>(src[x] >> 24);
        }
    } else {
        std::vector<uint16_t> acc(static_cast<size_t>(pw), 0);
        for (int y = 0; y < inkH; y += 2) {
            std::fill(acc.begin(), acc.end(), 0);
            for (int k = 0; k < 2 && y + k < inkH; ++k) {
                const auto* src =
                    reinterpret_cast<const QRgb*>(layer.constScanLine(ink.top() + y + k)) +
                    ink.left();
                for (int x = 0; x < inkW; ++x) {
                    auto& cell = acc[static_cast<size_t>((x >> 1) + spread)];
                    cell = static_cast<uint16_t>(cell + (src[x] >> 24));
                }
            }
            uchar* dst = plane + static_cast<size_t>((y >> 1) + spread) * stride;
            for (int x = 0; x < pw; ++x) dst[x] = static_cast<uchar>((acc[x] + 2) >> 2);
        }
    }
    Blur(plane, pw, ph, stride, 1, r);

    const int opacity = std::clamp(opacityPercent, 0, 100) * 256 / 100;
    QRgb shade[256];
    for (int v = 0; v < 256; ++v) {
        const int a = (v * opacity) >> 8;
        shade[v] = qRgba((color.red() * a + 127) / 255, (color.green() * a + 127) / 255,
                         (color.blue() * a + 127) / 255, a);
    }
    // Image pixel (origin + i) shows plane pixel i / f.
    const QPoint origin =
        layerDevicePos + deltaDevice + ink.topLeft() - QPoint(spread * f, spread * f);
    const int w = pw * f;
    const int h = ph * f;
    const int x0 = std::max(0, -origin.x());
    const int x1 = std::min(w, image.width() - origin.x());
    const int imageH = image.height();
    for (int y = 0; y < h; ++y) {
        const int iy = origin.y() + y;
        if (iy < 0 || iy >= imageH) continue;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(iy)) + origin.x();
        if (f == 1) {
            const uchar* src = plane + static_cast<size_t>(y) * stride;
            for (int x = x0; x < x1; ++x)
                if (src[x]) dst[x] = shade[src[x]];
            continue;
        }
        // Bilinear blow-up by two: each image pixel takes 3/4 of its own plane pixel and 1/4 of the
        // neighbour on its side, in both directions.
        const uchar* near = plane + static_cast<ptrdiff_t>(y >> 1) * stride;
        const uchar* far = near + ((y & 1) ? stride : -stride);
        for (int x = x0; x < x1; ++x) {
            const int p = x >> 1;
            const int po = (x & 1) ? p + 1 : p - 1;
            const int v = 9 * near[p] + 3 * near[po] + 3 * far[p] + far[po];
            if (v) dst[x] = shade[(v + 8) >> 4];
        }
    }
}

// The text layer over the shadow at the given opacity (0 to 255), both premultiplied.
void Compose(QImage& image, const QImage& layer, QPoint at, int opacity) {
    const int x0 = std::max(0, -at.x());
    const int x1 = std::min(layer.width(), image.width() - at.x());
    for (int y = std::max(0, -at.y()); y < layer.height() && y + at.y() < image.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y + at.y())) + at.x();
        for (int x = x0; x < x1; ++x) {
            QRgb s = src[x];
            if (s == 0) continue;
            if (opacity < 255)
                s = qRgba(Scale8(qRed(s), opacity), Scale8(qGreen(s), opacity),
                          Scale8(qBlue(s), opacity), Scale8(qAlpha(s), opacity));
            const uint32_t keep = 255 - qAlpha(s);
            const QRgb d = dst[x];
            dst[x] =
                keep == 0 || d == 0
                    ? s
                    : qRgba(qRed(s) + Scale8(qRed(d), keep), qGreen(s) + Scale8(qGreen(d), keep),
                            qBlue(s) + Scale8(qBlue(d), keep), qAlpha(s) + Scale8(qAlpha(d), keep));
        }
    }
}
