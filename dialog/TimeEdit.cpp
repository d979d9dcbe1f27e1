#include "TimeEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "MessageBox.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kPlaces[4] = {0, 1, 3, 4};

// A change of window (a message box, a menu) is not the user leaving the field.
bool IsWindowSwitch(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::MenuBarFocusReason;
}

bool g_messagePending = false;
}  // namespace

TimeEdit::TimeEdit(QWidget* parent) : QLineEdit(parent) {
    // Optional digit places with a blank as the blank character: displayText() is then exactly
    // the five-character text, and a partly filled value from the file can be shown as it is.
    setInputMask(QStringLiteral("99:99; "));
    setText(QString());
    shownForStored_ = timeText();
}

QString TimeEdit::timeText() const { return displayText(); }

QString TimeEdit::NormalizeStoredTime(const QString& stored) {
    // Place by place, as the mask takes it; the file's reader trims a trailing blank, so a
    // shorter text with its ":" in place is the same partly filled field.
    if (stored.size() >= 3 && stored.size() <= 5 && stored[2] == u':') {
        QString out = QString::fromLatin1(kBlank);
        for (int p : kPlaces)
            if (p < stored.size() && stored[p].isDigit() && stored[p].unicode() < 128)
                out[p] = stored[p];
        return out;
    }
    static const QRegularExpression loose(
        QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})\\s*$"));
    const auto m = loose.match(stored);
    if (m.hasMatch()) {
        return QStringLiteral("%1:%2")
            .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
            .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'));
    }
    return QString::fromLatin1(kBlank);
}

void TimeEdit::setTimeText(const QString& stored) {
    stored_ = stored;
    setText(NormalizeStoredTime(stored));
    shownForStored_ = timeText();
}

QString TimeEdit::storedText() const {
    const QString shown = timeText();
    if (shown != shownForStored_) return shown;
    // The file's reader drops the blanks around a value: a stored text that differs from the
    // shown one only by them ("1 :5", ":") is written in the field's five-character form.
    if (stored_.isEmpty() || shown.trimmed() == stored_.trimmed()) return shown;
    return stored_;
}

bool TimeEdit::isUnfinished() const { return timeText() != shownForStored_ && !isComplete(); }

bool TimeEdit::holdsNoDigit() const {
    const QString t = timeText();
    for (int p : kPlaces)
        if (p < t.size() && t[p].isDigit()) return false;
    return true;
}

int TimeEdit::firstUnfilledPlace() const {
    const QString t = timeText();
    for (int p : kPlaces)
        if (p >= t.size() || !t[p].isDigit()) return p;
    return -1;
}

bool TimeEdit::isComplete() const { return firstUnfilledPlace() < 0; }

bool TimeEdit::checkExit() {
    if (!isModified() || isComplete()) return true;
    refuseExit();
    return false;
}

void TimeEdit::refuseExit() {
    if (!hasFocus()) {
        refocusing_ = true;
        setFocus(Qt::OtherFocusReason);
        refocusing_ = false;
    }
    setCursorPosition(firstUnfilledPlace());
    if (g_messagePending) return;
    QApplication::beep();
    g_messagePending = true;
    // The box opens after the focus change has finished, so it never runs inside one.
    QPointer<TimeEdit> self(this);
    // Not tied to the field: the flag must clear even when the field is gone first.
    QTimer::singleShot(0, QCoreApplication::instance(), [self] {
        g_messagePending = false;
        if (!self || !self->isVisible()) return;
        ShowMessageBox(self->window(), QStringLiteral("Zandrel"),
                       QStringLiteral("Invalid input value.  Use escape key to abandon changes"),
                       MessageIcon::Error);
        if (self && self->isVisible()) {
            self->window()->activateWindow();
            self->setFocus(Qt::OtherFocusReason);
            self->setCursorPosition(self->firstUnfilledPlace());
        }
    });
}

void TimeEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (refocusing_) return;
    if (IsWindowSwitch(event->reason()) && hasFocusRecord_) return;
    textAtFocus_ = timeText();
    hasFocusRecord_ = true;
    setModified(false);
}

void TimeEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (refocusing_ || IsWindowSwitch(event->reason()) || !hasFocusRecord_) return;
    // Hidden with its page or its window: the user has not left the field.
    if (!isVisible() || !window()->isVisible()) return;
    if (isModified() && !isComplete()) {
        refuseExit();
        return;
    }
    hasFocusRecord_ = false;
    setModified(false);
    emit exited(this);
}

void TimeEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (isModified()) {
            setText(textAtFocus_);
            setModified(false);
            setCursorPosition(0);
        }
        event->accept();  // Esc never reaches the dialog
        return;
    }
    const QString typed = event->text();
    if (typed == u":"_s || typed == u"\uFF1A"_s) {
        // "3:" means three minutes: the minutes typed so far move right, the cursor to the
        // seconds. In the seconds a colon does nothing.
        if (hasSelectedText()) del();
        const int at = cursorPosition();
        if (at <= 2) {
            QString minutes;
            const QString t = timeText();
            for (int p = 0; p < 2; ++p)
                if (t[p].isDigit()) minutes += t[p];
            minutes = minutes.rightJustified(2, u'0');
            setText(minutes + t.mid(2));
            setModified(true);
            setCursorPosition(3);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
