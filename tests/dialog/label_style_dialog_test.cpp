#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "AALabel.h"
#include "ColorEdit.h"
#include "LabelStyleDialog.h"

using namespace Qt::StringLiterals;

class LabelStyleDialogTest : public QObject {
    Q_OBJECT

    static LabelLook sampleLook() {
        LabelLook look;
        look.FontName = "楷体_GB2312";
        look.FontSize = 40;
        look.FontColor = MakeStoredColor(10, 20, 30);
        look.FontStyle = fsBold | fsStrikeOut;
        look.Effect.Alpha = 200;  // as a stored file may hold it, beyond the field's 100
        look.Effect.Angle = -90;
        look.Effect.Shadow = true;
        look.Effect.ShadowOffsetX = -7;
        look.Effect.GradualStyle = 5;
        look.Effect.TextureMode = 3;
        look.Effect.GradualEndColor = -2147483643;  // a system colour
        return look;
    }

private slots:
    void untouchedLookComesBackAsItWent() {
        const LabelLook look = sampleLook();
        LabelStyleDialog dialog(look);
        const LabelLook out = dialog.look();
        QCOMPARE(out.FontName, look.FontName);
        QCOMPARE(out.FontSize, look.FontSize);
        QCOMPARE(out.FontColor, look.FontColor);
        QCOMPARE(out.FontStyle, look.FontStyle);
        QVERIFY(out.Effect == look.Effect);
        QCOMPARE(dialog.findChild<QSpinBox*>(u"Alpha"_s)->value(), 100);
        QCOMPARE(dialog.findChild<QComboBox*>(u"GradualStyle"_s)->currentText(),
                 QStringLiteral("从中间到上下"));
        QCOMPARE(dialog.findChild<QComboBox*>(u"TextureMode"_s)->currentText(),
                 QStringLiteral("正常"));
    }

    void everyEffectValueHasItsRange_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("Alpha") << "Alpha" << 0 << 100;
        QTest::newRow("Blur") << "Blur" << 0 << 100;
        QTest::newRow("Noise") << "Noise" << 0 << 255;
        QTest::newRow("Spray") << "Spray" << 0 << 100;
        QTest::newRow("Angle") << "Angle" << -360 << 360;
        QTest::newRow("ShadowAlpha") << "ShadowAlpha" << 0 << 100;
        QTest::newRow("ShadowBlur") << "ShadowBlur" << 0 << 100;
        QTest::newRow("ShadowOffsetX") << "ShadowOffsetX" << -20 << 20;
        QTest::newRow("ShadowOffsetY") << "ShadowOffsetY" << -20 << 20;
    }

    void everyEffectValueHasItsRange() {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        LabelStyleDialog dialog(LabelLook{});
        auto* box = dialog.findChild<QSpinBox*>(name);
        QVERIFY(box);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
        for (const char* flag :
             {"Outline", "HorzMirror", "VertMirror", "Shadow", "Gradual", "Texture"})
            QVERIFY2(dialog.findChild<QCheckBox*>(QLatin1String(flag)), flag);
        for (const char* color :
             {"FontColor", "ShadowColor", "GradualStartColor", "GradualEndColor"})
            QVERIFY2(dialog.findChild<ColorEdit*>(QLatin1String(color)), color);
    }

    void editsReachTheLookAndThePreview() {
        LabelStyleDialog dialog(sampleLook());
        dialog.findChild<QSpinBox*>(u"FontSize"_s)->setValue(20);
        dialog.findChild<QSpinBox*>(u"Angle"_s)->setValue(45);
        dialog.findChild<QSpinBox*>(u"ShadowOffsetY"_s)->setValue(-20);
        dialog.findChild<QCheckBox*>(u"fsItalic"_s)->setChecked(true);
        dialog.findChild<QCheckBox*>(u"fsBold"_s)->setChecked(false);
        dialog.findChild<QCheckBox*>(u"Gradual"_s)->setChecked(true);
        dialog.findChild<QComboBox*>(u"GradualStyle"_s)->setCurrentIndex(2);
        dialog.findChild<ColorEdit*>(u"ShadowColor"_s)->setValue(MakeStoredColor(1, 2, 3));
        dialog.findChild<QComboBox*>(u"FontName"_s)->setCurrentText(QStringLiteral("黑体"));
        const LabelLook out = dialog.look();
        QCOMPARE(out.FontSize, 20);
        QCOMPARE(out.FontName, std::string("黑体"));
        QCOMPARE(out.FontStyle, FontStyleSet(fsItalic | fsStrikeOut));
        QCOMPARE(int(out.Effect.Angle), 45);
        QCOMPARE(int(out.Effect.ShadowOffsetY), -20);
        QVERIFY(out.Effect.Gradual);
        QCOMPARE(int(out.Effect.GradualStyle), 2);
        QCOMPARE(out.Effect.ShadowColor, MakeStoredColor(1, 2, 3));
        QCOMPARE(int(out.Effect.Alpha), 200);  // untouched
        const LabelLook shown = dialog.preview()->look();
        QCOMPARE(shown.FontSize, 20);
        QCOMPARE(int(shown.Effect.Angle), 45);
        QCOMPARE(shown.FontStyle, out.FontStyle);
    }

    void texturePictureIsStoredAsJpeg() {
        QTemporaryDir dir;
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(QColor(0, 128, 255, 128));
        const QString file = dir.path() + u"/t.png"_s;
        QVERIFY(picture.save(file));
        LabelStyleDialog dialog(LabelLook{});
        QVERIFY(!dialog.look().HasTexture());
        QVERIFY(!dialog.loadTexturePicture(dir.path() + u"/missing.png"_s));
        QVERIFY(dialog.loadTexturePicture(file));
        const LabelLook out = dialog.look();
        QVERIFY(out.HasTexture());
        const auto& bytes = *out.TextureJpeg;
        QCOMPARE(int(bytes[0]), 0xFF);  // JPEG start-of-image marker
        QCOMPARE(int(bytes[1]), 0xD8);
        QImage decoded;
        QVERIFY(decoded.loadFromData(bytes.data(), int(bytes.size()), "JPG"));
        QCOMPARE(decoded.size(), QSize(40, 30));
        QVERIFY(dialog.preview()->look().TextureJpeg == out.TextureJpeg);
    }

    void runnerHookAnswersInsteadOfTheDialog() {
        LabelLook answer;
        answer.FontSize = 99;
        int calls = 0;
        auto previous =
            SetLabelStyleRunner([&](const LabelLook& look, QWidget*) -> std::optional<LabelLook> {
                ++calls;
                if (look.FontSize == 1) return std::nullopt;
                return answer;
            });
        QCOMPARE(RunLabelStyleDialog(LabelLook{}, nullptr)->FontSize, 99);
        LabelLook cancelled;
        cancelled.FontSize = 1;
        QVERIFY(!RunLabelStyleDialog(cancelled, nullptr).has_value());
        QCOMPARE(calls, 2);
        SetLabelStyleRunner(previous);
    }
};

QTEST_MAIN(LabelStyleDialogTest)
#include "label_style_dialog_test.moc"
