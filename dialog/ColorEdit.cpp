/*
 * Swatch button that edits a stored colour. A click opens the colour dialog, and a valid pick goes
 * through setValue. setValue redraws the swatch and the text and emits valueChanged only when the
 * stored value really changes. Conversion between the stored form and QColor goes through the
 * StoredColor helpers.
 */
#include "ColorEdit.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "StoredColor.h"

ColorEdit::ColorEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new QToolButton(this);
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(button_);
    setFocusProxy(button_);
    connect(button_, &QToolButton::clicked, this, &ColorEdit::pick);
    // Draws the swatch for the initial value 0 before any value is set.
    refresh();
}

void ColorEdit::setValue(StoredColor value) {
    // Setting the same value again neither redraws nor emits.
    if (value == value_) return;
    value_ = value;
    refresh();
    emit valueChanged(value_);
}

void ColorEdit::pick() {
    const QColor picked =
        QColorDialog::getColor(ColorFromStored(value_), this, QStringLiteral("颜色"));
    // Cancelling the dialog gives an invalid colour, which leaves the value unchanged.
    if (picked.isValid()) setValue(StoredFromColor(picked));
}

void ColorEdit::refresh() {
    QPixmap swatch(28, 12);
    const QColor c = ColorFromStored(value_);
    swatch.fill(c);
    QPainter p(&swatch);
    p.setPen(Qt::black);
    // The border is drawn one pixel in from each edge: on the 28 by 12 swatch it runs from 0,0 to
    // 27,11.
    p.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    p.end();
    button_->setIcon(QIcon(swatch));
    button_->setIconSize(swatch.size());
    // A system colour shows its stored number: its RGB is only a default.
    button_->setText(IsSystemColor(value_) ? QString::number(value_)
                                           : c.name(QColor::HexRgb).toUpper());
}
