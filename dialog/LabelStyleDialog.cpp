/*
 * Edits a LabelLook's font, style bits, effect values and texture picture, with a live preview.
 * The constructor builds every control from the original look. Each change signal calls
 * updatePreview, which recomputes look() and hands it to the preview label. look() starts from the
 * original and overwrites only what the controls call for, so values nobody touched survive.
 * RunLabelStyleDialog runs the dialog unless SetLabelStyleRunner has installed a replacement
 * runner.
 */
#include "LabelStyleDialog.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string_view>

#include "AALabel.h"
#include "ColorEdit.h"
#include "Keys.h"
#include "MessageBox.h"
#include "QtText.h"

namespace {
// A function-local static exists from its first use and starts empty, so the real dialog runs by
// default.
LabelStyleRunner& Runner() {
    static LabelStyleRunner runner;
    return runner;
}

QFormLayout* NewForm(QGroupBox* box) {
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setContentsMargins(6, 4, 6, 4);
    form->setVerticalSpacing(3);
    return form;
}

enum class EffectGroup { Effect, Shadow, Gradient, Texture };

// Where and under which caption each effect value is edited.
struct EffectRow {
    const char* key;
    EffectGroup group;
    const char* caption;
    // Up to six choice captions; unused slots are null and are skipped when the combo box is
    // filled.
    std::array<const char*, 6> choices = {};
};

// Maps each effect key to its group box and caption. The constructor follows the order of
// kEffectFields, not the order of this table.
const EffectRow kEffectRows[] = {
    {keys::font::kAlpha, EffectGroup::Effect, "不透明度"},
    {keys::font::kBlur, EffectGroup::Effect, "模糊"},
    {keys::font::kNoise, EffectGroup::Effect, "噪声"},
    {keys::font::kSpray, EffectGroup::Effect, "喷溅"},
    {keys::font::kAngle, EffectGroup::Effect, "旋转角度"},
    {keys::font::kOutline, EffectGroup::Effect, "轮廓"},
    {keys::font::kHorzMirror, EffectGroup::Effect, "水平镜像"},
    {keys::font::kVertMirror, EffectGroup::Effect, "垂直镜像"},
    {keys::font::kShadow, EffectGroup::Shadow, "显示阴影"},
    {keys::font::kShadowAlpha, EffectGroup::Shadow, "不透明度"},
    {keys::font::kShadowBlur, EffectGroup::Shadow, "模糊"},
    {keys::font::kShadowColor, EffectGroup::Shadow, "颜色"},
    {keys::font::kShadowOffsetX, EffectGroup::Shadow, "水平偏移"},
    {keys::font::kShadowOffsetY, EffectGroup::Shadow, "垂直偏移"},
    {keys::font::kGradual, EffectGroup::Gradient, "使用渐变色"},
    {keys::font::kGradualStartColor, EffectGroup::Gradient, "起始颜色"},
    {keys::font::kGradualEndColor, EffectGroup::Gradient, "结束颜色"},
    {keys::font::kGradualStyle,
     EffectGroup::Gradient,
     "方向",
     {"从左到右", "从右到左", "从上到下", "从下到上", "从中间到左右", "从中间到上下"}},
    {keys::font::kTexture, EffectGroup::Texture, "使用纹理图片"},
    {keys::font::kTextureMode, EffectGroup::Texture, "方式", {"平铺", "拉伸", "居中", "正常"}},
};

// A key missing from the table gets a row in the Effect group with an empty caption.
const EffectRow& RowFor(std::string_view key) {
    for (const EffectRow& row : kEffectRows)
        if (key == row.key) return row;
    static const EffectRow unknown{"", EffectGroup::Effect, ""};
    return unknown;
}
}  // namespace

// Returns the previous runner, so a caller can put it back afterwards.
LabelStyleRunner SetLabelStyleRunner(LabelStyleRunner runner) {
    return std::exchange(Runner(), std::move(runner));
}

std::optional<LabelLook> RunLabelStyleDialog(const LabelLook& look, QWidget* parent) {
    // An installed runner replaces the dialog entirely and its result is returned as is.
    if (Runner()) return Runner()(look, parent);
    LabelStyleDialog dialog(look, parent);
    // Cancelling gives no look at all.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.look();
}

std::optional<QByteArray> LabelStyleDialog::EncodeJpeg(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG holds no alpha: flatten over white so transparent pictures don't turn black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The painter is scoped so that it finishes painting before the flattened image is saved.
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    // Saved at quality 90; a failed save gives no bytes.
    if (!flat.save(&buffer, "JPG", 90)) return std::nullopt;
    return bytes;
}

QWidget* LabelStyleDialog::addEffectControl(const EffectField& field, const QString& caption,
                                            const QStringList& choices) {
    // Every control starts from the original look's effect value.
    const int value = field.Get(original_.Effect);
    QWidget* widget = nullptr;
    switch (field.kind) {
        case EffectKind::Number: {
            auto* box = new QSpinBox(this);
            // QSpinBox clamps an out-of-range value into its range, which is why look() compares
            // against the clamped value.
            box->setRange(field.min, field.max);
            box->setValue(value);
            connect(box, &QSpinBox::valueChanged, this, &LabelStyleDialog::updatePreview);
            widget = box;
            break;
        }
        case EffectKind::Flag: {
            // A flag's checkbox carries its own caption and is added below as a full-width row.
            auto* box = new QCheckBox(caption, this);
            box->setChecked(value != 0);
            connect(box, &QCheckBox::toggled, this, &LabelStyleDialog::updatePreview);
            widget = box;
            break;
        }
        case EffectKind::Color: {
            auto* edit = new ColorEdit(this);
            edit->setValue(value);
            connect(edit, &ColorEdit::valueChanged, this, &LabelStyleDialog::updatePreview);
            widget = edit;
            break;
        }
        case EffectKind::Choice: {
            auto* box = new QComboBox(this);
            box->addItems(choices);
            // An index outside the field's range shows the first choice.
            box->setCurrentIndex(value >= field.min && value <= field.max ? value : 0);
            connect(box, &QComboBox::currentIndexChanged, this, &LabelStyleDialog::updatePreview);
            widget = box;
            break;
        }
    }
    widget->setObjectName(QString::fromLatin1(field.key));
    // effects_ pairs a pointer into kEffectFields with its widget, so that look() can read each
    // control back.
    effects_.push_back({&field, widget});
    return widget;
}

LabelStyleDialog::LabelStyleDialog(const LabelLook& look, QWidget* parent)
    : QDialog(parent), original_(look), texture_(look.TextureJpeg) {
    setObjectName(QStringLiteral("LabelStyleDialog"));
    setWindowTitle(QStringLiteral("字体与效果"));

    // Font.
    auto* fontBox = new QGroupBox(QStringLiteral("字体"), this);
    auto* fontForm = NewForm(fontBox);
    face_ = new QComboBox(this);
    face_->setObjectName(QString::fromLatin1(keys::font::kFontName));
    face_->setEditable(true);
    // Names can be typed in freely, but typing never adds them to the list.
    face_->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = QFontDatabase::families();
    const QString current = ToQString(look.FontName);
    // A font name that is not installed is still offered, at the top of the list.
    if (!families.contains(current)) families.prepend(current);
    face_->addItems(families);
    face_->setCurrentText(current);
    face_->setMinimumContentsLength(12);
    connect(face_, &QComboBox::currentTextChanged, this, &LabelStyleDialog::updatePreview);
    size_ = new QSpinBox(this);
    size_->setObjectName(QString::fromLatin1(keys::font::kFontSize));
    size_->setRange(1, 999);
    size_->setValue(look.FontSize);
    connect(size_, &QSpinBox::valueChanged, this, &LabelStyleDialog::updatePreview);
    color_ = new ColorEdit(this);
    color_->setObjectName(QString::fromLatin1(keys::font::kFontColor));
    color_->setValue(look.FontColor);
    connect(color_, &ColorEdit::valueChanged, this, &LabelStyleDialog::updatePreview);
    auto* styles = new QWidget(this);
    auto* stylesRow = new QHBoxLayout(styles);
    stylesRow->setContentsMargins(0, 0, 0, 0);
    const char* styleNames[4] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
    const QString styleCaptions[4] = {QStringLiteral("粗体"), QStringLiteral("斜体"),
                                      QStringLiteral("下划线"), QStringLiteral("删除线")};
    for (int i = 0; i < 4; ++i) {
        styleBoxes_[i] = new QCheckBox(styleCaptions[i], styles);
        styleBoxes_[i]->setObjectName(QString::fromLatin1(styleNames[i]));
        // Bits 0 to 3 of FontStyle map to bold, italic, underline and strike-out in that order.
        styleBoxes_[i]->setChecked(look.FontStyle & (1u << i));
        connect(styleBoxes_[i], &QCheckBox::toggled, this, &LabelStyleDialog::updatePreview);
        stylesRow->addWidget(styleBoxes_[i]);
    }
    fontForm->addRow(QStringLiteral("字体名称"), face_);
    fontForm->addRow(QStringLiteral("大小"), size_);
    fontForm->addRow(QStringLiteral("颜色"), color_);
    fontForm->addRow(QStringLiteral("样式"), styles);

    // The twenty effect values, each in the box of its group, in the order of the fields.
    auto* effectBox = new QGroupBox(QStringLiteral("效果"), this);
    auto* shadowBox = new QGroupBox(QStringLiteral("阴影"), this);
    auto* gradualBox = new QGroupBox(QStringLiteral("渐变"), this);
    auto* textureBox = new QGroupBox(QStringLiteral("纹理"), this);
    QFormLayout* forms[] = {NewForm(effectBox), NewForm(shadowBox), NewForm(gradualBox),
                            NewForm(textureBox)};
    for (const EffectField& field : kEffectFields) {
        const EffectRow& row = RowFor(field.key);
        QStringList choices;
        for (const char* choice : row.choices)
            if (choice) choices << QString::fromUtf8(choice);
        const QString caption = QString::fromUtf8(row.caption);
        QWidget* control = addEffectControl(field, caption, choices);
        // EffectGroup's values index forms in the same order as the four group boxes.
        QFormLayout* form = forms[static_cast<int>(row.group)];
        if (field.kind == EffectKind::Flag)
            form->addRow(control);
        else
            form->addRow(caption, control);
    }
    QFormLayout* textureForm = forms[static_cast<int>(EffectGroup::Texture)];
    auto* pickButton = new QPushButton(QStringLiteral("选择图片..."), this);
    pickButton->setObjectName(QStringLiteral("btnTexturePicture"));
    pickButton->setAutoDefault(false);
    connect(pickButton, &QPushButton::clicked, this, &LabelStyleDialog::pickTexture);
    textureInfo_ = new QLabel(this);
    textureInfo_->setObjectName(QStringLiteral("TextureInfo"));
    // The picture button and the size readout share one row of the texture group.
    textureForm->addRow(pickButton, textureInfo_);

    // Preview.
    auto* previewBox = new QGroupBox(QStringLiteral("预览"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    auto* scroll = new QScrollArea(previewBox);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setMinimumHeight(120);
    // The label is transparent: a plain white sheet behind it shows the look as it is.
    auto* sheet = new QWidget;
    sheet->setAutoFillBackground(true);
    QPalette sheetPalette = sheet->palette();
    sheetPalette.setColor(QPalette::Window, Qt::white);
    sheet->setPalette(sheetPalette);
    auto* sheetLayout = new QGridLayout(sheet);
    preview_ = new AALabel(sheet);
    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->setCaption(QStringLiteral("正方 12:34 AaBb"));
    sheetLayout->addWidget(preview_, 0, 0, Qt::AlignCenter);
    scroll->setWidget(sheet);
    scroll->setWidgetResizable(true);
    previewLayout->addWidget(scroll);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnStyleOk"));
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnStyleCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(fontBox, 0, 0);
    grid->addWidget(effectBox, 1, 0, 2, 1);
    grid->addWidget(shadowBox, 0, 1);
    grid->addWidget(gradualBox, 1, 1);
    grid->addWidget(textureBox, 2, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(previewBox, 1);
    top->addWidget(buttons);

    // Fills the texture readout and the first preview only after every control exists.
    refreshTextureInfo();
    updatePreview();
}

LabelLook LabelStyleDialog::look() const {
    LabelLook out = original_;
    const QString face = face_->currentText().trimmed();
    if (!face.isEmpty()) out.FontName = ToStdString(face);
    // The size is written only when it differs from the clamped original. Example: an original of
    // 0 shows as 1, and leaving it at 1 keeps 0.
    if (size_->value() != std::clamp(original_.FontSize, size_->minimum(), size_->maximum()))
        out.FontSize = size_->value();
    // Colour and style bits are always taken from the controls. Styles are rebuilt from the four
    // boxes alone, so any higher bits of the original are cleared.
    out.FontColor = color_->value();
    FontStyleSet styles = 0;
    for (int i = 0; i < 4; ++i)
        if (styleBoxes_[i]->isChecked()) styles |= 1u << i;
    out.FontStyle = styles;
    // A value the user left alone is returned unchanged, even outside the field's range.
    for (const auto& [field, widget] : effects_) {
        const int was = field->Get(original_.Effect);
        switch (field->kind) {
            case EffectKind::Number: {
                const int now = static_cast<QSpinBox*>(widget)->value();
                // Example: a stored 150 in a 0 to 100 field shows as 100, and leaving it there
                // keeps 150.
                if (now != std::clamp(was, field->min, field->max)) field->Set(out.Effect, now);
                break;
            }
            case EffectKind::Flag:
                // Flags and colours are always written from their controls.
                field->Set(out.Effect, static_cast<QCheckBox*>(widget)->isChecked() ? 1 : 0);
                break;
            case EffectKind::Color:
                field->Set(out.Effect, static_cast<ColorEdit*>(widget)->value());
                break;
            case EffectKind::Choice: {
                const int now = static_cast<QComboBox*>(widget)->currentIndex();
                // A choice is compared with the raw original value, not a clamped one.
                if (now != was) field->Set(out.Effect, now);
                break;
            }
        }
    }
    // The texture is always the picture currently held, whether original or newly picked.
    out.TextureJpeg = texture_;
    return out;
}

bool LabelStyleDialog::loadTexturePicture(const QString& fileName) {
    QImageReader reader(fileName);
    // Orientation tags in the file are applied when the image is read.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const auto jpeg = EncodeJpeg(image);
    // An unreadable file gives a null image and then no JPEG, so the current texture stays.
    if (!jpeg) return false;
    // The encoded bytes go into a new shared buffer, so the original look's buffer is never
    // changed.
    texture_ = std::make_shared<const std::vector<unsigned char>>(jpeg->begin(), jpeg->end());
    refreshTextureInfo();
    updatePreview();
    return true;
}

void LabelStyleDialog::pickTexture() {
    const QString name = QFileDialog::getOpenFileName(
        this, QStringLiteral("请选择纹理图片"), QString(),
        QStringLiteral(
            "图片 (*.jpg *.jpeg *.png *.bmp *.gif *.JPG *.JPEG *.PNG *.BMP *.GIF);;所有文件 (*)"));
    if (name.isEmpty()) return;
    if (!loadTexturePicture(name))
        ShowMessageBox(this, QStringLiteral("提示"), QStringLiteral("无法读取图片文件！"),
                       MessageIcon::Warning);
}

void LabelStyleDialog::refreshTextureInfo() {
    // No buffer, or an empty one, shows the no-picture text.
    if (!texture_ || texture_->empty()) {
        textureInfo_->setText(QStringLiteral("无图片"));
        return;
    }
    QImage image;
    // The stored JPEG is decoded only to show its width and height.
    image.loadFromData(texture_->data(), int(texture_->size()), "JPG");
    textureInfo_->setText(QStringLiteral("%1 × %2").arg(image.width()).arg(image.height()));
}

void LabelStyleDialog::updatePreview() {
    // Returns while preview_ is null, so a change signal that arrives before the preview exists
    // does nothing.
    if (!preview_) return;
    preview_->setLook(look());
    preview_->updateGeometry();
}
