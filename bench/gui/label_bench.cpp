// What a clock costs at every caption change: the window re-renders the minutes and seconds once a
// second and the tenths digit every tick.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include "AALabel.h"
#include "DesignLooks.h"
#include "LabelRenderer.h"

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<const std::vector<unsigned char>> TextureBytes() {
    QImage picture(256, 256, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(128 + x / 2, 64 + random.bounded(64), 255 - y / 2));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
}

// The clock of a projector screen: 200 points, a soft shadow, a gradient and a texture.
LabelLook ClockLook(int points) {
    LabelLook look = DesignLook();
    look.FontSize = points;
    look.Effect.ShadowBlur = 10;
    look.Effect.ShadowOffsetX = 4;
    look.Effect.ShadowOffsetY = 4;
    look.Effect.Texture = true;
    look.Effect.TextureMode = 0;
    look.TextureJpeg = TextureBytes();
    return look;
}

const QString kClockCaptions[] = {u"12:34"_s, u"12:33"_s, u"12:32"_s, u"12:31"_s,
                                  u"12:30"_s, u"12:29"_s, u"12:28"_s, u"12:27"_s};

// A look met for the first time: its picture is decoded, then the caption laid out and drawn.
void BM_ClockCold(benchmark::State& state) {
    const LabelLook look = ClockLook(200);
    for (auto _ : state) benchmark::DoNotOptimize(RenderLabel(u"12:34"_s, look));
}
BENCHMARK(BM_ClockCold)->Unit(benchmark::kMillisecond);

void BM_ClockCaptionChange(benchmark::State& state) {
    const LabelLook look = ClockLook(200);
    LabelRenderer renderer;
    renderer.Render(kClockCaptions[0], look);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(renderer.Render(kClockCaptions[++i % 8], look));
}
BENCHMARK(BM_ClockCaptionChange)->Unit(benchmark::kMillisecond);

void BM_TenthsDigit(benchmark::State& state) {
    const LabelLook look = ClockLook(100);
    LabelRenderer renderer;
    int digit = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.Render(QString::number(++digit % 10), look));
}
BENCHMARK(BM_TenthsDigit)->Unit(benchmark::kMillisecond);

// The same through the widget, as a tick does it: new caption, resize, paint from the new cache.
void BM_ClockWidgetCaptionChange(benchmark::State& state) {
    AALabel label;
    label.setLook(ClockLook(200));
    QImage target(1200, 500, QImage::Format_ARGB32_Premultiplied);
    size_t i = 0;
    for (auto _ : state) {
        label.setCaption(kClockCaptions[++i % 8]);
        label.render(&target);
    }
}
BENCHMARK(BM_ClockWidgetCaptionChange)->Unit(benchmark::kMillisecond);

// A title in the window's design-time look, for scale.
void BM_DesignTitle(benchmark::State& state) {
    const LabelLook look = DesignLookTitle1();
    LabelRenderer renderer;
    for (auto _ : state) benchmark::DoNotOptimize(renderer.Render(u"全国大学生辩论赛"_s, look));
}
BENCHMARK(BM_DesignTitle)->Unit(benchmark::kMillisecond);

}  // namespace
