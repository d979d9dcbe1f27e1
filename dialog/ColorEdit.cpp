#include "ColorEdit.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

ColorEdit::ColorEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new QToolButton(this);
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(button_);
    setFocusProxy(button_);
    connect(button_, &QToolButton::clicked, this, &ColorEdit::pick);
    refresh();
}

QColor ColorEdit::ToQColor(StoredColor value) {
    if (value < 0) return {};  // system colour: no fixed RGB
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

StoredColor ColorEdit::FromQColor(const QColor& color) {
    return MakeStoredColor(color.red(), color.green(), color.blue());
}

void ColorEdit::setValue(StoredColor value) {
    if (value == value_) return;
    value_ = value;
    refresh();
    emit valueChanged(value_);
}

void ColorEdit::pick() {
    QColor initial = ToQColor(value_);
    if (!initial.isValid()) initial = Qt::white;
    const QColor picked = QColorDialog::getColor(initial, this, QStringLiteral("颜色"));
    if (picked.isValid()) setValue(FromQColor(picked));
}

void ColorEdit::refresh() {
    QPixmap swatch(28, 12);
    const QColor c = ToQColor(value_);
    swatch.fill(c.isValid() ? c : palette().color(QPalette::Button));
    QPainter p(&swatch);
    p.setPen(Qt::black);
    p.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    p.end();
    button_->setIcon(QIcon(swatch));
    button_->setIconSize(swatch.size());
    button_->setText(c.isValid() ? c.name(QColor::HexRgb).toUpper() : QString::number(value_));
}
