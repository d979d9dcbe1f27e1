#include "Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

using namespace Qt::StringLiterals;

class FontsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void windowsFacesResolve_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("family");
        QTest::newRow("楷体_GB2312") << QStringLiteral("楷体_GB2312") << "AR PL UKai CN";
        QTest::newRow("KaiTi") << "KaiTi"
                               << "AR PL UKai CN";
        QTest::newRow("宋体") << QStringLiteral("宋体") << "AR PL UMing CN";
        QTest::newRow("新宋体") << QStringLiteral("新宋体") << "AR PL UMing CN";
        QTest::newRow("黑体") << QStringLiteral("黑体") << "WenQuanYi Micro Hei";
        QTest::newRow("Microsoft YaHei") << "Microsoft YaHei"
                                         << "WenQuanYi Micro Hei";
    }
    void windowsFacesResolve() {
        QFETCH(QString, face);
        QFETCH(QString, family);
        // The install step brings these fonts; a machine without them cannot show the clock.
        QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family + u" is missing"_s));
        QFont font(face, 36);
        const QFontInfo info(font);
        QCOMPARE(info.family(), family);
        // The text the clock window shows must come out as glyphs, not boxes.
        const QFontMetrics metrics(font);
        for (QChar c : QStringLiteral("正方反方开始切换暂停标题"))
            QVERIFY2(metrics.inFontUcs4(c.unicode()), qPrintable(QString(c)));
    }

    // A Windows face nobody mapped still shows Chinese rather than boxes.
    void unknownFaceStillHasChineseGlyphs() {
        const QFont font(QStringLiteral("方正舒体"), 36);
        const QFontMetrics metrics(font);
        for (QChar c : QStringLiteral("正方反方"))
            QVERIFY2(metrics.inFontUcs4(c.unicode()), qPrintable(QFontInfo(font).family()));
    }

    // Every substitution list ends in the common fallback.
    void listsEndInFallback() {
        for (const char* face : {"宋体", "SimSun", "楷体_GB2312", "KaiTi", "SimHei", "微软雅黑"}) {
            const QStringList subs = QFont::substitutes(QString::fromUtf8(face));
            QVERIFY2(!subs.isEmpty(), face);
            QCOMPARE(subs.last().toLower(), QString::fromLatin1(kFallbackFace).toLower());
        }
    }
};

QTEST_MAIN(FontsTest)
#include "fonts_test.moc"
