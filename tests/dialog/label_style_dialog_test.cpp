/*
 * Exercises the label style dialog from outside: it is built from a LabelLook, its editors are
 * found by object names equal to the stored key names, and look() reads the edited look back. The
 * tests check the round trip of an untouched look, each editor's range and kind, and that one edit
 * reaches only its own field and also the preview. They also check that a texture picture is
 * stored as JPEG, and that a runner hook set by SetLabelStyleRunner answers RunLabelStyleDialog in
 * place of the dialog.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>

#include "AALabel.h"
#include "ColorEdit.h"
#include "FontKeys.h"
#include "Keys.h"
#include "LabelStyleDialog.h"

using namespace Qt::StringLiterals;

namespace {
// Turns a Latin-1 key constant into the QString that findChild matches against object names.
QString Name(const char* key) { return QString::fromLatin1(key); }
}  // namespace

class LabelStyleDialogTest : public QObject {
    Q_OBJECT

    static LabelLook sampleLook() {
        LabelLook look;
        // Sets fields in the font part and the effect part to non-default values, so that any
        // field the dialog drops or resets shows up as a mismatch.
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
    // The spin box clamps the stored Alpha of 200 to show 100, yet look() still returns 200, so an
    // unedited value must come back as stored rather than as the editor shows it.
    void untouchedLookComesBackAsItWent() {
        const LabelLook look = sampleLook();
        LabelStyleDialog dialog(look);
        const LabelLook out = dialog.look();
        QCOMPARE(out.FontName, look.FontName);
        QCOMPARE(out.FontSize, look.FontSize);
        QCOMPARE(out.FontColor, look.FontColor);
        QCOMPARE(out.FontStyle, look.FontStyle);
        QVERIFY(out.Effect == look.Effect);
        QCOMPARE(dialog.findChild<QSpinBox*>(Name(keys::font::kAlpha))->value(), 100);
        // A GradualStyle of 5 and a TextureMode of 3 must select the combo entries at those
        // indexes.
        QCOMPARE(dialog.findChild<QComboBox*>(Name(keys::font::kGradualStyle))->currentText(),
                 QStringLiteral("从中间到上下"));
        QCOMPARE(dialog.findChild<QComboBox*>(Name(keys::font::kTextureMode))->currentText(),
                 QStringLiteral("正常"));
    }

    // The ranges the editors offer, written out here so that a wrong range in the field table
    // shows.
    void everyEffectValueHasItsRange_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        namespace font = keys::font;
        // The first tuple fixes the element type, so each later brace list becomes a tuple of key,
        // minimum and maximum.
        for (const auto& [key, minimum, maximum] : {std::tuple{font::kAlpha, 0, 100},
                                                    {font::kBlur, 0, 100},
                                                    {font::kNoise, 0, 255},
                                                    {font::kSpray, 0, 100},
                                                    {font::kAngle, -360, 360},
                                                    {font::kShadowAlpha, 0, 100},
                                                    {font::kShadowBlur, 0, 100},
                                                    {font::kShadowOffsetX, -20, 20},
                                                    {font::kShadowOffsetY, -20, 20}})
            QTest::newRow(key) << Name(key) << minimum << maximum;
    }

    void everyEffectValueHasItsRange() {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        // A default look is enough here, because only the ranges are read.
        LabelStyleDialog dialog(LabelLook{});
        auto* box = dialog.findChild<QSpinBox*>(name);
        QVERIFY(box);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
    }

    // Every stored key but the style (four boxes of its own) has an editor named after it, of the
    // kind its field asks for.
    void everyStoredKeyHasItsEditor() {
        LabelStyleDialog dialog(LabelLook{});
        for (const QString& key : StoredFontKeyList()) {
            if (key == Name(keys::font::kFontStyle)) continue;
            QWidget* editor = dialog.findChild<QWidget*>(key);
            QVERIFY2(editor, qPrintable(key));
            const EffectField* field = FindEffectField(key.toStdString());
            if (!field) continue;  // a font key
            switch (field->kind) {
                case EffectKind::Number:
                    QVERIFY2(qobject_cast<QSpinBox*>(editor), qPrintable(key));
                    break;
                case EffectKind::Flag:
                    QVERIFY2(qobject_cast<QCheckBox*>(editor), qPrintable(key));
                    break;
                case EffectKind::Color:
                    QVERIFY2(qobject_cast<ColorEdit*>(editor), qPrintable(key));
                    break;
                case EffectKind::Choice: {
                    auto* box = qobject_cast<QComboBox*>(editor);
                    QVERIFY2(box, qPrintable(key));
                    // A choice field allows the values 0 to max, so its combo needs max + 1
                    // entries.
                    QCOMPARE(box->count(), field->max + 1);
                    break;
                }
            }
        }
    }

    // Each editor reaches its own value and no other.
    void eachEditorChangesItsOwnValue() {
        const LabelLook look = sampleLook();
        // Each field gets a fresh dialog, so the edits from earlier fields do not pile up in the
        // look that is compared.
        for (const EffectField& field : kEffectFields) {
            LabelStyleDialog dialog(look);
            QWidget* editor = dialog.findChild<QWidget*>(Name(field.key));
            QVERIFY2(editor, field.key);
            const int was = field.Get(look.Effect);
            int now = 0;
            switch (field.kind) {
                case EffectKind::Number: {
                    auto* box = static_cast<QSpinBox*>(editor);
                    now = box->value() == box->minimum() ? box->maximum() : box->minimum();
                    box->setValue(now);
                    break;
                }
                case EffectKind::Flag: {
                    auto* box = static_cast<QCheckBox*>(editor);
                    // The new value is read back after the toggle, giving 1 for checked and 0 for
                    // unchecked.
                    box->setChecked(!box->isChecked());
                    now = box->isChecked() ? 1 : 0;
                    break;
                }
                case EffectKind::Color:
                    now = MakeStoredColor(9, 8, 7);
                    static_cast<ColorEdit*>(editor)->setValue(now);
                    break;
                case EffectKind::Choice: {
                    auto* box = static_cast<QComboBox*>(editor);
                    // Index 1 is chosen unless the combo already shows it, in which case index 2
                    // is used; for example the sample's GradualStyle of 5 becomes 1.
                    now = box->currentIndex() == 1 ? 2 : 1;
                    box->setCurrentIndex(now);
                    break;
                }
            }
            QVERIFY2(now != was, field.key);
            const LabelLook out = dialog.look();
            // The field is identified by address, so only the edited entry may hold the new value
            // and every other entry must still equal the sample.
            for (const EffectField& other : kEffectFields)
                QCOMPARE(other.Get(out.Effect), &other == &field ? now : other.Get(look.Effect));
        }
    }

    void editsReachTheLookAndThePreview() {
        LabelStyleDialog dialog(sampleLook());
        dialog.findChild<QSpinBox*>(Name(keys::font::kFontSize))->setValue(20);
        dialog.findChild<QSpinBox*>(Name(keys::font::kAngle))->setValue(45);
        dialog.findChild<QSpinBox*>(Name(keys::font::kShadowOffsetY))->setValue(-20);
        // Each style flag has a check box named after it. The sample had fsBold and fsStrikeOut,
        // so turning fsItalic on and fsBold off leaves fsItalic | fsStrikeOut.
        dialog.findChild<QCheckBox*>(u"fsItalic"_s)->setChecked(true);
        dialog.findChild<QCheckBox*>(u"fsBold"_s)->setChecked(false);
        dialog.findChild<QCheckBox*>(Name(keys::font::kGradual))->setChecked(true);
        dialog.findChild<QComboBox*>(Name(keys::font::kGradualStyle))->setCurrentIndex(2);
        dialog.findChild<ColorEdit*>(Name(keys::font::kShadowColor))
            ->setValue(MakeStoredColor(1, 2, 3));
        dialog.findChild<QComboBox*>(Name(keys::font::kFontName))
            ->setCurrentText(QStringLiteral("黑体"));
        const LabelLook out = dialog.look();
        QCOMPARE(out.FontSize, 20);
        QCOMPARE(out.FontName, std::string("黑体"));
        QCOMPARE(out.FontStyle, FontStyleSet(fsItalic | fsStrikeOut));
        QCOMPARE(int(out.Effect.Angle), 45);
        QCOMPARE(int(out.Effect.ShadowOffsetY), -20);
        QVERIFY(out.Effect.Gradual);
        QCOMPARE(int(out.Effect.GradualStyle), 2);
        QCOMPARE(out.Effect.ShadowColor, MakeStoredColor(1, 2, 3));
        // Alpha was never edited, so it keeps the stored 200 and is not clamped to the 100 its box
        // shows.
        QCOMPARE(int(out.Effect.Alpha), 200);  // untouched
        // The preview's look already follows the edits, with no further call needed to refresh it.
        const LabelLook shown = dialog.preview()->look();
        QCOMPARE(shown.FontSize, 20);
        QCOMPARE(int(shown.Effect.Angle), 45);
        QCOMPARE(shown.FontStyle, out.FontStyle);
    }

    void texturePictureIsStoredAsJpeg() {
        QTemporaryDir dir;
        // A half-transparent PNG is the source, so the check below shows the picture is re-encoded
        // as JPEG whatever format it arrives in.
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(QColor(0, 128, 255, 128));
        const QString file = dir.path() + u"/t.png"_s;
        QVERIFY(picture.save(file));
        LabelStyleDialog dialog(LabelLook{});
        QVERIFY(!dialog.look().HasTexture());
        // A path that does not exist makes loadTexturePicture return false.
        QVERIFY(!dialog.loadTexturePicture(dir.path() + u"/missing.png"_s));
        QVERIFY(dialog.loadTexturePicture(file));
        const LabelLook out = dialog.look();
        QVERIFY(out.HasTexture());
        const auto& bytes = *out.TextureJpeg;
        // JPEG data always starts with the bytes FF D8.
        QCOMPARE(int(bytes[0]), 0xFF);  // JPEG start-of-image marker
        QCOMPARE(int(bytes[1]), 0xD8);
        QImage decoded;
        // The stored bytes must decode as a JPEG at the picture's own 40 by 30 size.
        QVERIFY(decoded.loadFromData(bytes.data(), int(bytes.size()), "JPG"));
        QCOMPARE(decoded.size(), QSize(40, 30));
        // The preview must hold a texture that compares equal to the one look() returns.
        QVERIFY(dialog.preview()->look().TextureJpeg == out.TextureJpeg);
    }

    void runnerHookAnswersInsteadOfTheDialog() {
        LabelLook answer;
        answer.FontSize = 99;
        int calls = 0;
        // SetLabelStyleRunner returns the runner it replaces. That runner is put back at the end,
        // so later tests see the hook as it was before.
        auto previous =
            SetLabelStyleRunner([&](const LabelLook& look, QWidget*) -> std::optional<LabelLook> {
                ++calls;
                // A FontSize of 1 stands for a cancelled dialog, so the runner returns no look.
                if (look.FontSize == 1) return std::nullopt;
                return answer;
            });
        // RunLabelStyleDialog passes the look and parent to the hook and returns the hook's answer
        // unchanged.
        QCOMPARE(RunLabelStyleDialog(LabelLook{}, nullptr)->FontSize, 99);
        LabelLook cancelled;
        cancelled.FontSize = 1;
        QVERIFY(!RunLabelStyleDialog(cancelled, nullptr).has_value());
        // Both calls went through the hook, so the count is 2.
        QCOMPARE(calls, 2);
        SetLabelStyleRunner(previous);
    }
};

// QTEST_MAIN creates the application object and runs every private slot, including each data row.
QTEST_MAIN(LabelStyleDialogTest)
#include "label_style_dialog_test.moc"
