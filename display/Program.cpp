#include <QApplication>
#include <exception>

#include "Fonts.h"
#include "MessageBox.h"
#include "QtTranslation.h"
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
