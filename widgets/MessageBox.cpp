#include "MessageBox.h"

#include <QMessageBox>
#include <utility>

namespace {
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}
}  // namespace

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text,
                    MessageIcon icon) {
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

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(Hook(), std::move(hook));
}
