#pragma once

#include <QMovie>
#include <QWidget>
#include <memory>

class QMouseEvent;

// The window's animation (GIFAnimator): plays a GIF file and sizes itself to its frames. When the
// file name is empty, or the file is missing or cannot be played, it shows the built-in
// 250 x 60 animation instead, so the corner of the window is never blank.
class GifAnimator : public QWidget {
    Q_OBJECT
public:
    static inline const QString kBuiltin = QStringLiteral(":/gif/builtin.gif");

    explicit GifAnimator(QWidget* parent = nullptr);
    ~GifAnimator() override;

    // Plays fileName; returns false when it fell back to the built-in animation.
    bool setFileName(const QString& fileName);
    // The file actually playing (kBuiltin for the fallback).
    QString playingFile() const;
    bool usingBuiltin() const { return playingFile() == kBuiltin; }
    QMovie* movie() const { return movie_.get(); }

    // Drawn at this multiple of the frames' own size (the layout's scale on another screen).
    qreal scale() const { return scale_; }
    void setScale(qreal scale);

    QSize sizeHint() const override;

signals:
    // For dragging by the window.
    void mousePressed(GifAnimator* animator, QMouseEvent* event);
    void mouseMoved(GifAnimator* animator, QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    static std::unique_ptr<QMovie> Open(const QString& fileName);
    void play(std::unique_ptr<QMovie> movie);

    std::unique_ptr<QMovie> movie_;
    qreal scale_ = 1.0;
};
