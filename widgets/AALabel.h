#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

#include "LabelLook.h"
#include "LabelRenderer.h"

// A single-line label drawn with a font plus an effect (opacity, blur, noise, spray, rotation,
// outline, mirroring, shadow, gradient, texture). Transparent over whatever lies behind it; sizes
// itself to its caption. Renders into a cached pixmap and re-renders only when caption, look or
// device pixel ratio change.
class AALabel : public QWidget {
    Q_OBJECT
public:
    explicit AALabel(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    const LabelLook& look() const { return look_; }
    void setLook(const LabelLook& look);

    // Shortcuts that change one part of the look.
    FontStyleSet fontStyle() const { return look_.FontStyle; }
    void setFontStyle(FontStyleSet styles);
    int fontSize() const { return look_.FontSize; }
    void setFontSize(int points);

    // A caption wider than `pixels` is drawn at the largest font size at which it fits, never
    // cut; the look keeps its own size. 0 sets no limit.
    int maxWidth() const { return maxWidth_; }
    void setMaxWidth(int pixels);
    // The caption's width at the look's own size, whatever the limit.
    int naturalWidth();
    // The height `caption` would be drawn at under the width limit.
    int heightFor(const QString& caption);
    // The size the caption is drawn at: the look's, or less under the width limit.
    int shownFontSize() const { return shownSize_; }

    // Opaque, the label fills its box with its back colour (sky blue until set); transparent, which
    // it is from the start, it shows whatever lies behind it.
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool transparent);
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color);

    // Brightness in percent: below 100 the picture is drawn that much darker (a side that waits
    // for its turn). Its size and place never change.
    int dim() const { return dim_; }
    void setDim(int percent);
    // Blank, the label keeps its size and place but draws nothing (the off phase of a blink).
    bool isBlank() const { return blank_; }
    void setBlank(bool blank);

    // The box only as high as the digits (see LabelRenderer::SetFigureBox).
    bool figureBox() const { return renderer_.FigureBox(); }
    void setFigureBox(bool on);

    QSize sizeHint() const override;

    // Renders a caption ahead of time into the pictures kept for recent captions, without showing
    // it: a clock draws its next second while it waits, so the tick that shows it only copies.
    void prepareCaption(const QString& caption);
    // Renders a caption in a look the label does not wear yet: a clock draws the look of a cue
    // it will reach at its next second, so the cue tick that sets that look (and caption) finds
    // the picture ready. Only a look equal to `look` when it is set uses it.
    void prepareLook(const LabelLook& look, const QString& caption);
    // Works out the size `caption` takes in `look`, drawing nothing: a look that arrives while
    // the label still shows that caption then finds its size ready.
    void prepareSize(const LabelLook& look, const QString& caption);
    // How many pictures the label has rendered so far, prepared ones included.
    int renderCount() const { return renders_; }
    // How many times it has laid out a caption, for a size or a picture.
    int layoutCount() const { return renderer_.LayoutCount(); }
    // How many pictures wait, drawn ahead, for a look the label does not wear yet.
    int aheadCount() const { return static_cast<int>(ahead_.size()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void mousePressed(AALabel* label, QMouseEvent* event);
    void mouseMoved(AALabel* label, QMouseEvent* event);
    void mouseLeft(AALabel* label);
    void doubleClicked(AALabel* label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // The look changed: pictures of the old one go, those drawn ahead for the new one come in.
    void lookChanged();
    QPixmap pixmapFor(const QString& caption, qreal ratio);
    // `look` at the size at which `caption` keeps within the width limit.
    LabelLook Fitted(const QString& caption, const LabelLook& look);

    LabelRenderer renderer_;
    QString caption_;
    LabelLook look_;
    QPixmap cache_;
    bool cacheValid_ = false;
    // Pictures of recent captions in the current look: a tenths digit comes back every second.
    struct Shown {
        QString caption;
        QPixmap pixmap;
    };
    std::vector<Shown> recent_;
    // Pictures drawn ahead in looks not worn yet.
    struct Ahead {
        LabelLook look;
        QString caption;
        QPixmap pixmap;
    };
    std::vector<Ahead> ahead_;
    int renders_ = 0;
    QSize size_;
    int maxWidth_ = 0;
    int shownSize_ = 0;
    bool transparent_ = true;
    QColor backColor_{166, 202, 240};
    int dim_ = 100;
    bool blank_ = false;
    QPixmap dimmed_;  // cache_ drawn at dim_, made when first painted
    bool dimmedValid_ = false;
};
