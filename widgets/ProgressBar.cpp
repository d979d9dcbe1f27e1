/*
 * Keeps the share of time left as a fraction and paints it as a strip filled from the left, with
 * the rest of the bar drawn faintly in the same dimmed colour. Each setter asks for a repaint only
 * when what is drawn changes, and the filled width is worked out from the fraction and the present
 * width each time.
 */
#include "ProgressBar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void ProgressBar::setProgress(int64_t left, int64_t total) {
    // Example: 30 left of 120 gives 0.25, which fills 50 pixels of a 200-pixel bar.
    const double f =
        total <= 0 ? 1.0
                   : std::clamp(static_cast<double>(left) / static_cast<double>(total), 0.0, 1.0);
    const int before = filledWidth();
    fraction_ = f;
    // At a tick most bars move by less than a pixel: nothing to draw then.
    if (filledWidth() != before) update();
}

int ProgressBar::filledWidth() const { return static_cast<int>(std::lround(fraction_ * width())); }

void ProgressBar::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void ProgressBar::setDim(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == dim_) return;
    dim_ = percent;
    update();
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor c = color_;
    // At dim 50, red 200 becomes 100; alpha is kept.
    if (dim_ < 100) c.setRgb(c.red() * dim_ / 100, c.green() * dim_ / 100, c.blue() * dim_ / 100);
    QColor track = c;
    track.setAlpha(60);
    const int filled = filledWidth();
    p.fillRect(QRect(filled, 0, width() - filled, height()), track);
    p.fillRect(QRect(0, 0, filled, height()), c);
}
