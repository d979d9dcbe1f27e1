#pragma once

#include <QLineEdit>
#include <QString>

// A time field "mm:ss" behind an input mask. Its text is always five characters: a blank in each
// digit place not filled. Leaving an edited field with a place unfilled is refused (beep, message,
// focus kept); Esc gives an edited field back the text it had when it received the focus.
class TimeEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr const char* kBlank = "  :  ";

    explicit TimeEdit(QWidget* parent = nullptr);

    QString timeText() const;
    // Takes a stored time: the five-character form keeps its digits in place; a looser time the
    // clock would read ("9:5") is shown as "09:05"; anything else gives a blank field.
    void setTimeText(const QString& stored);
    static QString NormalizeStoredTime(const QString& stored);

    bool holdsNoDigit() const;
    bool isComplete() const;
    int firstUnfilledPlace() const;  // cursor position, -1 when all four places are filled
    // Whether the focus may leave: false (after the beep and the message) for an edited,
    // incomplete field, whose focus is then kept.
    bool checkExit();

signals:
    // The focus has left the field and the field accepted it.
    void exited(TimeEdit* field);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refuseExit();

    QString textAtFocus_;
    bool hasFocusRecord_ = false;
    bool refocusing_ = false;
};
