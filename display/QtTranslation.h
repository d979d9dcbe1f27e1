#pragma once

class QCoreApplication;

// Installs Qt's own Chinese translation (qtbase_zh_CN from Qt's translations directory, Debian's
// qt6-translations-l10n), so that Qt's dialogs and buttons speak the program's language. Returns
// false, and leaves them in English, when the translation is not installed.
bool LoadQtChineseTranslation(QCoreApplication& app);
