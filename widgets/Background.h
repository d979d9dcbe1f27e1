#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include "StoredColor.h"

// How the picture sits on the background; the values are those stored as "BKStyle".
enum class PictureStyle { Centred = 0, TopLeft = 1, FitTopLeft = 2, Stretched = 3, Tiled = 4 };

// Where a picture of `picture` size is drawn in an area of `area` size for the styles that draw
// it once (Tiled gives the first tile). Integer arithmetic, truncating toward zero.
QRect PictureRect(PictureStyle style, QSize area, QSize picture);

// The window's background (RzBK): a two-colour gradient, with a picture on top when one is
// switched on. Fills its parent and stays behind its siblings.
//
// The clocks in front of it repaint every tenth, so the composed background is kept as one
// pixmap and a repaint copies only the exposed rectangle from it.
class Background : public QWidget {
    Q_OBJECT
public:
    // Design-time gradient ends: clGradientActiveCaption and clMoneyGreen.
    static inline const QColor kDesignStart{185, 209, 234};
    static inline const QColor kDesignStop{192, 220, 192};

    explicit Background(QWidget* parent = nullptr);

    QColor gradientStart() const { return start_; }
    QColor gradientStop() const { return stop_; }
    void setGradient(const QColor& start, const QColor& stop);
    // Equal ends give a flat colour.
    void setFlatColor(const QColor& color) { setGradient(color, color); }
    // A flat colour in its stored form; system colours read as their Windows defaults.
    void setStoredFlatColor(StoredColor color) { setFlatColor(ColorFromStored(color)); }
    // Qt::Vertical (the default) runs from top to bottom, Qt::Horizontal from left to right.
    Qt::Orientation gradientDirection() const { return direction_; }
    void setGradientDirection(Qt::Orientation direction);

    bool pictureVisible() const { return pictureVisible_; }
    void setPictureVisible(bool visible);
    PictureStyle pictureStyle() const { return style_; }
    void setPictureStyle(PictureStyle style);
    // Sets the style from a stored "BKStyle"; a value outside 0..4 leaves the style unchanged.
    // Returns whether it was applied.
    bool setPictureStyle(int storedStyle);

    // Reads the picture; false (and no picture) when the file cannot be read as one.
    bool loadPicture(const QString& fileName);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

    // The composed background as shown, for tests and for widgets that need to match it.
    QPixmap composed();

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void invalidate();
    void compose();

    QColor start_ = kDesignStart;
    QColor stop_ = kDesignStop;
    Qt::Orientation direction_ = Qt::Vertical;
    bool pictureVisible_ = false;
    PictureStyle style_ = PictureStyle::Centred;
    QImage picture_;
    QPixmap cache_;
    bool cacheValid_ = false;
};
