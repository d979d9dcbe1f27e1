/*
 * Paints the window's background as a gradient or flat colour, with an optional picture on top.
 * The widget fills its parent and follows its resizes through an event filter. Each setter marks
 * the composed pixmap stale, and composed() rebuilds it lazily at device resolution. paintEvent
 * then copies only the exposed rectangles from that pixmap.
 */
#include "Background.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

QRect PictureRect(PictureStyle style, QSize area, QSize picture) {
    const int W = area.width(), H = area.height();
    const int w = picture.width(), h = picture.height();
    switch (style) {
        case PictureStyle::Centred:
            // A picture larger than the area gets negative offsets and is clipped on every side;
            // for example, area 800×600 and picture 200×100 give (300, 250, 200, 100).
            return {(W - w) / 2, (H - h) / 2, w, h};
        case PictureStyle::FitTopLeft: {
            if (w <= 0 || h <= 0) return {0, 0, 0, 0};
            // Compare the aspect ratios in 64 bits: W * h can pass 2^31 for large pictures.
            if (int64_t{W} * h <= int64_t{H} * w)
                return {0, 0, W, static_cast<int>(int64_t{h} * W / w)};
            return {0, 0, static_cast<int>(int64_t{w} * H / h), H};
        }
        case PictureStyle::Stretched:
            return {0, 0, W, H};
        case PictureStyle::TopLeft:
        case PictureStyle::Tiled:
            break;
    }
    // TopLeft and Tiled fall through to here: the picture at its own size at the origin.
    return {0, 0, w, h};
}

Background::Background(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RzBK"));
    // The cached pixmap covers every exposed pixel, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (parent) {
        setGeometry(parent->rect());
        // Without the filter the background would keep its first size when the window is resized;
        // lower() places it beneath the existing siblings.
        parent->installEventFilter(this);
        lower();
    }
}

void Background::setGradient(const QColor& start, const QColor& stop) {
    if (start == start_ && stop == stop_) return;
    start_ = start;
    stop_ = stop;
    invalidate();
}

void Background::setGradientDirection(Qt::Orientation direction) {
    if (direction == direction_) return;
    direction_ = direction;
    invalidate();
}

void Background::setPictureVisible(bool visible) {
    if (visible == pictureVisible_) return;
    pictureVisible_ = visible;
    invalidate();
}

void Background::setPictureStyle(PictureStyle style) {
    if (style == style_) return;
    style_ = style;
    invalidate();
}

bool Background::setPictureStyle(int storedStyle) {
    if (storedStyle < 0 || storedStyle > 4) return false;
    setPictureStyle(static_cast<PictureStyle>(storedStyle));
    return true;
}

bool Background::loadPicture(const QString& fileName) {
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    // A failed read still replaces the picture, with a null image, so an earlier picture
    // disappears.
    QImage image = reader.read();  // a huge picture fails on Qt's allocation limit, not on RAM
    setPicture(image);
    return !image.isNull();
}

void Background::setPicture(const QImage& picture) {
    picture_ = picture;
    invalidate();
}

void Background::invalidate() {
    cacheValid_ = false;
    update();
}

void Background::compose() {
    const qreal dpr = devicePixelRatioF();
    // At least 1×1 so that a widget not yet sized still yields a non-null pixmap to paint from.
    const QSize logical = size().expandedTo(QSize(1, 1));
    cache_ = QPixmap(logical * dpr);
    cache_.setDevicePixelRatio(dpr);
    QPainter p(&cache_);
    const QRect r(QPoint(0, 0), logical);
    if (start_ == stop_) {
        p.fillRect(r, start_);
    } else {
        const QPointF end =
            direction_ == Qt::Vertical ? QPointF(0, r.height()) : QPointF(r.width(), 0);
        QLinearGradient g(QPointF(0, 0), end);
        g.setColorAt(0, start_);
        g.setColorAt(1, stop_);
        p.fillRect(r, g);
    }
    if (pictureVisible_ && !picture_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (style_ == PictureStyle::Tiled) {
            p.drawTiledPixmap(r, QPixmap::fromImage(picture_));
        } else {
            p.setClipRect(r);
            p.drawImage(PictureRect(style_, logical, picture_.size()), picture_);
        }
    }
    cacheValid_ = true;
}

QPixmap Background::composed() {
    // Also rebuilt when the widget's device size changed, as after a resize or a move to a screen
    // of another pixel ratio.
    if (!cacheValid_ || cache_.size() != size() * devicePixelRatioF()) compose();
    return cache_;
}

void Background::paintEvent(QPaintEvent* event) {
    const QPixmap& cache = composed();
    QPainter p(this);
    const qreal dpr = cache.devicePixelRatio();
    // Only what was exposed: the clock and its tenths digit apart are far less than their bounds.
    for (const QRect& r : event->region()) {
        // Exposed logical rectangles map to device pixels; at ratio 2, (10, 10, 50, 20) copies
        // (20, 20, 100, 40) from the cache.
        const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
        p.setClipRect(r);  // a plain rectangle keeps the copy on the raster engine's fast path
        p.drawPixmap(QRectF(r), cache, source);
    }
}

void Background::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

bool Background::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

#include "moc_Background.cpp"
