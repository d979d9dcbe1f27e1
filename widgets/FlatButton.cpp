#include "FlatButton.h"

#include <QImage>
#include <QPainter>

FlatButton::FlatButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    setText(caption);
    resize(kWidth, kHeight);
    // "宋体" is mapped to an installed face by the font substitutions; 12 pixels is its 9 pt.
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    // For the mouse only: a button with the keyboard focus would be pressed by a stray Space
    // or Return, and the row's 停止 would end a speech.
    setFocusPolicy(Qt::NoFocus);
    // Only the button's own rectangle is painted; the rest of the parent stays visible.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void FlatButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

void FlatButton::setFocusedColor(const QColor& color) {
    focusedColor_ = color;
    update();
}

void FlatButton::setBorderColor(const QColor& color) {
    border_ = color;
    update();
}

QColor FlatButton::currentFillColor() const {
    if (hasFocus() && focusedColor_.isValid()) return focusedColor_;
    return color_;
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, currentFillColor());
    p.setPen(border_);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // A disabled caption is the active one faded halfway into the face: still readable from
    // the operator's seat, plainly not a button to press.
    const QColor ink = palette().color(QPalette::Active, QPalette::ButtonText);
    const QColor face = currentFillColor();
    p.setPen(isEnabled() ? ink
                         : QColor((ink.red() + face.red()) / 2, (ink.green() + face.green()) / 2,
                                  (ink.blue() + face.blue()) / 2));
    // A pressed button's caption sinks by a pixel: the only sign of the press on a flat face.
    const QRect textRect = isDown() ? r.translated(1, 1) : r;
    p.drawText(textRect, Qt::AlignCenter, text());
}

void FlatButton::prepareCaption(const QString& caption) const {
    QImage scratch(size(), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter p(&scratch);
    p.setFont(font());
    // At the place paintEvent draws it: glyphs are kept per fraction of a pixel they start at.
    p.drawText(scratch.rect(), Qt::AlignCenter, caption);
}

// Compiled here so this class links without the other widgets of the library.
#include "moc_FlatButton.cpp"
