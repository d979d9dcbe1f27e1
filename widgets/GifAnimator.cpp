/*
 * Loads movies through Open, which accepts only a resource path or an existing file whose first
 * frame decodes. play takes ownership, repaints on each frame, sizes the widget to frame times
 * scale and starts playback. setFileName falls back to the built-in resource when Open fails.
 * sizeHint and paintEvent both read the current frame and scale_, so a scale change needs no
 * reload.
 */
#include "GifAnimator.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

// The resources live in a static library: nothing references them, so register them by hand.
static void InitResources() {
    // The static local runs the registration only once, however many animators are built.
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

GifAnimator::GifAnimator(QWidget* parent) : QWidget(parent) {
    InitResources();
    setObjectName(QStringLiteral("GIFAnimator"));
    resize(250, 60);
    play(Open(kBuiltin));
}

GifAnimator::~GifAnimator() = default;

std::unique_ptr<QMovie> GifAnimator::Open(const QString& fileName) {
    if (fileName.isEmpty()) return nullptr;
    // Resource paths skip the file check.
    if (!fileName.startsWith(QLatin1Char(':')) && !QFileInfo(fileName).isFile()) return nullptr;
    auto movie = std::make_unique<QMovie>(fileName);
    // A valid header is not enough: a truncated or corrupt file must yield a first frame.
    if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentImage().isNull())
        return nullptr;
    return movie;
}

bool GifAnimator::setFileName(const QString& fileName) {
    auto movie = Open(fileName);
    const bool ok = movie != nullptr;
    // If the built-in also fails, play gets null and nothing is drawn.
    if (!ok) movie = Open(kBuiltin);
    play(std::move(movie));
    return ok;
}

QString GifAnimator::playingFile() const { return movie_ ? movie_->fileName() : QString(); }

void GifAnimator::play(std::unique_ptr<QMovie> movie) {
    // Replacing movie_ destroys the previous movie along with its connection.
    movie_ = std::move(movie);
    if (!movie_) {
        update();
        return;
    }
    connect(movie_.get(), &QMovie::frameChanged, this, [this] { update(); });
    // Without a frame the current size is kept.
    if (!movie_->currentImage().isNull()) resize(sizeHint());
    movie_->start();
    update();
}

void GifAnimator::setScale(qreal scale) {
    // Non-positive scales are ignored.
    if (scale <= 0 || scale == scale_) return;
    scale_ = scale;
    resize(sizeHint());
    update();
}

QSize GifAnimator::sizeHint() const {
    const QSize frame =
        movie_ && !movie_->currentImage().isNull() ? movie_->currentImage().size() : QSize(250, 60);
    // Example: 250 x 60 at scale 1.5 gives 375 x 90, never below 1 x 1.
    return (QSizeF(frame) * scale_).toSize().expandedTo(QSize(1, 1));
}

void GifAnimator::paintEvent(QPaintEvent*) {
    if (!movie_) return;
    QPainter p(this);
    // At scale 1 the frame is drawn as is; otherwise it is stretched smoothly over the widget.
    if (scale_ == 1.0) {
        p.drawPixmap(0, 0, movie_->currentPixmap());
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), movie_->currentPixmap());
}

void GifAnimator::mousePressEvent(QMouseEvent* event) {
    // Taken here so a press on the animation never reaches the window beneath.
    event->accept();
    emit mousePressed(this, event);
}

void GifAnimator::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    emit mouseMoved(this, event);
}

#include "moc_GifAnimator.cpp"
