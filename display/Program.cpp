#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

#include "Fonts.h"
#include "MessageBox.h"
#include "main.h"

namespace {

// The last line of defence: no exception may cross the event loop. The window's handlers catch
// their own; whatever slips past them is shown here and the loop goes on.
class ZandrelApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            ShowMessageBox(activeWindow(), QStringLiteral("Zandrel"), QString::fromUtf8(e.what()),
                           MessageIcon::Error);
        } catch (...) {
            ShowMessageBox(activeWindow(), QStringLiteral("Zandrel"),
                           QStringLiteral("Unknown error"), MessageIcon::Error);
        }
        return false;
    }
};

// Qt's own dialogs and buttons (file and colour pickers, OK/Cancel) speak the program's
// language. Without the translation files (qt6-translations-l10n) they stay in English.
void LoadQtChineseTranslation(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    ZandrelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrel"));
    QApplication::setApplicationVersion(QStringLiteral(ZANDREL_VERSION));
    RegisterFontSubstitutions();
    LoadQtChineseTranslation(app);

    TfrmMain window;
    if (window.StartupRefused()) return 0;
    window.show();
    return app.exec();
}
