/*
 * Gives TfrmConfig what it needs in a test: nine AALabels on a host widget wired into
 * ConfigTargets, a MediaPlayer, and a SettingsFile at kvora.ini in a fresh QTemporaryDir. The
 * constructor installs a message-box hook and a label-style runner that only record, so nothing
 * modal waits. The destructor drops the dialog and restores the earlier hooks. Tests call open(),
 * work the widgets by object name, then read the file back with fileBytes() or parsedFile().
 */
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QSpinBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <QWidget>
#include <memory>
#include <optional>

#include "AALabel.h"
#include "Codepage.h"
#include "LabelStyleDialog.h"
#include "MediaPlayer.h"
#include "MessageBox.h"
#include "SettingsFile.h"
#include "TimeEdit.h"
#include "U_Config.h"

// One message-box call as the hook saw it; the parent is kept only as a pointer to compare.
struct ShownBox {
    QWidget* parent;
    QString caption;
    QString text;
    MessageIcon icon;
};

// The main window's side of the dialog: nine display labels, a player, a settings file in a
// fresh directory, and hooks that answer every message box and label-style dialog.
class DialogFixture {
public:
    DialogFixture() {
        host.resize(800, 600);
        AALabel** all[] = {&targets.label_title1, &targets.label_title2, &targets.lbl,
                           &targets.lbl1,         &targets.label_true,   &targets.Label_false,
                           &targets.lbl_Group,    &targets.lbl_limitA,   &targets.lbl_limitB};
        // Each label is parented to host and is deleted with it; the caption "before" shows
        // whether loading the dialog touched a label.
        for (AALabel** slot : all) {
            *slot = new AALabel(&host);
            (*slot)->setCaption(QStringLiteral("before"));
        }
        targets.OrvoPlayer = &player;
        exeDir = dir.path().toStdString() + "/";
        settings = std::make_unique<SettingsFile>(iniPath().toStdString());
        // The hook only records, so a test checks boxes instead of clicking a box away.
        previousBox = SetMessageBoxHook(
            [this](QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) {
                boxes.push_back({parent, caption, text, icon});
            });
        // The tests treat an empty styleAnswer as a cancelled style dialog; whileStyleDialog runs
        // before the answer, while the dialog would still be open.
        previousRunner = SetLabelStyleRunner([this](const LabelLook& look, QWidget*) {
            styleRequests.push_back(look);
            if (whileStyleDialog) whileStyleDialog();
            return styleAnswer;
        });
    }
    ~DialogFixture() {
        // The dialog goes while these hooks are still installed and before the labels and player
        // it points at.
        dialog.reset();
        SetMessageBoxHook(previousBox);
        SetLabelStyleRunner(previousRunner);
    }

    QString iniPath() const { return dir.path() + QStringLiteral("/kvora.ini"); }

    // Each call builds a new dialog that loads the settings file again, and destroys the previous
    // dialog.
    TfrmConfig& open() {
        dialog = std::make_unique<TfrmConfig>(*settings, targets, exeDir, &host);
        return *dialog;
    }

    template <class T>
    T* child(const QString& name) const {
        return dialog->findChild<T*>(name);
    }
    QLineEdit* edit(const QString& name) const { return child<QLineEdit>(name); }
    TimeEdit* time(const QString& name) const { return child<TimeEdit>(name); }
    QSpinBox* spin(const QString& name) const { return child<QSpinBox>(name); }
    QCheckBox* check(const QString& name) const { return child<QCheckBox>(name); }

    QByteArray fileBytes() const {
        QFile f(iniPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }

    // The file as written: section (lower case) -> key as spelled -> raw value, in UTF-8.
    QMap<QString, QMap<QString, QString>> parsedFile() const {
        QMap<QString, QMap<QString, QString>> out;
        const QByteArray raw = fileBytes();
        // The file is read as GBK and converted. Sections are lower-cased, lines before any
        // section land under an empty section name, and a repeated key keeps its last value.
        const QString text = QString::fromStdString(codepage::GbkToUtf8(raw.toStdString()));
        QString section;
        for (QString line : text.split(u'\n')) {
            if (line.endsWith(u'\r')) line.chop(1);
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                section = line.mid(1, line.size() - 2).toLower();
                out[section];
            } else if (const qsizetype eq = line.indexOf(u'='); eq > 0) {
                // Only an '=' after the first character makes a key: "Time1=  :  " gives the key
                // "Time1" with the value "  :  ", blanks kept.
                out[section][line.left(eq)] = line.mid(eq + 1);
            }
        }
        return out;
    }

    QTemporaryDir dir;
    QWidget host;
    ConfigTargets targets;
    MediaPlayer player;
    std::string exeDir;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<TfrmConfig> dialog;
    QVector<ShownBox> boxes;
    QVector<LabelLook> styleRequests;
    std::optional<LabelLook> styleAnswer;
    std::function<void()> whileStyleDialog;
    MessageBoxHook previousBox;
    LabelStyleRunner previousRunner;
};
