#pragma once

#include <QString>
#include <functional>

#include "DisplayPort.h"

class QWidget;

// Every message box of the program goes through here, so tests can answer it instead of a user.
using MessageBoxHook =
    std::function<void(QWidget* parent, const QString& caption, const QString& text, MessageIcon)>;

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon);
// Replaces the modal box (null restores it); returns the previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
