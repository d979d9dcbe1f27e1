#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "LabelLook.h"
#include "StoredFont.h"

class AALabel;
class ColorEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// Edits a label's look: font face, size, colour and style, the twenty effect values and the
// texture picture, with a live preview. Values the user does not touch are returned as they came,
// even where they lie outside a field's range.
class LabelStyleDialog : public QDialog {
    Q_OBJECT
public:
    explicit LabelStyleDialog(const LabelLook& look, QWidget* parent = nullptr);

    LabelLook look() const;
    AALabel* preview() const { return preview_; }
    // Replaces the texture picture by any image file, re-encoded as JPEG; false if unreadable.
    bool loadTexturePicture(const QString& fileName);

    static std::optional<QByteArray> EncodeJpeg(const QImage& image);

private:
    // An editor of one effect value, of the kind its field names.
    struct EffectControl {
        const EffectField* field;
        QWidget* widget;
    };

    QWidget* addEffectControl(const EffectField& field, const QString& caption,
                              const QStringList& choices);
    void updatePreview();
    void pickTexture();
    void refreshTextureInfo();

    LabelLook original_;
    std::shared_ptr<const std::vector<unsigned char>> texture_;
    QComboBox* face_ = nullptr;
    QSpinBox* size_ = nullptr;
    ColorEdit* color_ = nullptr;
    QCheckBox* styleBoxes_[4] = {};
    std::vector<EffectControl> effects_;
    QLabel* textureInfo_ = nullptr;
    AALabel* preview_ = nullptr;
};

// Shows the dialog modally; the edited look on OK, nothing on Cancel. Tests replace the runner
// so that no modal dialog ever waits for a user.
using LabelStyleRunner = std::function<std::optional<LabelLook>(const LabelLook&, QWidget*)>;
LabelStyleRunner SetLabelStyleRunner(LabelStyleRunner runner);  // returns the previous one
std::optional<LabelLook> RunLabelStyleDialog(const LabelLook& look, QWidget* parent);
