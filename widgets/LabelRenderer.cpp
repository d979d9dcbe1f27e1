#include "LabelRenderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "PixelEffects.h"
#include "QtText.h"

namespace {

int PixelSizeFor(const LabelLook& look) {
    const int points = std::clamp(look.FontSize, LabelBounds::kMinPoints, LabelBounds::kMaxPoints);
    return std::max(1, static_cast<int>(std::lround(points * 4.0 / 3.0)));
}

QFont MakeFont(const LabelLook& look, int pixelSize) {
    QFont font(ToQString(look.FontName));
    font.setPixelSize(pixelSize);
    font.setBold(look.FontStyle & fsBold);
    font.setItalic(look.FontStyle & fsItalic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Chinese faces (and WenQuanYi) come without a bold member, and glyph outlines get no synthetic
// emboldening, so a bold clock would look exactly like a plain one. Windows thickens such glyphs
// itself; so do we, when the bold outline is the plain one.
bool LacksBoldFace(const QFont& font) {
    if (!font.bold()) return false;
    QFont plain = font;
    plain.setBold(false);
    const QString probe = QStringLiteral("国8");
    QPainterPath bold;
    QPainterPath regular;
    bold.addText(0, 0, font, probe);
    regular.addText(0, 0, plain, probe);
    return bold == regular;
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
    double embolden = 0;    // synthetic bold: how much thicker each stem is drawn, logical
    double blurPass = 0;    // logical radius of each of three box passes over the text
    double spray = 0;       // logical scatter distance
    double shadowPass = 0;  // logical radius of each of three box passes over the shadow
    QSize layer;            // logical size of the text layer
    QPoint layerPos;        // its place in the image, logical
    QPoint shadowDelta;
    int shadowMargin = 0;
    QSize size;  // logical size of the image
};

Plan MakePlan(const QString& caption, const LabelLook& look, int pixelSize, bool figures) {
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
    // A twenty-fourth of the em, as FreeType emboldens.
    if (LacksBoldFace(font)) p.embolden = pixelSize / 24.0;
    const double advance = fm.horizontalAdvance(p.text);
    const double lineWidth = std::max(1.0, fm.lineWidth());
    if (look.FontStyle & fsUnderline)
        p.bars.addRect(QRectF(0, fm.ascent() + fm.underlinePos(), advance, lineWidth));
    if (look.FontStyle & fsStrikeOut)
        p.bars.addRect(
            QRectF(0, fm.ascent() - fm.strikeOutPos() - lineWidth / 2, advance, lineWidth));
    // Emboldened stems reach half the extra width past the advance on both sides; keeping that
    // room whatever the caption stops a running clock from shifting when a digit changes.
    const double grow = p.embolden / 2;
    p.textBox = QRectF(0, 0, advance, fm.height()).adjusted(-grow, -grow, grow, grow);
    if (figures) {
        // The band a clock's characters fill, the same for every caption, so a running clock keeps
        // its size; whatever reaches past it still grows the box below.
        QPainterPath digits;
        digits.addText(0, fm.ascent(), font, QStringLiteral("0123456789:+-"));
        const QRectF band = digits.boundingRect();
        p.textBox =
            QRectF(0, band.top(), advance, band.height()).adjusted(-grow, -grow, grow, grow);
    }
    if (!p.glyphs.isEmpty()) p.ink = p.glyphs.boundingRect().adjusted(-grow, -grow, grow, grow);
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
Plan BoundedPlan(const QString& caption, const LabelLook& look, qreal ratio, bool figures) {
    int pixelSize = PixelSizeFor(look);
    Plan plan = MakePlan(caption, look, pixelSize, figures);
    for (int attempt = 0; attempt < 4 && pixelSize > 1; ++attempt) {
        const double w = plan.size.width() * ratio;
        const double h = plan.size.height() * ratio;
        const double k =
            std::min({1.0, LabelBounds::kMaxImageSide / w, LabelBounds::kMaxImageSide / h,
                      std::sqrt(LabelBounds::kMaxImagePixels / (w * h))});
        if (k >= 1.0) break;
        pixelSize = std::max(1, static_cast<int>(pixelSize * k * 0.97));
        plan = MakePlan(caption, look, pixelSize, figures);
    }
    return plan;
}

QSize DeviceSize(QSize logical, qreal ratio) {
    const int w = std::clamp(static_cast<int>(std::ceil(logical.width() * ratio - 1e-9)), 1,
                             LabelBounds::kMaxImageSide);
    const int h = std::clamp(static_cast<int>(std::ceil(logical.height() * ratio - 1e-9)), 1,
                             LabelBounds::kMaxImageSide);
    return {w, h};
}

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

uint32_t LookSeed(const LabelLook& look) {
    const LabelEffect& e = look.Effect;
    uint32_t h = static_cast<uint32_t>(qHash(ToQString(look.FontName)));
    h = Mix(h ^ static_cast<uint32_t>(look.FontSize));
    h = Mix(h ^ (static_cast<uint32_t>(e.Noise) << 8 | e.Spray));
    return h;
}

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

}  // namespace

QFont FontForLook(const LabelLook& look) {
    QFont font = MakeFont(look, PixelSizeFor(look));
    font.setUnderline(look.FontStyle & fsUnderline);
    font.setStrikeOut(look.FontStyle & fsStrikeOut);
    return font;
}

// Shaping a caption and turning its glyphs into outlines costs more than drawing a plain clock: a
// widget asks for the size and then for the image of the same caption, and a tenths digit comes
// back every second, so the last plans are kept. Font lookups change only with the font database,
// which empties the store, as does a change of application (whose fonts were looked up).
struct LabelRenderer::Caches {
    static constexpr size_t kPlans = 32;
    static constexpr size_t kTextures = 8;
    struct PlanEntry {
        QString caption;
        LabelLook look;
        qreal ratio;
        Plan plan;
    };
    struct TextureEntry {
        const void* key = nullptr;
        std::weak_ptr<const std::vector<unsigned char>> bytes;
        QImage image;
    };

    QCoreApplication* owner = nullptr;
    QMetaObject::Connection fontsChanged;
    std::vector<PlanEntry> plans;
    std::vector<TextureEntry> textures;
    bool figures = false;
    int layouts = 0;

    ~Caches() { QObject::disconnect(fontsChanged); }

    void Adopt(QCoreApplication* app) {
        plans.clear();
        QObject::disconnect(fontsChanged);
        owner = app;
        if (auto* gui = qobject_cast<QGuiApplication*>(app))
            fontsChanged = QObject::connect(gui, &QGuiApplication::fontDatabaseChanged, gui,
                                            [this] { plans.clear(); });
    }

    Plan PlanFor(const QString& caption, const LabelLook& look, qreal ratio) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return BoundedPlan(caption, look, ratio, figures);
        if (app != owner) Adopt(app);
        for (auto it = plans.begin(); it != plans.end(); ++it) {
            if (it->ratio == ratio && it->caption == caption && it->look == look) {
                if (it != plans.begin()) std::rotate(plans.begin(), it, it + 1);
                return plans.front().plan;
            }
        }
        ++layouts;
        Plan plan = BoundedPlan(caption, look, ratio, figures);
        if (plans.size() >= kPlans) plans.pop_back();
        plans.insert(plans.begin(), PlanEntry{caption, look, ratio, plan});
        return plan;
    }
};

LabelRenderer::LabelRenderer() : caches_(std::make_unique<Caches>()) {}
LabelRenderer::~LabelRenderer() = default;

void LabelRenderer::SetFigureBox(bool on) {
    if (on == caches_->figures) return;
    caches_->figures = on;
    caches_->plans.clear();
}

bool LabelRenderer::FigureBox() const { return caches_->figures; }

void LabelRenderer::Clear() {
    caches_->plans.clear();
    caches_->textures.clear();
}

int LabelRenderer::LayoutCount() const { return caches_->layouts; }

QSize LabelRenderer::Size(const QString& caption, const LabelLook& look) {
    return DeviceSize(caches_->PlanFor(caption, look, 1.0).size, 1.0);
}

QImage LabelRenderer::Render(const QString& caption, const LabelLook& look, qreal ratio) {
    if (!(ratio > 0) || ratio > 8) ratio = 1.0;
    const Plan plan = caches_->PlanFor(caption, look, ratio);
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

        const QImage texture = e.Texture ? Texture(look) : QImage();
        const bool plain = !e.Gradual && texture.isNull();
        const QColor ink = plain ? ColorFromStored(look.FontColor) : QColor(Qt::white);

        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setTransform(textToDevice);
        if (e.Outline) {
            QPen pen(ink, plan.stroke + plan.embolden);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(plan.glyphs, pen);
            painter.strokePath(plan.bars, pen);
        } else {
            painter.fillPath(plan.glyphs, ink);
            painter.fillPath(plan.bars, ink);
            if (plan.embolden > 0) {
                QPen pen(ink, plan.embolden);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.strokePath(plan.glyphs, pen);
            }
        }
        painter.end();
        if (!plain) Colorize(layer, plan, look, textToDevice, texture);
    }

    const uint32_t seed = LookSeed(look);
    Spray(layer, static_cast<int>(std::lround(plan.spray * ratio)), seed);
    const int blurPass = DevicePass(plan.blurPass, ratio);
    if (blurPass > 0) Blur(layer, blurPass);
    Noise(layer, e.Noise, seed);
    if (e.HorzMirror || e.VertMirror) layer = layer.mirrored(e.HorzMirror, e.VertMirror);

    const QPoint layerPos(static_cast<int>(std::lround(plan.layerPos.x() * ratio)),
                          static_cast<int>(std::lround(plan.layerPos.y() * ratio)));
    if (e.Shadow) {
        const QPoint delta(static_cast<int>(std::lround(plan.shadowDelta.x() * ratio)),
                           static_cast<int>(std::lround(plan.shadowDelta.y() * ratio)));
        // Large blurred shadows are worked out at half size, which keeps a big clock's shadow
        // within a tick's budget.
        const bool halfResolution = static_cast<int>(plan.pixelSize * ratio) >= 96;
        PaintShadow(image, layer, layerPos, delta, DevicePass(plan.shadowPass, ratio),
                    halfResolution, ColorFromStored(e.ShadowColor), e.ShadowAlpha);
    }
    if (e.Alpha > 0) Compose(image, layer, layerPos, std::min<int>(e.Alpha, 100) * 255 / 100);
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage LabelRenderer::Texture(const LabelLook& look) {
    if (!look.HasTexture()) return {};
    auto& cache = caches_->textures;
    for (const auto& entry : cache) {
        if (entry.key == look.TextureJpeg.get() && entry.bytes.lock() == look.TextureJpeg)
            return entry.image;
    }
    QImage image = DecodeTexture(*look.TextureJpeg);
    std::erase_if(cache, [](const Caches::TextureEntry& entry) { return entry.bytes.expired(); });
    if (cache.size() >= Caches::kTextures) cache.erase(cache.begin());
    cache.push_back({look.TextureJpeg.get(), look.TextureJpeg, image});
    return image;
}

QSize LabelSize(const QString& caption, const LabelLook& look) {
    return LabelRenderer().Size(caption, look);
}

QImage RenderLabel(const QString& caption, const LabelLook& look, qreal ratio) {
    return LabelRenderer().Render(caption, look, ratio);
}

QImage TextureImage(const LabelLook& look) { return LabelRenderer().Texture(look); }
