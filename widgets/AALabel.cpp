#include "AALabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "LabelRenderer.h"

AALabel::AALabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Moves are reported without a button held too, as the window's drag code expects.
    setMouseTracking(true);
    refresh();
}

void AALabel::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    refresh();
}

void AALabel::setLook(const LabelLook& look) {
    if (look == look_) return;
    look_ = look;
    lookChanged();
    refresh();
}

void AALabel::setFontStyle(FontStyleSet styles) {
    if (styles == look_.FontStyle) return;
    look_.FontStyle = styles;
    lookChanged();
    refresh();
}

void AALabel::setFontSize(int points) {
    if (points == look_.FontSize) return;
    look_.FontSize = points;
    lookChanged();
    refresh();
}

void AALabel::setMaxWidth(int pixels) {
    pixels = std::max(pixels, 0);
    if (pixels == maxWidth_) return;
    maxWidth_ = pixels;
    // Pictures kept or drawn ahead may be of another size under the new limit.
    recent_.clear();
    ahead_.clear();
    refresh();
}

void AALabel::setFigureBox(bool on) {
    if (on == renderer_.FigureBox()) return;
    renderer_.SetFigureBox(on);
    recent_.clear();
    ahead_.clear();
    refresh();
}

int AALabel::naturalWidth() { return renderer_.Size(caption_, look_).width(); }

int AALabel::heightFor(const QString& caption) {
    return renderer_.Size(caption, Fitted(caption, look_)).height();
}

LabelLook AALabel::Fitted(const QString& caption, const LabelLook& look) {
    if (maxWidth_ <= 0) return look;
    const int width = renderer_.Size(caption, look).width();
    if (width <= maxWidth_) return look;
    LabelLook fitted = look;
    const int full = std::clamp(look.FontSize, LabelBounds::kMinPoints, LabelBounds::kMaxPoints);
    // Width grows about in proportion to the size: start there and step down to what fits.
    fitted.FontSize = std::max(LabelBounds::kMinPoints,
                               static_cast<int>(static_cast<qint64>(full) * maxWidth_ / width));
    while (fitted.FontSize > LabelBounds::kMinPoints &&
           renderer_.Size(caption, fitted).width() > maxWidth_)
        --fitted.FontSize;
    return fitted;
}

void AALabel::setTransparent(bool transparent) {
    if (transparent == transparent_) return;
    transparent_ = transparent;
    update();
}

void AALabel::setBackColor(const QColor& color) {
    if (color == backColor_) return;
    backColor_ = color;
    if (!transparent_) update();
}

void AALabel::setDim(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == dim_) return;
    dim_ = percent;
    dimmedValid_ = false;
    update();
}

void AALabel::setBlank(bool blank) {
    if (blank == blank_) return;
    blank_ = blank;
    update();
}

QSize AALabel::sizeHint() const { return size_; }

void AALabel::refresh() {
    cacheValid_ = false;
    const LabelLook shown = Fitted(caption_, look_);
    shownSize_ = shown.FontSize;
    size_ = renderer_.Size(caption_, shown);
    if (size() != size_) resize(size_);
    updateGeometry();
    update();
}

namespace {
constexpr size_t kRecentCount = 12;
// A round of ten tenths digits stays, or every tick draws one again: a magnified lone clock's
// digit takes some 210 KB on a full-HD screen, four times that on a 4K one.
constexpr qint64 kRecentBytes = 12 * 1024 * 1024;
// A clock and its tenths digit each need one picture per cue ahead; a few spare cover a cue
// prepared again with another caption.
constexpr size_t kAheadCount = 4;
}  // namespace

void AALabel::lookChanged() {
    // Let go of a moment later: freeing megabytes of a large clock's pictures takes a cue's tick
    // a good part of a millisecond.
    if (!recent_.empty()) {
        QTimer::singleShot(50, this, [old = std::move(recent_)] {});
        recent_.clear();
    }
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        if (it->look == look_) {
            recent_.push_back(Shown{it->caption, it->pixmap});
            it = ahead_.erase(it);
        } else {
            ++it;
        }
    }
}

void AALabel::prepareCaption(const QString& caption) {
    if (caption != caption_) pixmapFor(caption, devicePixelRatioF());
}

void AALabel::prepareLook(const LabelLook& look, const QString& caption) {
    if (look == look_) {
        prepareCaption(caption);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    for (const Ahead& a : ahead_) {
        if (a.caption == caption && a.pixmap.devicePixelRatio() == ratio && a.look == look) return;
    }
    ++renders_;
    ahead_.insert(
        ahead_.begin(),
        Ahead{look, caption,
              QPixmap::fromImage(renderer_.Render(caption, Fitted(caption, look), ratio))});
    if (ahead_.size() > kAheadCount) ahead_.resize(kAheadCount);
}

void AALabel::prepareSize(const LabelLook& look, const QString& caption) {
    renderer_.Size(caption, Fitted(caption, look));
}

QPixmap AALabel::pixmapFor(const QString& caption, qreal ratio) {
    for (auto it = recent_.begin(); it != recent_.end(); ++it) {
        if (it->caption == caption && it->pixmap.devicePixelRatio() == ratio) {
            std::rotate(recent_.begin(), it, it + 1);
            return recent_.front().pixmap;
        }
    }
    ++renders_;
    QPixmap pixmap = QPixmap::fromImage(renderer_.Render(caption, Fitted(caption, look_), ratio));
    recent_.insert(recent_.begin(), Shown{caption, pixmap});
    qint64 bytes = 0;
    size_t keep = 0;
    for (; keep < recent_.size() && keep < kRecentCount; ++keep) {
        const QPixmap& p = recent_[keep].pixmap;
        bytes += qint64(p.width()) * p.height() * 4;
        if (bytes > kRecentBytes) break;
    }
    recent_.resize(std::max<size_t>(keep, 1));
    return pixmap;
}

void AALabel::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    if (!cacheValid_ || cache_.devicePixelRatio() != ratio) {
        cache_ = pixmapFor(caption_, ratio);
        cacheValid_ = true;
        dimmedValid_ = false;
    }
    QPainter painter(this);
    if (!transparent_) painter.fillRect(rect(), backColor_);
    if (blank_) return;
    if (dim_ >= 100) {
        painter.drawPixmap(0, 0, cache_);
        return;
    }
    // Darkened on a copy: done on the window it would darken the background too.
    if (!dimmedValid_) {
        dimmed_ = cache_.copy();
        QPainter dark(&dimmed_);
        dark.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        dark.fillRect(QRect(QPoint(0, 0), dimmed_.size()),
                      QColor(0, 0, 0, (100 - dim_) * 255 / 100));
        dimmedValid_ = true;
    }
    painter.drawPixmap(0, 0, dimmed_);
}

// Mouse events are taken here and not passed to the window beneath: a double click on a label
// must not count as one on the background.
void AALabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit mousePressed(this, event);
}

void AALabel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    emit mouseMoved(this, event);
}

void AALabel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit doubleClicked(this);
}

void AALabel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit mouseLeft(this);
}

void AALabel::changeEvent(QEvent* event) {
    // A move to a screen of another pixel ratio is caught in paintEvent; a new widget font or
    // palette does not concern a label whose look is its own.
    QWidget::changeEvent(event);
}
