#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

// A flat bar that empties from the right as a clock's time is used: the filled part is as long as
// the share of time left. The unfilled track shows faintly in the same colour, so an empty bar
// still shows where it ends. Mouse events go to whatever lies beneath.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // `left` of `total`; a total of 0 or less shows the bar full.
    void setProgress(int64_t left, int64_t total);
    // The share left, 0 to 1.
    double fraction() const { return fraction_; }
    // Pixels of the bar that are filled at its present width.
    int filledWidth() const;

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // Brightness in percent, as AALabel::setDim.
    void setDim(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 1.0;
    QColor color_{Qt::white};
    int dim_ = 100;
};
