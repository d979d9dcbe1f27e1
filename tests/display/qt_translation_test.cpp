/*
 * Checks that Qt's own file dialog, colour dialog and standard button texts come out in English
 * until LoadQtChineseTranslation is applied to the running application, and in Chinese after it.
 * The first loop shows that no translator is installed yet, so a pass after the load is owed to
 * that call alone.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include "QtTranslation.h"

// Qt's own texts of the file and colour pickers and of the standard buttons, before and after the
// start-up step that loads Qt's Chinese translation.
class QtTranslationTest : public QObject {
    Q_OBJECT
private slots:
    void qtDialogsSpeakChinese() {
        struct Text {
            const char* context;
            const char* source;
            QString chinese;
        };
        const Text texts[] = {
            {"QFileDialog", "Look in:", QStringLiteral("查找范围")},
            {"QFileDialog", "File &name:", QStringLiteral("文件名称")},
            {"QColorDialog", "&Basic colors", QStringLiteral("基本颜色")},
            {"QPlatformTheme", "Cancel", QStringLiteral("取消")},
        };
        for (const Text& t : texts) {
            // With no translator installed, translate returns the source text unchanged, so each
            // source must come back exactly as it went in.
            QCOMPARE(QCoreApplication::translate(t.context, t.source), QString::fromUtf8(t.source));
        }
        // A false return fails the test here, with this message, before any translated text is
        // checked.
        QVERIFY2(LoadQtChineseTranslation(*qApp),
                 "qtbase_zh_CN.qm (qt6-translations-l10n) missing");
        for (const Text& t : texts) {
            const QString shown = QCoreApplication::translate(t.context, t.source);
            // Containment rather than equality lets the translation carry extra characters around
            // the expected words; the shown text is the failure message.
            QVERIFY2(shown.contains(t.chinese), qPrintable(shown));
        }
        // Beyond translate(), a button box that is actually built must show the translated Cancel
        // label too.
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QVERIFY(buttons.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtTranslationTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "qt_translation_test.moc"
