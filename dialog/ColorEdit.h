#pragma once

#include <QColor>
#include <QWidget>

#include "LabelLook.h"

class QToolButton;

// A colour picker: a swatch button that opens the colour dialog. The value is the stored form
// (red in the lowest byte); a system colour shows as its default and is kept as it is until the
// user picks another colour.
class ColorEdit : public QWidget {
    Q_OBJECT
public:
    explicit ColorEdit(QWidget* parent = nullptr);

    StoredColor value() const { return value_; }
    void setValue(StoredColor value);
    QToolButton* button() const { return button_; }

signals:
    void valueChanged(StoredColor value);

private:
    void pick();
    void refresh();

    QToolButton* button_;
    StoredColor value_ = 0;
};
