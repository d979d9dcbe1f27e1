#pragma once

#include <QAbstractButton>
#include <QColor>

// The flat buttons of the window's button row: one fill colour whatever the state (a distinct
// colour when focused is optional), a one-pixel border, a centred caption, and nothing painted
// outside the button so the background shows around it. They never take the keyboard focus.
class FlatButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    static constexpr int kWidth = 85;
    static constexpr int kHeight = 26;
    static inline const QColor kSkyBlue{166, 202, 240};                // clSkyBlue
    static inline const QColor kGradientActiveCaption{185, 209, 234};  // clGradientActiveCaption
    static inline const QColor kBorder{93, 158, 228};                  // 14982749 as BGR

    explicit FlatButton(const QString& caption = {}, QWidget* parent = nullptr);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // Invalid (the default): the normal colour also when focused.
    QColor focusedColor() const { return focusedColor_; }
    void setFocusedColor(const QColor& color);
    QColor borderColor() const { return border_; }
    void setBorderColor(const QColor& color);

    // The colour the button is painted with in its current state.
    QColor currentFillColor() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

    // Draws `caption` once where nobody sees it, so that its glyphs wait in the font's cache:
    // the caption a button takes at a time-out then costs the tick a copy, not a rasterisation.
    void prepareCaption(const QString& caption) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int tag_ = 0;
    QColor color_ = kSkyBlue;
    QColor focusedColor_;
    QColor border_ = kBorder;
};
