#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "StageColumns.h"

class AALabel;
class MediaPlayer;
class SettingsFile;
class QTabWidget;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QComboBox;
class QToolButton;
class QMenu;
class QLabel;
class QSpinBox;
class QButtonGroup;
class QScrollArea;
class FileNameEdit;
class ColorEdit;
class TimeEdit;

// The main window's labels that the dialog previews on and stores fonts from, and its player.
struct ConfigTargets {
    AALabel* label_title1 = nullptr;
    AALabel* label_title2 = nullptr;
    AALabel* lbl = nullptr;
    AALabel* lbl1 = nullptr;
    AALabel* label_true = nullptr;
    AALabel* Label_false = nullptr;
    AALabel* lbl_Group = nullptr;
    AALabel* lbl_limitA = nullptr;
    AALabel* lbl_limitB = nullptr;
    MediaPlayer* OrvoPlayer = nullptr;
    // The font size a label's look is stored at. The main window may show looks scaled to its
    // screen; without this the size shown is the size stored.
    std::function<int(const AALabel*)> storedFontSize;
};

// The settings dialog: the general page and the stage programme. Filled from the settings file
// when created; OK writes every control back, Cancel writes nothing.
class TfrmConfig : public QDialog {
    Q_OBJECT
public:
    TfrmConfig(SettingsFile& settings, const ConfigTargets& targets, std::string exeDir,
               QWidget* parent = nullptr);
    ~TfrmConfig() override;

    void LoadSettingsIntoDialog();
    // Throws what the settings file throws; btnokClick reports it and keeps the dialog open.
    void SaveDialogSettings();
    void LoadStageRows();
    void SaveStageRows();
    // The stage programme as a file of its own (section Group, the same keys): each returns
    // false after saying why in a message box; a refused import changes nothing.
    bool ImportProgramme(const QString& path);
    bool ExportProgramme(const QString& path);
    // Ready-made programmes: *.ini in the first of DataDirs(exe dir, "presets") that has any.
    QStringList PresetFiles() const;
    static QString ProgrammeTitle(const QString& path);
    void PreviewSound(int kind);
    // Shows the label-style dialog for the target; true when the user confirmed it.
    bool EditLabelStyle(AALabel* target, AALabel* twin);
    // The size a label's look is written with.
    int StoredFontSize(const AALabel* label) const;

    int SelectedRow() const { return selectedRow_; }
    // The radio group of a stage row (1..30): ids 0 side A, 1 side B, 2 both.
    QButtonGroup* RadioGroup(int row) const;
    static int CheckedIndex(const QButtonGroup* group);  // -1 when none is chosen
    static void SetCheckedIndex(QButtonGroup* group, int index);

    // Handlers, public so tests can drive them as a click would.
    void btnokClick();
    void btncancelClick();
    void lbl_1DblClick(int row);
    void btn_upClick(int tag);  // tag 0 up, 1 down
    void visChange();
    void Btn_topfontClick();
    void Btn_topfont1Click();
    void btn_font_timelabelClick();
    void btn_font_AlarmClick();
    void btn_font_TimeOutClick();
    void btn_limit_fontClick();
    void btnfont_nameClick();
    void btn_font_groupClick();
    void cb_GroupClick();
    void btn_importClick();
    void btn_exportClick();

    // The hidden sample labels that carry the alarm, time-out and third looks.
    AALabel* AALabel_al() const { return AALabel_al_; }
    AALabel* AALabel_Over() const { return AALabel_Over_; }
    AALabel* AALbl_txt() const { return AALbl_txt_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneralPage(QWidget* page);
    void buildStagePage(QWidget* tab);
    void fillPresetMenu();
    void loadStageRowsFrom(const SettingsFile& from);
    void saveStageRowsTo(SettingsFile& to);
    bool rowInUse(int row);
    // Checks the edited stage fields as OK does; false after bringing the first bad one forward.
    bool stageFieldsFinished();

    SettingsFile& settings_;
    ConfigTargets targets_;
    std::string exeDir_;
    int selectedRow_ = 0;

    QTabWidget* vis_ = nullptr;
    QPushButton* btnok_ = nullptr;
    QPushButton* btncancel_ = nullptr;
    QPushButton* btn_up_ = nullptr;
    QPushButton* btn_down_ = nullptr;

    // Page "常规".
    QLineEdit* FlatEdit_toptitle_ = nullptr;
    QLineEdit* FlatEdit_toptitle1_ = nullptr;
    QCheckBox* CB_Bold_ = nullptr;
    QCheckBox* CB_UnderLine_ = nullptr;
    QCheckBox* cb_addZero_ = nullptr;
    std::array<FileNameEdit*, 7> soundEdits_{};  // by preview kind 1..7
    QSpinBox* SE_Volume_ = nullptr;
    int playerVolume_ = 100;  // the player's volume before the previews, given back at the end
    QSpinBox* SE_OvertimeBell_ = nullptr;
    QCheckBox* cb_Record_ = nullptr;
    QLineEdit* edt_True_ = nullptr;
    QLineEdit* edt_false_ = nullptr;
    QCheckBox* cb_Group_ = nullptr;
    FileNameEdit* File_bk_ = nullptr;
    ColorEdit* ColorEdit_BK_ = nullptr;
    QComboBox* cb_image_style_ = nullptr;
    FileNameEdit* File_gif_ = nullptr;
    AALabel* AALabel_al_ = nullptr;
    AALabel* AALabel_Over_ = nullptr;
    AALabel* AALbl_txt_ = nullptr;

    // Page "阶段设置": every row control, each carrying its tag.
    struct StageCell {
        const StageColumn* column;
        int row;
        QWidget* widget;
        QButtonGroup* group;  // radio groups only
    };
    StageCell* findCell(const StageColumn* column, int row);
    void copyCell(const StageCell& from, StageCell& to);
    void clearCell(StageCell& cell);
    void alignStageRows();
    void AL_1Exit(TimeEdit* field);
    void showStageField(QWidget* field);  // brings the pages holding a row control forward

    std::array<QLabel*, kStageRows + 1> rowLabels_{};  // index = row
    std::array<bool, kStageRows + 1> rowInFile_{};     // a key of the row was read
    std::vector<StageCell> cells_;
    QWidget* stagePage_ = nullptr;
    QScrollArea* stageScroll_ = nullptr;
    QMenu* presetMenu_ = nullptr;
    QTabWidget* RzPageControl2_ = nullptr;
    QWidget* innerPages_[3] = {};
    int rowTop_ = 0;
};
