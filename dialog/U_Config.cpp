#include "U_Config.h"

#include <QKeyEvent>

#include "AALabel.h"
#include "MediaPlayer.h"
#include "SettingsFile.h"

TfrmConfig::TfrmConfig(SettingsFile& settings, const ConfigTargets& targets, std::string exeDir,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      targets_(targets),
      exeDir_(std::move(exeDir)) {
    setObjectName("frmConfig");
    setWindowTitle(QStringLiteral("设置"));
    setFixedSize(510, 642);
}

TfrmConfig::~TfrmConfig() = default;

void TfrmConfig::LoadSettingsIntoDialog() {}
void TfrmConfig::SaveDialogSettings() {}
void TfrmConfig::LoadStageRows() {}
void TfrmConfig::SaveStageRows() {}
void TfrmConfig::PreviewSound(int) {}
void TfrmConfig::EditLabelStyle(AALabel*, AALabel*) {}
void TfrmConfig::btnokClick() { accept(); }
void TfrmConfig::btncancelClick() { reject(); }
void TfrmConfig::lbl_1DblClick(int) {}
void TfrmConfig::btn_upClick(int) {}
void TfrmConfig::visChange() {}
void TfrmConfig::Btn_topfontClick() {}
void TfrmConfig::Btn_topfont1Click() {}
void TfrmConfig::btn_font_timelabelClick() {}
void TfrmConfig::btn_font_AlarmClick() {}
void TfrmConfig::btn_font_TimeOutClick() {}
void TfrmConfig::btn_limit_fontClick() {}
void TfrmConfig::btnfont_nameClick() {}
void TfrmConfig::btn_font_groupClick() {}
void TfrmConfig::cb_GroupClick() {}
void TfrmConfig::showEvent(QShowEvent* event) { QDialog::showEvent(event); }
void TfrmConfig::keyPressEvent(QKeyEvent* event) { QDialog::keyPressEvent(event); }
bool TfrmConfig::eventFilter(QObject* watched, QEvent* event) {
    return QDialog::eventFilter(watched, event);
}
