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
    // The text to store: for a field whose text is still the one setTimeText showed, the stored
    // time it was given (so "-1:00", "9:5" or "100:00" survive an OK); otherwise timeText().
    QString storedText() const;
    // Changed since setTimeText and not all four places filled: not to be saved.
    bool isUnfinished() const;

    bool holdsNoDigit() const;
    bool isComplete() const;
    int firstUnfilledPlace() const;  // cursor position, -1 when all four places are filled
    // Whether the focus may leave: false (after the beep and the message) for an edited,
    // incomplete field, whose focus is then kept.
    bool checkExit();
    // Beeps, puts the focus and the cursor on the first gap and shows the message; a message
    // already on its way (one user action can refuse twice) is not shown again.
    void refuseExit();

signals:
    // The focus has left the field and the field accepted it.
    void exited(TimeEdit* field);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString stored_;
    QString shownForStored_;
    QString textAtFocus_;
    bool hasFocusRecord_ = false;
    bool refocusing_ = false;
};
