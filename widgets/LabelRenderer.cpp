#include "LabelRenderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Windows' classic defaults of the system colours, by index.
constexpr QRgb kSystemColors[] = {
    qRgb(200, 200, 200),  // 0 scroll bar
    qRgb(0, 0, 0),        // 1 desktop
    qRgb(153, 180, 209),  // 2 active caption
    qRgb(191, 205, 219),  // 3 inactive caption
    qRgb(240, 240, 240),  // 4 menu
    qRgb(255, 255, 255),  // 5 window
    qRgb(100, 100, 100),  // 6 window frame
    qRgb(0, 0, 0),        // 7 menu text
    qRgb(0, 0, 0),        // 8 window text
    qRgb(0, 0, 0),        // 9 caption text
    qRgb(180, 180, 180),  // 10 active border
    qRgb(244, 247, 252),  // 11 inactive border
    qRgb(171, 171, 171),  // 12 application workspace
    qRgb(51, 153, 255),   // 13 highlight
    qRgb(255, 255, 255),  // 14 highlighted text
    qRgb(240, 240, 240),  // 15 button face
    qRgb(160, 160, 160),  // 16 button shadow
    qRgb(109, 109, 109),  // 17 grey text
    qRgb(0, 0, 0),        // 18 button text
    qRgb(67, 78, 84),     // 19 inactive caption text
    qRgb(255, 255, 255),  // 20 button highlight
    qRgb(105, 105, 105),  // 21 3D dark shadow
    qRgb(227, 227, 227),  // 22 3D light
    qRgb(0, 0, 0),        // 23 info text
    qRgb(255, 255, 225),  // 24 info background
    qRgb(0, 0, 0),        // 25 (unused)
    qRgb(0, 102, 204),    // 26 hot light
    qRgb(185, 209, 234),  // 27 gradient active caption
    qRgb(215, 228, 242),  // 28 gradient inactive caption
    qRgb(51, 153, 255),   // 29 menu highlight
    qRgb(240, 240, 240),  // 30 menu bar
};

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

int PixelSizeFor(const LabelLook& look) {
    const int points = std::clamp(look.FontSize, LabelBounds::kMinPoints, LabelBounds::kMaxPoints);
    return std::max(1, static_cast<int>(std::lround(points * 4.0 / 3.0)));
}

QFont MakeFont(const LabelLook& look, int pixelSize) {
    QFont font(QString::fromStdString(look.FontName));
    font.setPixelSize(pixelSize);
    font.setBold(look.FontStyle & fsBold);
    font.setItalic(look.FontStyle & fsItalic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Everything that fixes where things go; the image is drawn from it.
struct Plan {
    QString text;
    int pixelSize = 1;
    QPainterPath glyphs;
    QPainterPath bars;      // underline and strike-out
    QRectF textBox;         // advance × line height, grown to the ink where glyphs overhang
    QRectF ink;             // what the glyphs cover: the gradient runs from edge to edge of it
    double angle = 0;       // degrees, counter-clockwise
    double stroke = 0;      // outline pen width, logical pixels
    double blurPass = 0;    // logical radius of each of three box passes over the text
    double spray = 0;       // logical scatter distance
    double shadowPass = 0;  // logical radius of each of three box passes over the shadow
    QSize layer;            // logical size of the text layer
    QPoint layerPos;        // its place in the image, logical
    QPoint shadowDelta;
    int shadowMargin = 0;
    QSize size;  // logical size of the image
};

Plan MakePlan(const QString& caption, const LabelLook& look, int pixelSize) {
    const LabelEffect& e = look.Effect;
    Plan p;
    p.pixelSize = pixelSize;
    p.text = caption.left(LabelBounds::kMaxCaptionChars);
    p.text.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QFont font = MakeFont(look, pixelSize);

    const QFontMetricsF fm(font);
    p.glyphs.setFillRule(Qt::WindingFill);
    p.glyphs.addText(0, fm.ascent(), font, p.text);
    const double advance = fm.horizontalAdvance(p.text);
    const double lineWidth = std::max(1.0, fm.lineWidth());
    if (look.FontStyle & fsUnderline)
        p.bars.addRect(QRectF(0, fm.ascent() + fm.underlinePos(), advance, lineWidth));
    if (look.FontStyle & fsStrikeOut)
        p.bars.addRect(
            QRectF(0, fm.ascent() - fm.strikeOutPos() - lineWidth / 2, advance, lineWidth));
    p.textBox = QRectF(0, 0, advance, fm.height());
    if (!p.glyphs.isEmpty()) p.ink = p.glyphs.boundingRect();
    if (!p.bars.isEmpty()) p.ink |= p.bars.boundingRect();
    if (p.ink.isEmpty()) p.ink = p.textBox;
    p.textBox |= p.ink;

    p.angle = e.Angle % 360;
    p.stroke = e.Outline ? std::max(1.0, pixelSize / 32.0) : 0.0;
    p.blurPass = std::min<int>(e.Blur, 100) / 100.0 * pixelSize / 4.0 / 3.0;
    p.spray = std::min<int>(e.Spray, 100) / 100.0 * pixelSize / 12.0;
    p.shadowPass = std::min<int>(e.ShadowBlur, 100) / 100.0 * pixelSize / 8.0 / 3.0;

    QTransform rotation;
    rotation.rotate(-p.angle);
    const QRectF turned = rotation.mapRect(QRectF(QPointF(0, 0), p.textBox.size()));
    // Room on every side, the same on both, so that a mirrored layer stays in place.
    const int margin = static_cast<int>(std::ceil(p.stroke / 2 + 3 * p.blurPass + p.spray)) + 2;
    p.layer = QSize(static_cast<int>(std::ceil(turned.width() - 1e-6)) + 2 * margin,
                    static_cast<int>(std::ceil(turned.height() - 1e-6)) + 2 * margin);

    QRect image(QPoint(0, 0), p.layer);
    if (e.Shadow) {
        p.shadowDelta = QPoint(e.ShadowOffsetX, e.ShadowOffsetY);
        p.shadowMargin =
            3 * p.shadowPass >= 0.5 ? static_cast<int>(std::ceil(3 * p.shadowPass)) + 2 : 0;
        const int m = p.shadowMargin;
        image |= QRect(QPoint(0, 0), p.layer).translated(p.shadowDelta).adjusted(-m, -m, m, m);
    }
    p.layerPos = -image.topLeft();
    p.size = image.size();
    return p;
}

// A caption far too long or a size far too large is drawn smaller rather than exhausting memory.
Plan BoundedPlan(const QString& caption, const LabelLook& look, qreal ratio) {
    int pixelSize = PixelSizeFor(look);
    Plan plan = MakePlan(caption, look, pixelSize);
    for (int attempt = 0; attempt < 4 && pixelSize > 1; ++attempt) {
        const double w = plan.size.width() * ratio;
        const double h = plan.size.height() * ratio;
        const double k =
            std::min({1.0, LabelBounds::kMaxImageSide / w, LabelBounds::kMaxImageSide / h,
                      std::sqrt(LabelBounds::kMaxImagePixels / (w * h))});
        if (k >= 1.0) break;
        pixelSize = std::max(1, static_cast<int>(pixelSize * k * 0.97));
        plan = MakePlan(caption, look, pixelSize);
    }
    return plan;
}

// Shaping a caption and turning its glyphs into outlines costs more than drawing a plain clock: a
// widget asks for the size and then for the image of the same caption, and a tenths digit comes
// back every second, so the last plans are kept. Font lookups change only with the font database,
// which empties the store, as does the end of the application whose fonts were looked up.
class PlanStore {
public:
    Plan Get(const QString& caption, const LabelLook& look, qreal ratio) {
        QMutexLocker locker(&mutex_);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return BoundedPlan(caption, look, ratio);
        if (app != owner_) Adopt(app);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->ratio == ratio && it->caption == caption && it->look == look) {
                if (it != entries_.begin()) std::rotate(entries_.begin(), it, it + 1);
                return entries_.front().plan;
            }
        }
        Plan plan = BoundedPlan(caption, look, ratio);
        if (entries_.size() >= kEntries) entries_.pop_back();
        entries_.insert(entries_.begin(), Entry{caption, look, ratio, plan});
        return plan;
    }

    void Clear() {
        QMutexLocker locker(&mutex_);
        entries_.clear();
    }

private:
    static constexpr size_t kEntries = 32;
    struct Entry {
        QString caption;
        LabelLook look;
        qreal ratio;
        Plan plan;
    };

    void Adopt(QCoreApplication* app) {
        entries_.clear();
        owner_ = app;
        qAddPostRoutine([] { Instance().Clear(); });
        if (auto* gui = qobject_cast<QGuiApplication*>(app))
            QObject::connect(gui, &QGuiApplication::fontDatabaseChanged, gui,
                             [] { Instance().Clear(); });
    }

public:
    // Never destroyed, so that no exit order matters; a plan holds no font, only outlines.
    static PlanStore& Instance() {
        static auto* store = new PlanStore;
        return *store;
    }

private:
    QMutex mutex_;
    QCoreApplication* owner_ = nullptr;
    std::vector<Entry> entries_;
};

QSize DeviceSize(QSize logical, qreal ratio) {
    const int w = std::clamp(static_cast<int>(std::ceil(logical.width() * ratio - 1e-9)), 1,
                             LabelBounds::kMaxImageSide);
    const int h = std::clamp(static_cast<int>(std::ceil(logical.height() * ratio - 1e-9)), 1,
                             LabelBounds::kMaxImageSide);
    return {w, h};
}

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

int DevicePass(double logicalPass, qreal ratio) {
    if (logicalPass * 3 < 0.5) return 0;
    return std::max(1, static_cast<int>(std::lround(logicalPass * ratio)));
}

// Colours along the gradient, from its start (0) to its end (kGradientSteps - 1).
constexpr int kGradientSteps = 1024;

struct Gradient {
    QRgb colors[kGradientSteps];
};

void FillGradient(Gradient& g, const LabelLook& look) {
    const QColor start = ColorFromStored(look.Effect.GradualStartColor);
    const QColor end = ColorFromStored(look.Effect.GradualEndColor);
    for (int i = 0; i < kGradientSteps; ++i) {
        const double t = double(i) / (kGradientSteps - 1);
        g.colors[i] = qRgb(qRound(start.red() + (end.red() - start.red()) * t),
                           qRound(start.green() + (end.green() - start.green()) * t),
                           qRound(start.blue() + (end.blue() - start.blue()) * t));
    }
}

inline uint32_t Scale8(uint32_t v, uint32_t a) {  // v * a / 255, rounded
    uint32_t t = v * a + 128;
    return (t + (t >> 8)) >> 8;
}

inline QRgb Over(QRgb top, QRgb base) {  // premultiplied top over opaque base
    const uint32_t keep = 255 - qAlpha(top);
    return qRgba(qRed(top) + Scale8(qRed(base), keep), qGreen(top) + Scale8(qGreen(base), keep),
                 qBlue(top) + Scale8(qBlue(base), keep), 255);
}

inline QRgb WithCoverage(QRgb color, uint32_t a) {
    return qRgba(Scale8(qRed(color), a), Scale8(qGreen(color), a), Scale8(qBlue(color), a), a);
}

// The glyphs were drawn in opaque white, so each pixel's alpha is its coverage. Here each covered
// pixel takes its colour from the gradient (or the font colour) and the texture picture, both
// fixed in the caption's own frame, so that they turn with it. Done in one pass over the layer
// rather than by compositing whole rectangles, which costs most where no glyph is.
void Colorize(QImage& layer, const Plan& plan, const LabelLook& look,
              const QTransform& textToDevice, const QImage& texture) {
    const LabelEffect& e = look.Effect;
    const QTransform toText = textToDevice.inverted();
    const QRgb fontColor = ColorFromStored(look.FontColor).rgb() | 0xFF000000U;
    std::unique_ptr<Gradient> gradient;
    if (e.Gradual) {
        gradient = std::make_unique<Gradient>();
        FillGradient(*gradient, look);
    }
    const int style = e.GradualStyle;
    const bool vertical = style == 2 || style == 3 || style == 5;
    const double gradStart = vertical ? plan.ink.top() : plan.ink.left();
    const double gradLength = std::max(1e-6, vertical ? plan.ink.height() : plan.ink.width());

    const QRectF& box = plan.textBox;
    const int tw = texture.width();
    const int th = texture.height();
    double texLeft = box.left(), texTop = box.top();
    if (e.TextureMode == 2) {
        texLeft = box.center().x() - tw / 2.0;
        texTop = box.center().y() - th / 2.0;
    }
    const double stretchX = box.width() > 0 ? tw / box.width() : 0;
    const double stretchY = box.height() > 0 ? th / box.height() : 0;

    const uchar* texBits = tw > 0 ? texture.constBits() : nullptr;
    const qsizetype texStride = texture.bytesPerLine();
    const double m11 = toText.m11(), m12 = toText.m12(), m21 = toText.m21(), m22 = toText.m22();
    const int w = layer.width();
    const int h = layer.height();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        const double py = y + 0.5;
        const double rowU = m21 * py + toText.dx();
        const double rowV = m22 * py + toText.dy();
        for (int x = 0; x < w; ++x) {
            const uint32_t a = qAlpha(row[x]);
            if (a == 0) continue;
            const double px = x + 0.5;
            const double u = m11 * px + rowU;
            const double v = m12 * px + rowV;
            QRgb color = fontColor;
            if (gradient) {
                double t = ((vertical ? v : u) - gradStart) / gradLength;
                t = std::clamp(t, 0.0, 1.0);
                if (style == 1 || style == 3) t = 1.0 - t;
                if (style == 4 || style == 5) t = std::abs(2.0 * t - 1.0);
                color = gradient->colors[static_cast<int>(t * (kGradientSteps - 1) + 0.5)];
            }
            if (tw > 0) {
                int tx, ty;
                if (e.TextureMode == 1) {
                    tx = std::clamp(static_cast<int>((u - box.left()) * stretchX), 0, tw - 1);
                    ty = std::clamp(static_cast<int>((v - box.top()) * stretchY), 0, th - 1);
                } else {
                    tx = static_cast<int>(std::floor(u - texLeft));
                    ty = static_cast<int>(std::floor(v - texTop));
                    if (e.TextureMode == 0) {
                        if (tx < 0 || tx >= tw) tx = ((tx % tw) + tw) % tw;
                        if (ty < 0 || ty >= th) ty = ((ty % th) + th) % th;
                    }
                }
                if (tx >= 0 && ty >= 0 && tx < tw && ty < th)
                    color =
                        Over(reinterpret_cast<const QRgb*>(texBits + ty * texStride)[tx], color);
            }
            row[x] = WithCoverage(color, a);
        }
    }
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

uint32_t LookSeed(const LabelLook& look) {
    const LabelEffect& e = look.Effect;
    uint32_t h = static_cast<uint32_t>(qHash(QString::fromStdString(look.FontName)));
    h = Mix(h ^ static_cast<uint32_t>(look.FontSize));
    h = Mix(h ^ (static_cast<uint32_t>(e.Noise) << 8 | e.Spray));
    return h;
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
                 int pass, int devicePixelSize, const LabelLook& look) {
    const LabelEffect& e = look.Effect;
    const QRect ink = CoverageBounds(layer);
    if (ink.isEmpty()) return;
    const int f = (pass > 0 && devicePixelSize >= 96) ? 2 : 1;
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

    const QColor color = ColorFromStored(e.ShadowColor);
    const int opacity = std::min<int>(e.ShadowAlpha, 100) * 256 / 100;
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

}  // namespace

QColor ColorFromStored(StoredColor color) {
    const auto value = static_cast<uint32_t>(color);
    if ((value & 0xFF000000U) == 0x80000000U) {
        const uint32_t index = value & 0xFFU;
        if (index < std::size(kSystemColors)) return QColor(kSystemColors[index]);
        return QColor(Qt::black);
    }
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

StoredColor StoredFromColor(const QColor& color) {
    return MakeStoredColor(color.red(), color.green(), color.blue());
}

QFont FontForLook(const LabelLook& look) {
    QFont font = MakeFont(look, PixelSizeFor(look));
    font.setUnderline(look.FontStyle & fsUnderline);
    font.setStrikeOut(look.FontStyle & fsStrikeOut);
    return font;
}

QSize LabelSize(const QString& caption, const LabelLook& look) {
    const QSize size = PlanStore::Instance().Get(caption, look, 1.0).size;
    return DeviceSize(size, 1.0);
}

QImage RenderLabel(const QString& caption, const LabelLook& look, qreal ratio) {
    if (!(ratio > 0) || ratio > 8) ratio = 1.0;
    const Plan plan = PlanStore::Instance().Get(caption, look, ratio);
    const LabelEffect& e = look.Effect;

    const QSize imageSize = DeviceSize(plan.size, ratio);
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    const QSize layerSize = DeviceSize(plan.layer, ratio);
    QImage layer(layerSize, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QTransform textToDevice;
        textToDevice.scale(ratio, ratio);
        textToDevice.translate(plan.layer.width() / 2.0, plan.layer.height() / 2.0);
        textToDevice.rotate(-plan.angle);
        textToDevice.translate(-plan.textBox.center().x(), -plan.textBox.center().y());

        const QImage texture = e.Texture ? TextureImage(look) : QImage();
        const bool plain = !e.Gradual && texture.isNull();
        const QColor ink = plain ? ColorFromStored(look.FontColor) : QColor(Qt::white);

        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setTransform(textToDevice);
        if (e.Outline) {
            QPen pen(ink, plan.stroke);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(plan.glyphs, pen);
            painter.strokePath(plan.bars, pen);
        } else {
            painter.fillPath(plan.glyphs, ink);
            painter.fillPath(plan.bars, ink);
        }
        painter.end();
        if (!plain) Colorize(layer, plan, look, textToDevice, texture);
    }

    const uint32_t seed = LookSeed(look);
    Spray(layer, static_cast<int>(std::lround(plan.spray * ratio)), seed);
    const int blurPass = DevicePass(plan.blurPass, ratio);
    if (blurPass > 0)
        Blur(layer.bits(), layer.width(), layer.height(), layer.bytesPerLine(), 4, blurPass);
    Noise(layer, e.Noise, seed);
    if (e.HorzMirror || e.VertMirror) layer = layer.mirrored(e.HorzMirror, e.VertMirror);

    const QPoint layerPos(static_cast<int>(std::lround(plan.layerPos.x() * ratio)),
                          static_cast<int>(std::lround(plan.layerPos.y() * ratio)));
    if (e.Shadow) {
        const QPoint delta(static_cast<int>(std::lround(plan.shadowDelta.x() * ratio)),
                           static_cast<int>(std::lround(plan.shadowDelta.y() * ratio)));
        PaintShadow(image, layer, layerPos, delta, DevicePass(plan.shadowPass, ratio),
                    static_cast<int>(plan.pixelSize * ratio), look);
    }
    if (e.Alpha > 0) Compose(image, layer, layerPos, std::min<int>(e.Alpha, 100) * 255 / 100);
    image.setDevicePixelRatio(ratio);
    return image;
}

namespace {

QImage DecodeTexture(const std::vector<unsigned char>& bytes) {
    QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&raw);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    // Decoding a huge picture at its own size could take gigabytes; the decoder scales it down
    // while reading instead.
    const int limit = LabelBounds::kMaxTextureSide;
    if (size.width() > limit || size.height() > limit) {
        QSize scaled = size.scaled(limit, limit, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct TextureCacheEntry {
    const void* key = nullptr;
    std::weak_ptr<const std::vector<unsigned char>> bytes;
    QImage image;
};

}  // namespace

QImage TextureImage(const LabelLook& look) {
    if (!look.HasTexture()) return {};
    static QMutex mutex;
    static std::vector<TextureCacheEntry> cache;
    QMutexLocker locker(&mutex);
    for (const auto& entry : cache) {
        if (entry.key == look.TextureJpeg.get() && entry.bytes.lock() == look.TextureJpeg)
            return entry.image;
    }
    QImage image = DecodeTexture(*look.TextureJpeg);
    std::erase_if(cache, [](const TextureCacheEntry& entry) { return entry.bytes.expired(); });
    if (cache.size() >= 8) cache.erase(cache.begin());
    cache.push_back({look.TextureJpeg.get(), look.TextureJpeg, image});
    return image;
}
