#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <utility>

namespace {
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}
}  // namespace

namespace {
void ShowBox(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) {
    if (Hook()) {
        Hook()(parent, caption, text, icon);
        return;
    }
    QMessageBox::Icon qIcon = QMessageBox::Information;
    if (icon == MessageIcon::Warning) qIcon = QMessageBox::Warning;
    if (icon == MessageIcon::Error) qIcon = QMessageBox::Critical;
    QMessageBox box(qIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}
}  // namespace

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text,
                    MessageIcon icon) {
    // Without a window manager nobody hands the keyboard back when the box goes, and the keys
    // would reach no window: the one that had them takes them again.
    const QPointer<QWidget> holder = QApplication::activeWindow();
    ShowBox(parent, caption, text, icon);
    if (holder && holder->isVisible() && QApplication::activeWindow() != holder)
        holder->activateWindow();
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(Hook(), std::move(hook));
}
