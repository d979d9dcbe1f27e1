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

#include "AALabel.h"
#include "ColorEdit.h"
#include "MessageBox.h"

namespace {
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
}  // namespace

LabelStyleRunner SetLabelStyleRunner(LabelStyleRunner runner) {
    return std::exchange(Runner(), std::move(runner));
}

std::optional<LabelLook> RunLabelStyleDialog(const LabelLook& look, QWidget* parent) {
    if (Runner()) return Runner()(look, parent);
    LabelStyleDialog dialog(look, parent);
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
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    if (!flat.save(&buffer, "JPG", 90)) return std::nullopt;
    return bytes;
}

QSpinBox* LabelStyleDialog::addSpin(const char* objectName, int min, int max,
                                    int (*get)(const LabelLook&), void (*set)(LabelLook&, int)) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setRange(min, max);
    box->setValue(get(original_));
    connect(box, &QSpinBox::valueChanged, this, &LabelStyleDialog::updatePreview);
    ints_.push_back({box, get, set});
    return box;
}

QCheckBox* LabelStyleDialog::addFlag(const char* objectName, const QString& caption,
                                     bool (*get)(const LabelLook&), void (*set)(LabelLook&, bool)) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setChecked(get(original_));
    connect(box, &QCheckBox::toggled, this, &LabelStyleDialog::updatePreview);
    flags_.push_back({box, get, set});
    return box;
}

ColorEdit* LabelStyleDialog::addColor(const char* objectName, StoredColor (*get)(const LabelLook&),
                                      void (*set)(LabelLook&, StoredColor)) {
    auto* edit = new ColorEdit(this);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setValue(get(original_));
    connect(edit, &ColorEdit::valueChanged, this, &LabelStyleDialog::updatePreview);
    colors_.push_back({edit, get, set});
    return edit;
}

QComboBox* LabelStyleDialog::addChoice(const char* objectName, const QStringList& items,
                                       int (*get)(const LabelLook&), void (*set)(LabelLook&, int)) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->addItems(items);
    const int v = get(original_);
    box->setCurrentIndex(v >= 0 && v < items.size() ? v : 0);
    connect(box, &QComboBox::currentIndexChanged, this, &LabelStyleDialog::updatePreview);
    choices_.push_back({box, get, set});
    return box;
}

LabelStyleDialog::LabelStyleDialog(const LabelLook& look, QWidget* parent)
    : QDialog(parent), original_(look), texture_(look.TextureJpeg) {
    setObjectName(QStringLiteral("LabelStyleDialog"));
    setWindowTitle(QStringLiteral("字体与效果"));

    // Font.
    auto* fontBox = new QGroupBox(QStringLiteral("字体"), this);
    auto* fontForm = NewForm(fontBox);
    face_ = new QComboBox(this);
    face_->setObjectName(QStringLiteral("FontName"));
    face_->setEditable(true);
    face_->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = QFontDatabase::families();
    const QString current = QString::fromStdString(look.FontName);
    if (!families.contains(current)) families.prepend(current);
    face_->addItems(families);
    face_->setCurrentText(current);
    face_->setMinimumContentsLength(12);
    connect(face_, &QComboBox::currentTextChanged, this, &LabelStyleDialog::updatePreview);
    size_ = new QSpinBox(this);
    size_->setObjectName(QStringLiteral("FontSize"));
    size_->setRange(1, 999);
    size_->setValue(look.FontSize);
    connect(size_, &QSpinBox::valueChanged, this, &LabelStyleDialog::updatePreview);
    color_ = new ColorEdit(this);
    color_->setObjectName(QStringLiteral("FontColor"));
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
        styleBoxes_[i]->setChecked(look.FontStyle & (1u << i));
        connect(styleBoxes_[i], &QCheckBox::toggled, this, &LabelStyleDialog::updatePreview);
        stylesRow->addWidget(styleBoxes_[i]);
    }
    fontForm->addRow(QStringLiteral("字体名称"), face_);
    fontForm->addRow(QStringLiteral("大小"), size_);
    fontForm->addRow(QStringLiteral("颜色"), color_);
    fontForm->addRow(QStringLiteral("样式"), styles);

    // Effect.
    auto* effectBox = new QGroupBox(QStringLiteral("效果"), this);
    auto* effectForm = NewForm(effectBox);
    effectForm->addRow(QStringLiteral("不透明度"),
                       addSpin(
                           "Alpha", 0, 100, [](const LabelLook& l) { return int(l.Effect.Alpha); },
                           [](LabelLook& l, int v) { l.Effect.Alpha = uint8_t(v); }));
    effectForm->addRow(QStringLiteral("模糊"),
                       addSpin(
                           "Blur", 0, 100, [](const LabelLook& l) { return int(l.Effect.Blur); },
                           [](LabelLook& l, int v) { l.Effect.Blur = uint8_t(v); }));
    effectForm->addRow(QStringLiteral("噪声"),
                       addSpin(
                           "Noise", 0, 255, [](const LabelLook& l) { return int(l.Effect.Noise); },
                           [](LabelLook& l, int v) { l.Effect.Noise = uint8_t(v); }));
    effectForm->addRow(QStringLiteral("喷溅"),
                       addSpin(
                           "Spray", 0, 100, [](const LabelLook& l) { return int(l.Effect.Spray); },
                           [](LabelLook& l, int v) { l.Effect.Spray = uint8_t(v); }));
    effectForm->addRow(
        QStringLiteral("旋转角度"),
        addSpin(
            "Angle", -360, 360, [](const LabelLook& l) { return int(l.Effect.Angle); },
            [](LabelLook& l, int v) { l.Effect.Angle = int16_t(v); }));
    effectForm->addRow(addFlag(
        "Outline", QStringLiteral("轮廓"), [](const LabelLook& l) { return l.Effect.Outline; },
        [](LabelLook& l, bool v) { l.Effect.Outline = v; }));
    effectForm->addRow(addFlag(
        "HorzMirror", QStringLiteral("水平镜像"),
        [](const LabelLook& l) { return l.Effect.HorzMirror; },
        [](LabelLook& l, bool v) { l.Effect.HorzMirror = v; }));
    effectForm->addRow(addFlag(
        "VertMirror", QStringLiteral("垂直镜像"),
        [](const LabelLook& l) { return l.Effect.VertMirror; },
        [](LabelLook& l, bool v) { l.Effect.VertMirror = v; }));

    // Shadow.
    auto* shadowBox = new QGroupBox(QStringLiteral("阴影"), this);
    auto* shadowForm = NewForm(shadowBox);
    shadowForm->addRow(addFlag(
        "Shadow", QStringLiteral("显示阴影"), [](const LabelLook& l) { return l.Effect.Shadow; },
        [](LabelLook& l, bool v) { l.Effect.Shadow = v; }));
    shadowForm->addRow(
        QStringLiteral("不透明度"),
        addSpin(
            "ShadowAlpha", 0, 100, [](const LabelLook& l) { return int(l.Effect.ShadowAlpha); },
            [](LabelLook& l, int v) { l.Effect.ShadowAlpha = uint8_t(v); }));
    shadowForm->addRow(
        QStringLiteral("模糊"),
        addSpin(
            "ShadowBlur", 0, 100, [](const LabelLook& l) { return int(l.Effect.ShadowBlur); },
            [](LabelLook& l, int v) { l.Effect.ShadowBlur = uint8_t(v); }));
    shadowForm->addRow(QStringLiteral("颜色"),
                       addColor(
                           "ShadowColor", [](const LabelLook& l) { return l.Effect.ShadowColor; },
                           [](LabelLook& l, StoredColor v) { l.Effect.ShadowColor = v; }));
    shadowForm->addRow(QStringLiteral("水平偏移"),
                       addSpin(
                           "ShadowOffsetX", -20, 20,
                           [](const LabelLook& l) { return int(l.Effect.ShadowOffsetX); },
                           [](LabelLook& l, int v) { l.Effect.ShadowOffsetX = int8_t(v); }));
    shadowForm->addRow(QStringLiteral("垂直偏移"),
                       addSpin(
                           "ShadowOffsetY", -20, 20,
                           [](const LabelLook& l) { return int(l.Effect.ShadowOffsetY); },
                           [](LabelLook& l, int v) { l.Effect.ShadowOffsetY = int8_t(v); }));

    // Gradient.
    auto* gradualBox = new QGroupBox(QStringLiteral("渐变"), this);
    auto* gradualForm = NewForm(gradualBox);
    gradualForm->addRow(addFlag(
        "Gradual", QStringLiteral("使用渐变色"),
        [](const LabelLook& l) { return l.Effect.Gradual; },
        [](LabelLook& l, bool v) { l.Effect.Gradual = v; }));
    gradualForm->addRow(
        QStringLiteral("起始颜色"),
        addColor(
            "GradualStartColor", [](const LabelLook& l) { return l.Effect.GradualStartColor; },
            [](LabelLook& l, StoredColor v) { l.Effect.GradualStartColor = v; }));
    gradualForm->addRow(
        QStringLiteral("结束颜色"),
        addColor(
            "GradualEndColor", [](const LabelLook& l) { return l.Effect.GradualEndColor; },
            [](LabelLook& l, StoredColor v) { l.Effect.GradualEndColor = v; }));
    gradualForm->addRow(QStringLiteral("方向"),
                        addChoice(
                            "GradualStyle",
                            {QStringLiteral("从左到右"), QStringLiteral("从右到左"),
                             QStringLiteral("从上到下"), QStringLiteral("从下到上"),
                             QStringLiteral("从中间到左右"), QStringLiteral("从中间到上下")},
                            [](const LabelLook& l) { return int(l.Effect.GradualStyle); },
                            [](LabelLook& l, int v) { l.Effect.GradualStyle = uint8_t(v); }));

    // Texture.
    auto* textureBox = new QGroupBox(QStringLiteral("纹理"), this);
    auto* textureForm = NewForm(textureBox);
    textureForm->addRow(addFlag(
        "Texture", QStringLiteral("使用纹理图片"),
        [](const LabelLook& l) { return l.Effect.Texture; },
        [](LabelLook& l, bool v) { l.Effect.Texture = v; }));
    textureForm->addRow(QStringLiteral("方式"),
                        addChoice(
                            "TextureMode",
                            {QStringLiteral("平铺"), QStringLiteral("拉伸"), QStringLiteral("居中"),
                             QStringLiteral("正常")},
                            [](const LabelLook& l) { return int(l.Effect.TextureMode); },
                            [](LabelLook& l, int v) { l.Effect.TextureMode = uint8_t(v); }));
    auto* pickButton = new QPushButton(QStringLiteral("选择图片..."), this);
    pickButton->setObjectName(QStringLiteral("btnTexturePicture"));
    pickButton->setAutoDefault(false);
    connect(pickButton, &QPushButton::clicked, this, &LabelStyleDialog::pickTexture);
    textureInfo_ = new QLabel(this);
    textureInfo_->setObjectName(QStringLiteral("TextureInfo"));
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

    refreshTextureInfo();
    updatePreview();
}

LabelLook LabelStyleDialog::look() const {
    LabelLook out = original_;
    const QString face = face_->currentText().trimmed();
    if (!face.isEmpty()) out.FontName = face.toStdString();
    if (size_->value() != std::clamp(original_.FontSize, size_->minimum(), size_->maximum()))
        out.FontSize = size_->value();
    out.FontColor = color_->value();
    FontStyleSet styles = 0;
    for (int i = 0; i < 4; ++i)
        if (styleBoxes_[i]->isChecked()) styles |= 1u << i;
    out.FontStyle = styles;
    // A value the user left alone is returned unchanged, even outside the field's range.
    for (const auto& f : ints_)
        if (f.box->value() != std::clamp(f.get(original_), f.box->minimum(), f.box->maximum()))
            f.set(out, f.box->value());
    for (const auto& f : flags_) f.set(out, f.box->isChecked());
    for (const auto& f : colors_) f.set(out, f.edit->value());
    for (const auto& f : choices_)
        if (f.box->currentIndex() != f.get(original_)) f.set(out, f.box->currentIndex());
    out.TextureJpeg = texture_;
    return out;
}

bool LabelStyleDialog::loadTexturePicture(const QString& fileName) {
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const auto jpeg = EncodeJpeg(image);
    if (!jpeg) return false;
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
    if (!texture_ || texture_->empty()) {
        textureInfo_->setText(QStringLiteral("无图片"));
        return;
    }
    QImage image;
    image.loadFromData(texture_->data(), int(texture_->size()), "JPG");
    textureInfo_->setText(QStringLiteral("%1 × %2").arg(image.width()).arg(image.height()));
}

void LabelStyleDialog::updatePreview() {
    if (!preview_) return;
    preview_->setLook(look());
    preview_->updateGeometry();
}
