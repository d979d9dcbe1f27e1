/*
 * Drives the settings dialog TfrmConfig through a DialogFixture. Each slot opens the dialog,
 * changes its widgets by object name, presses OK, cancel or the move buttons, and then reads back
 * the settings file, the recorded message boxes and the main window's labels. Row, readRow,
 * writeRow, sampleRow and clearedRow turn one of the 30 stage rows into a value that compares
 * whole. Many tests fill every row with distinct values and compare all rows after a load, a move
 * or an import. Programme files go out and come in through the dialog, including damaged, cut-off
 * and re-encoded ones.
 */
#include <SDL_mixer.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "ColorEdit.h"
#include "DialogFixture.h"
#include "FileNameEdit.h"
#include "FontKeys.h"
#include "Keys.h"

using namespace Qt::StringLiterals;

namespace {
namespace sys = keys::system;
namespace grp = keys::group;
namespace snd = keys::sound;

// Keys as the parsed file holds them: keys as spelled, sections in lower case.
QString K(const char* key) { return QString::fromLatin1(key); }
// The stage key as Keys.h builds it from a stem and a stage number, so it matches the keys of
// parsedFile as spelled.
QString K(const char* stem, int stage) {
    return QString::fromStdString(grp::StageKey(stem, stage));
}
// Lower-cased because parsedFile lower-cases every section name.
QString Sec(const char* section) { return QString::fromLatin1(section).toLower(); }

// The tail every programme file ends with.
QByteArray ProgrammeEnd(int stages) {
    // For example ProgrammeEnd(2) gives "[Programme]\r\nStages=2\r\nEnd=1\r\n". Hand-built
    // programmes end with it, so that only the part a test damages is wrong.
    return "[Programme]\r\nStages=" + QByteArray::number(stages) + "\r\nEnd=1\r\n";
}

// Built once, in the order StoredFontKeys gives; used to check that every look section holds all
// of its keys.
const QStringList kFontKeys = StoredFontKeyList();

// One stage row as the dialog shows it.
struct Row {
    // A plain value with a defaulted ==, so QCOMPARE can compare whole rows. Rows outside 3..10
    // keep the default cross columns on both sides of a comparison.
    QString name, time, alarm;
    int djs, show;
    // "攻辩" columns, rows 3..10 only.
    bool limit = false, limitShow = false, share = false, bFirst = false;
    int limitA = 0, limitB = 0;
    QString f = {}, alarmF = {};
    // "选项" columns, every row.
    bool overtime = false, autoSwitch = false, neutral = false;
    QString bells = {};
    bool operator==(const Row&) const = default;
};

// QTest finds this overload for Row when QCOMPARE fails and prints the string it returns; qstrdup
// allocates with new[], which QTest frees. The fields are separated by bars, and the four cross
// flags and the three option flags run together without bars.
char* toString(const Row& r) {
    return qstrdup(QStringLiteral("{%1|%2|%3|%4|%5|%6%7%8%9|%10|%11|%12|%13|%14%15%16|%17}")
                       .arg(r.name, r.time, r.alarm)
                       .arg(r.djs)
                       .arg(r.show)
                       .arg(r.limit)
                       .arg(r.limitShow)
                       .arg(r.share)
                       .arg(r.bFirst)
                       .arg(r.limitA)
                       .arg(r.limitB)
                       .arg(r.f, r.alarmF)
                       .arg(r.overtime)
                       .arg(r.autoSwitch)
                       .arg(r.neutral)
                       .arg(r.bells)
                       .toUtf8()
                       .constData());
}
}  // namespace

// All slots share no state: each builds its own DialogFixture, so a test starts from an empty
// temporary directory.
class ConfigDialogTest : public QObject {
    Q_OBJECT

    static constexpr int kRows = 30;
    // Rows 3..10 are the only rows with the "攻辩" columns. controlsAreNamedAndTaggedByColumn checks
    // that cb_limit2 and SE_A11 do not exist.
    static bool hasCross(int row) { return row >= 3 && row <= 10; }

    // The display choice is the checked index of the row's radio group;
    // badValuesLoadClampedAndSaveSoundValues shows that it is -1 when no button is checked. The
    // side B alarm fields are numbered two below their row, so row 3 reads ALF_1 and row 10 reads
    // ALF_8.
    static Row readRow(DialogFixture& fx, int r) {
        Row row{fx.edit(QStringLiteral("edt_mc%1").arg(r))->text(),
                fx.time(QStringLiteral("ST_%1").arg(r))->timeText(),
                fx.time(QStringLiteral("AL_%1").arg(r))->timeText(),
                fx.spin(QStringLiteral("djs%1").arg(r))->value(),
                TfrmConfig::CheckedIndex(fx.dialog->RadioGroup(r))};
        // A row outside 3..10 has none of these widgets, so asking for them would return null.
        if (hasCross(r)) {
            row.limit = fx.check(QStringLiteral("cb_limit%1").arg(r))->isChecked();
            row.limitShow = fx.check(QStringLiteral("cb_lilmit_show%1").arg(r))->isChecked();
            row.share = fx.check(QStringLiteral("cb_share%1").arg(r))->isChecked();
            row.bFirst = fx.check(QStringLiteral("cb_Bfirst%1").arg(r))->isChecked();
            row.limitA = fx.spin(QStringLiteral("SE_A%1").arg(r))->value();
            row.limitB = fx.spin(QStringLiteral("SE_B%1").arg(r))->value();
            row.f = fx.time(QStringLiteral("F_%1").arg(r))->timeText();
            row.alarmF = fx.time(QStringLiteral("ALF_%1").arg(r - 2))->timeText();
        }
        row.overtime = fx.check(QStringLiteral("cb_overtime%1").arg(r))->isChecked();
        row.autoSwitch = fx.check(QStringLiteral("cb_autoswitch%1").arg(r))->isChecked();
        row.neutral = fx.check(QStringLiteral("cb_neutral%1").arg(r))->isChecked();
        row.bells = fx.edit(QStringLiteral("edt_bells%1").arg(r))->text();
        return row;
    }

    // A distinct, recognisable value in every column of a row.
    static Row sampleRow(int r) {
        Row row{QStringLiteral("第%1段").arg(r),
                QStringLiteral("%1:00").arg(r, 2, 10, QLatin1Char('0')),
                QStringLiteral("00:%1").arg(r, 2, 10, QLatin1Char('0')), r, r % 3};
        if (hasCross(r)) {
            row.limit = r % 2;
            row.limitShow = true;
            row.share = r % 2 == 0;
            row.bFirst = r == 4 || r == 5;
            row.limitA = 10 + r;
            row.limitB = 20 + r;
            row.f = QStringLiteral("%1:30").arg(r, 2, 10, QLatin1Char('0'));
            row.alarmF = QStringLiteral("00:%1").arg(10 + r);
        }
        row.overtime = r % 4 == 1;
        row.autoSwitch = r % 3 == 2;
        row.neutral = r % 5 == 0;
        row.bells = r % 2 ? QStringLiteral("%1:00,0:%2").arg(r).arg(r + 10) : QString();
        return row;
    }

    // Uses the same object names as readRow, so writeRow followed by readRow gives sampleRow back
    // for every row.
    static void writeRow(DialogFixture& fx, int r, const Row& row) {
        fx.edit(QStringLiteral("edt_mc%1").arg(r))->setText(row.name);
        fx.time(QStringLiteral("ST_%1").arg(r))->setTimeText(row.time);
        fx.time(QStringLiteral("AL_%1").arg(r))->setTimeText(row.alarm);
        fx.spin(QStringLiteral("djs%1").arg(r))->setValue(row.djs);
        // SetCheckedIndex is static and works on the row's radio group from RadioGroup(r).
        TfrmConfig::SetCheckedIndex(fx.dialog->RadioGroup(r), row.show);
        if (hasCross(r)) {
            fx.check(QStringLiteral("cb_limit%1").arg(r))->setChecked(row.limit);
            fx.check(QStringLiteral("cb_lilmit_show%1").arg(r))->setChecked(row.limitShow);
            fx.check(QStringLiteral("cb_share%1").arg(r))->setChecked(row.share);
            fx.check(QStringLiteral("cb_Bfirst%1").arg(r))->setChecked(row.bFirst);
            fx.spin(QStringLiteral("SE_A%1").arg(r))->setValue(row.limitA);
            fx.spin(QStringLiteral("SE_B%1").arg(r))->setValue(row.limitB);
            fx.time(QStringLiteral("F_%1").arg(r))->setTimeText(row.f);
            fx.time(QStringLiteral("ALF_%1").arg(r - 2))->setTimeText(row.alarmF);
        }
        fx.check(QStringLiteral("cb_overtime%1").arg(r))->setChecked(row.overtime);
        fx.check(QStringLiteral("cb_autoswitch%1").arg(r))->setChecked(row.autoSwitch);
        fx.check(QStringLiteral("cb_neutral%1").arg(r))->setChecked(row.neutral);
        fx.edit(QStringLiteral("edt_bells%1").arg(r))->setText(row.bells);
    }

    // What a moved-out row keeps: its display choice, and "攻辩" columns the target lacks.
    static Row clearedRow(int r, int show, bool keepCross) {
        // "  :  " is an empty time field as TimeEdit shows it; the count of the countdown spin box
        // is 0, and the display choice passed in is kept.
        Row row{QString(), QStringLiteral("  :  "), QStringLiteral("  :  "), 0, show};
        if (hasCross(r)) {
            if (keepCross) {
                Row s = sampleRow(r);
                row.limit = s.limit, row.limitShow = s.limitShow, row.share = s.share,
                row.bFirst = s.bFirst, row.limitA = s.limitA, row.limitB = s.limitB, row.f = s.f,
                row.alarmF = s.alarmF;
            } else {
                // A source row whose cross columns were not kept shows each turn limit at 5, the
                // spin boxes' minimum, and empty side B times.
                row.limitA = 5, row.limitB = 5, row.f = row.alarmF = QStringLiteral("  :  ");
            }
        }
        return row;
    }

    // Writes sampleRow into rows 1..kRows, so every column of every row holds a value a later
    // comparison can tell apart.
    static void fillAllRows(DialogFixture& fx) {
        for (int r = 1; r <= kRows; ++r) writeRow(fx, r, sampleRow(r));
    }

    // Rows 1..kRows in order; index 0 of the vector is row 1 here, unlike the expected vector in
    // rowMove.
    static QVector<Row> allRows(DialogFixture& fx) {
        QVector<Row> rows;
        for (int r = 1; r <= kRows; ++r) rows << readRow(fx, r);
        return rows;
    }

    // The lazy letters and the trailing digits take the stage number off a key: "Name18" gives 18,
    // "Limit_show8" gives 8. Keys without trailing digits, such as the font keys, never match.
    static QStringList groupKeysOfRow(const QMap<QString, QString>& group, int row) {
        QStringList found;
        static const QRegularExpression stageKey(QStringLiteral("^[A-Za-z_]+?(\\d+)$"));
        for (const QString& k : group.keys()) {
            const auto m = stageKey.match(k);
            if (m.hasMatch() && m.captured(1).toInt() == row) found << k;
        }
        return found;
    }

    // A double-clicked row number turns bold (rowMove checks this), so this tells whether a
    // selection is still marked.
    static bool anyNumberBold(DialogFixture& fx) {
        for (int r = 1; r <= kRows; ++r)
            if (fx.child<QLabel>(QStringLiteral("lbl_%1").arg(r))->font().bold()) return true;
        return false;
    }

private slots:
    // Maps the family 宋体 to AR PL UMing CN, so widgets asking for 宋体 get that font on the test
    // machine.
    void initTestCase() {
        QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
    }

    // No settings file exists yet, so every field must come up with its default, and loading must
    // reach the labels of the main window.
    void opensWithDefaultsWithoutFile() {
        DialogFixture fx;
        fx.targets.label_title1->setCaption(QStringLiteral("Brenwick"));
        fx.targets.lbl_Group->hide();
        TfrmConfig& d = fx.open();
        QCOMPARE(d.windowTitle(), QStringLiteral("设置"));
        // A fixed size, and no close button in the title bar.
        QCOMPARE(d.size(), QSize(510, 642));
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(fx.child<QTabWidget>(u"vis"_s)->currentIndex(), 0);
        QCOMPARE(fx.child<QTabWidget>(u"RzPageControl2"_s)->currentIndex(), 0);
        QVERIFY(fx.child<QPushButton>(u"btn_up"_s)->isHidden());
        QVERIFY(fx.child<QPushButton>(u"btn_down"_s)->isHidden());
        QCOMPARE(d.SelectedRow(), 0);

        QCOMPARE(fx.edit(u"FlatEdit_toptitle"_s)->text(), QString());
        QCOMPARE(fx.edit(u"FlatEdit_toptitle1"_s)->text(), QString());
        QCOMPARE(fx.edit(u"edt_True"_s)->text(), QStringLiteral("正方"));
        QCOMPARE(fx.edit(u"edt_false"_s)->text(), QStringLiteral("反方"));
        QVERIFY(fx.check(u"cb_Group"_s)->isChecked());
        for (const char* box : {"CB_Bold", "CB_UnderLine", "cb_addZero"})
            QVERIFY(!fx.check(QLatin1String(box))->isChecked());
        // The default background colour, as OK writes it in okWritesEveryKeyOfBothPages.
        QCOMPARE(fx.child<ColorEdit>(u"ColorEdit_BK"_s)->value(), 15780518);
        QCOMPARE(fx.child<QComboBox>(u"cb_image_style"_s)->currentText(), QStringLiteral("居中"));
        for (const char* f :
             {"JvFilenameEdit_start", "JvFilenameEdit_alarm", "JvFilenameEdit_Djs",
              "JvFilenameEdit_Over", "File_limitA", "File_limitB", "File_bk", "File_gif"})
            QCOMPARE(fx.child<FileNameEdit>(QLatin1String(f))->text(), QString());

        // Loading counts as a change: names reach the window, a true ShowGroupName shows the
        // stage name; an empty title loaded into an empty field runs nothing.
        QCOMPARE(fx.targets.label_true->caption(), QStringLiteral("正方"));
        QCOMPARE(fx.targets.Label_false->caption(), QStringLiteral("反方"));
        // The fixture hid lbl_Group before open(), so the true ShowGroupName loaded by the dialog
        // is what shows it again.
        QVERIFY(!fx.targets.lbl_Group->isHidden());
        QCOMPARE(fx.targets.label_title1->caption(), QStringLiteral("Brenwick"));

        // The load replaces ST_1's "00:00" too; spin fields read 0 and show their minimum.
        for (int r = 1; r <= kRows; ++r) QCOMPARE(readRow(fx, r), clearedRow(r, 0, false));
        // The overtime bell default is 30, and recording starts ticked.
        QCOMPARE(fx.spin(u"SE_OvertimeBell"_s)->value(), 30);
        QVERIFY(fx.check(u"cb_Record"_s)->isChecked());
        QCOMPARE(fx.child<FileNameEdit>(u"JvFilenameEdit_Overtime"_s)->text(), QString());
        // A plain open with no file shows no message.
        QVERIFY(fx.boxes.isEmpty());
    }

    // Every tag is column*100 + row: AL_15 is 215 and cb_limit5 is 905. ALF fields carry the tag
    // of their row, two above their number, so ALF_1 is 803. The 76 TimeEdits are 30 ST, 30 AL, 8
    // F and 8 ALF fields.
    void controlsAreNamedAndTaggedByColumn() {
        DialogFixture fx;
        fx.open();
        QCOMPARE(fx.dialog->findChildren<TimeEdit*>().size(), 76);
        const struct {
            const char* name;
            int tag;
        } cases[] = {{"edt_mc15", 15},
                     {"ST_1", 101},
                     {"AL_15", 215},
                     {"djs7", 307},
                     {"RG9", 9},
                     {"SE_A3", 403},
                     {"SE_B10", 510},
                     {"ALF_1", 803},
                     {"ALF_8", 810},
                     {"cb_limit5", 905},
                     {"cb_share4", 1004},
                     {"F_3", 1103},
                     {"cb_Bfirst10", 1110},
                     {"cb_lilmit_show6", 1206},
                     {"lbl_12", 12},
                     {"lbl_30", 30},
                     {"edt_mc30", 30},
                     {"ST_30", 130},
                     {"cb_overtime1", 1301},
                     {"cb_autoswitch16", 1416},
                     {"cb_neutral30", 1530},
                     {"edt_bells7", 1607}};
        for (const auto& c : cases) {
            QWidget* w = fx.child<QWidget>(QString::fromLatin1(c.name));
            QVERIFY2(w, c.name);
            QCOMPARE(w->property("tag").toInt(), c.tag);
        }
        // Names just past each numbered range must not exist: no cross widgets outside rows 3..10,
        // no ALF_0 or ALF_9, and nothing for a row 31.
        for (const char* absent : {"cb_limit2", "SE_A11", "F_1", "ALF_9", "ALF_0", "cb_Bfirst11",
                                   "lbl_31", "edt_mc31", "cb_limit16"})
            QVERIFY2(!fx.child<QWidget>(QString::fromLatin1(absent)), absent);
        // The countdown tops out at 60, and a turn limit cannot go below 5.
        QCOMPARE(fx.child<QSpinBox>(u"djs1"_s)->maximum(), 60);
        QCOMPARE(fx.child<QSpinBox>(u"SE_B4"_s)->minimum(), 5);

        // The preview menu lists the seven sound fields with tags 1..7. Later tests trigger
        // actions()[0] for the start sound, [5] for side B's limit and [6] for the overtime
        // reminder.
        auto* menu = fx.child<QToolButton>(u"ArrowButton"_s)->menu();
        QStringList captions;
        QList<int> tags;
        for (QAction* a : menu->actions())
            captions << a->text(), tags << a->property("tag").toInt();
        QCOMPARE(captions, (QStringList{u"开始"_s, u"报警"_s, u"倒计时"_s, u"超时"_s, u"攻辩正方"_s,
                                        u"攻辩反方"_s, u"超时提醒"_s}));
        QCOMPARE(tags, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        // The filter strings that file pickers show: sounds accept WAV and MIDI in either letter
        // case, and backgrounds accept JPEG only.
        QCOMPARE(fx.child<FileNameEdit>(u"File_limitA"_s)->filter(),
                 QStringLiteral("WAV Files(*.wav) (*.WAV *.wav);;MIDI Files(*.mid) (*.MID *.mid);;"
                                "MIDI Files(*.midi) (*.MIDI *.midi)"));
        QCOMPARE(fx.child<FileNameEdit>(u"File_bk"_s)->filter(),
                 QStringLiteral("Image Files(*.jpg) (*.jpg *.JPG *.jpeg *.JPEG)"));
    }

    // Nothing is touched before OK, so the file holds exactly the defaults; each section is
    // compared as a whole map, so an extra or missing key fails.
    void okWritesEveryKeyOfBothPages() {
        DialogFixture fx;
        fx.open();
        fx.dialog->btnokClick();
        QVERIFY(fx.boxes.isEmpty());
        QCOMPARE(fx.dialog->result(), int(QDialog::Accepted));
        const auto file = fx.parsedFile();

        const QMap<QString, QString> system = {
            {K(sys::kTopTitle), u""_s},        {K(sys::kTopTitle1), u""_s},
            {K(sys::kNameTrue), u"正方"_s},    {K(sys::kNameFalse), u"反方"_s},
            {K(sys::kShowGroupName), u"1"_s},  {K(sys::kBkFile), u""_s},
            {K(sys::kBkColor), u"15780518"_s}, {K(sys::kBkStyle), u"0"_s},
            {K(sys::kGifFile), u""_s},         {K(sys::kOvertimeBell), u"30"_s},
            {K(sys::kRecord), u"1"_s}};
        QCOMPARE(file[Sec(sys::kSection)], system);
        for (const char* k :
             {keys::timelabel::kBold, keys::timelabel::kUnderLine, keys::timelabel::kAddZero})
            QCOMPARE(file[Sec(keys::timelabel::kSection)][K(k)], QStringLiteral("0"));
        const QMap<QString, QString> sound = {
            {K(snd::kStart), u""_s},    {K(snd::kAlarm), u""_s},    {K(snd::kCountdown), u""_s},
            {K(snd::kOver), u""_s},     {K(snd::kLimitA), u""_s},   {K(snd::kLimitB), u""_s},
            {K(snd::kOvertime), u""_s}, {K(snd::kVolume), u"100"_s}};
        QCOMPARE(file[Sec(snd::kSection)], sound);

        // Only rows 1..15 are written when no added row is in use; addedRowsWrittenOnlyWhenUsed
        // checks rows 16..30.
        QMap<QString, QString> group;
        for (int r = 1; r <= 15; ++r) {
            group[K(grp::kName, r)] = u""_s;
            // An empty time field is written as it shows, "  :  ", not as an empty string.
            group[K(grp::kTime, r)] = u"  :  "_s;
            group[K(grp::kAlarm, r)] = u"  :  "_s;
            group[K(grp::kCountdown, r)] = u"0"_s;
            group[K(grp::kShow, r)] = u"0"_s;
            group[K(grp::kOvertime, r)] = u"0"_s;
            group[K(grp::kAutoSwitch, r)] = u"0"_s;
            group[K(grp::kNeutral, r)] = u"0"_s;
            group[K(grp::kBells, r)] = u""_s;
            // Rows outside 3..10 carry no cross keys; inside, the limits are written at their
            // minimum 5.
            if (!hasCross(r)) continue;
            group[K(grp::kLimit, r)] = u"0"_s;
            group[K(grp::kLimitShow, r)] = u"0"_s;
            group[K(grp::kLimitA, r)] = u"5"_s;
            group[K(grp::kLimitB, r)] = u"5"_s;
            group[K(grp::kShare, r)] = u"0"_s;
            group[K(grp::kTimeB, r)] = u"  :  "_s;
            group[K(grp::kBFirst, r)] = u"0"_s;
            group[K(grp::kAlarmB, r)] = u"  :  "_s;
        }
        // The stage-name look's values are taken from the file itself, so only the presence of its
        // keys is checked here.
        for (const QString& k : kFontKeys)
            group[k] = file[Sec(grp::kSection)].value(k);  // the stage-name look
        QCOMPARE(file[Sec(grp::kSection)], group);

        namespace look = keys::look;
        for (const char* section :
             {look::kTitle1, look::kTitle2, look::kTimeLabel, look::kSideNames, look::kAlarm,
              look::kTxt, look::kOver, look::kGroup, look::kLimit})
            for (const QString& k : kFontKeys)
                QVERIFY2(file[Sec(section)].contains(k),
                         qPrintable(QStringLiteral("%1 %2").arg(Sec(section), k)));
        // Eleven sections in all, so no section beyond those checked is written.
        QCOMPARE(file.size(), 11);
    }

    // The first OK differs from later ones only by the side name's leading blank: it is stored,
    // but dropped when read back. So the test compares the second and third saves byte by byte,
    // and compares the first save with a later parse once the blank is put back.
    void openAndOkLeavesTheFileAsItWas() {
        DialogFixture fx;
        fx.open();
        fillAllRows(fx);
        // The blanks around the title are trimmed when it is written, as the comparison after OK
        // shows.
        fx.edit(u"FlatEdit_toptitle"_s)->setText(QStringLiteral("  杯赛 决赛  "));
        fx.edit(u"FlatEdit_toptitle1"_s)->setText(QStringLiteral("www.example.org"));
        fx.edit(u"edt_True"_s)
            ->setText(QStringLiteral(" 甲队"));  // the blank is stored, not read back
        fx.check(u"CB_Bold"_s)->setChecked(true);
        fx.check(u"cb_Group"_s)->setChecked(false);
        fx.child<FileNameEdit>(u"JvFilenameEdit_alarm"_s)
            ->setText(QStringLiteral("sounds/bell.wav"));
        fx.child<FileNameEdit>(u"File_bk"_s)->setText(QStringLiteral("/pictures/hall.jpg"));
        fx.child<ColorEdit>(u"ColorEdit_BK"_s)->setValue(MakeStoredColor(196, 196, 255));
        // Index 4 of the image style box is written as BkStyle; the test only needs the value to
        // survive reopening.
        fx.child<QComboBox>(u"cb_image_style"_s)->setCurrentIndex(4);
        // A look set on the clock label goes to the time-label section, as the FontSize 96 check
        // below shows.
        LabelLook look = fx.targets.lbl->look();
        look.FontSize = 96;
        look.Effect.Shadow = true;
        fx.targets.lbl->setLook(look);
        fx.dialog->btnokClick();
        const QByteArray first = fx.fileBytes();
        const auto parsed = fx.parsedFile();
        QCOMPARE(parsed[Sec(sys::kSection)][K(sys::kTopTitle)], QStringLiteral("杯赛 决赛"));
        QCOMPARE(parsed[Sec(sys::kSection)][K(sys::kNameTrue)], QStringLiteral(" 甲队"));
        QCOMPARE(parsed[Sec(grp::kSection)][K(grp::kName, 7)], QStringLiteral("第7段"));
        // Row 5's side B alarm in sampleRow is "00:" + (10+5) = "00:15".
        QCOMPARE(parsed[Sec(grp::kSection)][K(grp::kAlarmB, 5)], QStringLiteral("00:15"));
        QCOMPARE(parsed[Sec(keys::timelabel::kSection)][u"FontSize"_s], QStringLiteral("96"));

        fx.open();
        for (int r = 1; r <= kRows; ++r) QCOMPARE(readRow(fx, r), sampleRow(r));
        // cb_Group was unticked before the first OK, so loading it again hides the stage-name
        // label.
        QVERIFY(fx.targets.lbl_Group->isHidden());
        QCOMPARE(fx.edit(u"edt_True"_s)->text(), QStringLiteral("甲队"));
        fx.dialog->btnokClick();
        const QByteArray second = fx.fileBytes();
        fx.open();
        fx.dialog->btnokClick();
        // From the second save on, an unchanged open and OK gives the same bytes.
        QCOMPARE(fx.fileBytes(), second);
        auto again = fx.parsedFile();
        // With the blank the reload dropped put back, everything else equals the first save.
        again[Sec(sys::kSection)][K(sys::kNameTrue)] = QStringLiteral(" 甲队");
        QCOMPARE(again, parsed);
    }

    void cancelLeavesTheFileUntouched() {
        DialogFixture fx;
        fx.open();
        // A saved file exists first, so the test can compare against real bytes rather than an
        // empty file.
        fx.dialog->btnokClick();
        const QByteArray before = fx.fileBytes();
        fx.open();
        fx.edit(u"edt_mc1"_s)->setText(QStringLiteral("changed"));
        fx.edit(u"FlatEdit_toptitle"_s)->setText(QStringLiteral("changed"));
        // The cancel button rejects the dialog, and neither the changed stage name nor the changed
        // title reaches the file.
        fx.child<QPushButton>(u"btncancel"_s)->click();
        QCOMPARE(fx.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(fx.fileBytes(), before);
    }

    // The file is written before open(), so these values go through the dialog's load. Numbers are
    // clamped to their field: countdown 90 becomes 60 and -4 becomes 0; side B's limit 100 becomes
    // 60, and a missing side A limit shows the minimum 5. Display choice 7 becomes 2 and -2
    // becomes -1, which means no button is checked. Unreadable system values fall back to their
    // defaults.
    void badValuesLoadClampedAndSaveSoundValues() {
        DialogFixture fx;
        SettingsFile& s = *fx.settings;
        const std::string g = grp::kSection;
        s.WriteText(g, grp::StageKey(grp::kCountdown, 2), "90");
        s.WriteText(g, grp::StageKey(grp::kCountdown, 3), "-4");
        s.WriteText(g, grp::StageKey(grp::kLimitB, 5), "100");
        s.WriteText(g, grp::StageKey(grp::kShow, 3), "7");
        s.WriteText(g, grp::StageKey(grp::kShow, 4), "-2");
        s.WriteText(g, grp::StageKey(grp::kTime, 5), "9:5");
        s.WriteText(g, grp::StageKey(grp::kTime, 6), "ab:cd");
        s.WriteText(g, grp::StageKey(grp::kAlarm, 7), "1 :5 ");  // partly filled: kept as it is
        // Other capitals than the program writes: keys match in any case.
        s.WriteText(g, "Limit_show8", "1");
        s.WriteText(g, "BFIRST8", "1");
        s.WriteText(sys::kSection, sys::kBkStyle, "9");
        s.WriteText(sys::kSection, sys::kBkColor, "blue");
        s.WriteText(sys::kSection, sys::kShowGroupName, "yes");
        fx.open();
        // The clamped values are what OK writes back, unlike the untouched time texts below.
        QCOMPARE(fx.spin(u"djs2"_s)->value(), 60);
        QCOMPARE(fx.spin(u"djs3"_s)->value(), 0);
        QCOMPARE(fx.spin(u"SE_A4"_s)->value(), 5);
        QCOMPARE(fx.spin(u"SE_B5"_s)->value(), 60);
        QCOMPARE(TfrmConfig::CheckedIndex(fx.dialog->RadioGroup(3)), 2);
        QCOMPARE(TfrmConfig::CheckedIndex(fx.dialog->RadioGroup(4)), -1);
        // "9:5" is shown padded as "09:05", and "ab:cd" as an empty field.
        QCOMPARE(fx.time(u"ST_5"_s)->timeText(), QStringLiteral("09:05"));
        QCOMPARE(fx.time(u"ST_6"_s)->timeText(), QStringLiteral("  :  "));
        QCOMPARE(fx.time(u"AL_7"_s)->timeText(), QStringLiteral("1 :5 "));
        // "Limit_show8" and "BFIRST8" are read although the dialog's own keys are spelled
        // differently.
        QVERIFY(fx.check(u"cb_lilmit_show8"_s)->isChecked());
        QVERIFY(fx.check(u"cb_Bfirst8"_s)->isChecked());
        // A style of 9 falls back to index 0, and "blue" to the default colour; both are written
        // as those defaults.
        QCOMPARE(fx.child<QComboBox>(u"cb_image_style"_s)->currentIndex(), 0);
        QCOMPARE(fx.child<ColorEdit>(u"ColorEdit_BK"_s)->value(), 15780518);
        QVERIFY(fx.check(u"cb_Group"_s)->isChecked());
        fx.dialog->btnokClick();
        QVERIFY(fx.boxes.isEmpty());
        const auto saved = fx.parsedFile()[Sec(grp::kSection)];
        QCOMPARE(saved[K(grp::kCountdown, 2)], QStringLiteral("60"));
        QCOMPARE(saved[K(grp::kCountdown, 3)], QStringLiteral("0"));
        QCOMPARE(saved[K(grp::kLimitA, 4)], QStringLiteral("5"));
        QCOMPARE(saved[K(grp::kLimitB, 5)], QStringLiteral("60"));
        QCOMPARE(saved[K(grp::kShow, 3)], QStringLiteral("2"));
        QCOMPARE(saved[K(grp::kShow, 4)], QStringLiteral("-1"));
        // Shown in the field's form, but untouched: written back as read.
        QCOMPARE(saved[K(grp::kTime, 5)], QStringLiteral("9:5"));
        QCOMPARE(saved[K(grp::kTime, 6)], QStringLiteral("ab:cd"));
        QCOMPARE(saved[K(grp::kAlarm, 7)], QStringLiteral("1 :5 "));
        QCOMPARE(fx.parsedFile()[Sec(sys::kSection)][K(sys::kBkStyle)], QStringLiteral("0"));
        QCOMPARE(fx.parsedFile()[Sec(sys::kSection)][K(sys::kBkColor)], QStringLiteral("15780518"));
    }

    // Only a matching pair of quotes around the trimmed name is taken off; an unmatched or mixed
    // pair, inner quotes and backslashes stay as typed.
    void fileNamesStoredWithoutSurroundingQuotes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("double quotes") << u"\"/hall/开始 1.wav\""_s << u"/hall/开始 1.wav"_s;
        QTest::newRow("single quotes") << u"'/hall/bell.wav'"_s << u"/hall/bell.wav"_s;
        QTest::newRow("blanks around quotes") << u"  \"/hall/bell.wav\" "_s << u"/hall/bell.wav"_s;
        QTest::newRow("unmatched quote kept") << u"\"/hall/bell.wav"_s << u"\"/hall/bell.wav"_s;
        QTest::newRow("mixed quotes kept") << u"\"/hall/bell.wav'"_s << u"\"/hall/bell.wav'"_s;
        QTest::newRow("inner quotes kept") << u"/hall/\"a\".wav"_s << u"/hall/\"a\".wav"_s;
        QTest::newRow("plain") << u"sounds\\start.wav"_s << u"sounds\\start.wav"_s;
    }

    // The same text goes into all eight file fields, and each is checked under its own key. A key
    // is held as "section/key" and split on the slash.
    void fileNamesStoredWithoutSurroundingQuotes() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        DialogFixture fx;
        fx.open();
        const std::pair<const char*, QString> fields[] = {
            {"JvFilenameEdit_start", Sec(snd::kSection) + u'/' + K(snd::kStart)},
            {"JvFilenameEdit_alarm", Sec(snd::kSection) + u'/' + K(snd::kAlarm)},
            {"JvFilenameEdit_Djs", Sec(snd::kSection) + u'/' + K(snd::kCountdown)},
            {"JvFilenameEdit_Over", Sec(snd::kSection) + u'/' + K(snd::kOver)},
            {"File_limitA", Sec(snd::kSection) + u'/' + K(snd::kLimitA)},
            {"File_limitB", Sec(snd::kSection) + u'/' + K(snd::kLimitB)},
            {"File_bk", Sec(sys::kSection) + u'/' + K(sys::kBkFile)},
            {"File_gif", Sec(sys::kSection) + u'/' + K(sys::kGifFile)}};
        for (const auto& [field, key] : fields)
            fx.child<FileNameEdit>(QLatin1String(field))->setText(typed);
        fx.dialog->btnokClick();
        QVERIFY(fx.boxes.isEmpty());
        const auto file = fx.parsedFile();
        for (const auto& [field, key] : fields) {
            const QStringList sk = key.split(u'/');
            QCOMPARE(file[sk[0]][sk[1]], stored);
        }
    }

    // An edited, unfinished time field on a page the user has left: OK brings it forward with
    // one message, and nothing is written.
    void okRefusesUnfinishedTimeFieldsHiddenOrFocused_data() {
        // innerPage is the index of RzPageControl2 that shows the field, and hideByPageSwitch
        // chooses whether the outer page or the inner page is switched away.
        QTest::addColumn<int>("innerPage");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("hideByPageSwitch");
        QTest::newRow("standard time, general page shown") << 0 << u"ST_11"_s << true;
        QTest::newRow("side B time, cross page, general page shown") << 1 << u"F_5"_s << true;
        QTest::newRow("side B alarm, inner page switched") << 1 << u"ALF_2"_s << false;
        QTest::newRow("still focused, OK clicked with the mouse") << 0 << u"AL_3"_s << false;
    }

    void okRefusesUnfinishedTimeFieldsHiddenOrFocused() {
        QFETCH(int, innerPage);
        QFETCH(QString, field);
        QFETCH(bool, hideByPageSwitch);
        DialogFixture fx;
        TfrmConfig& d = fx.open();
        // The dialog is shown and active, so focus and key clicks behave as they do for a user.
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* vis = fx.child<QTabWidget>(u"vis"_s);
        auto* inner = fx.child<QTabWidget>(u"RzPageControl2"_s);
        vis->setCurrentIndex(1);
        inner->setCurrentIndex(innerPage);
        TimeEdit* t = fx.time(field);
        t->setFocus();
        QVERIFY(t->hasFocus());
        // With the cursor at the start, one digit gives "1 :  ", a field that is neither empty nor
        // complete.
        t->setCursorPosition(0);
        QTest::keyClick(t, Qt::Key_1);
        QCOMPARE(t->timeText(), QStringLiteral("1 :  "));
        if (hideByPageSwitch)
            vis->setCurrentIndex(0);
        else if (field.startsWith(u"ALF"_s))
            inner->setCurrentIndex(0);
        QCoreApplication::processEvents();
        QCOMPARE(fx.boxes.size(), 0);  // hiding a field is not leaving it

        // A mouse click on OK, not btnokClick, so the field loses focus the way a real click makes
        // it.
        QTest::mouseClick(fx.child<QPushButton>(u"btnok"_s), Qt::LeftButton);
        QTRY_COMPARE(fx.boxes.size(), 1);
        // The wait shows that no second box follows the first.
        QTest::qWait(50);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].text,
                 QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), 0);
        // OK brought back the page and the inner page holding the field, gave it the focus, and
        // put the cursor on the gap after the typed digit.
        QCOMPARE(vis->currentIndex(), 1);
        QCOMPARE(inner->currentIndex(), innerPage);
        QVERIFY(t->hasFocus());
        QCOMPARE(t->cursorPosition(), 1);
        // Nothing was written; the file did not exist before, so its bytes read as empty.
        QVERIFY(fx.fileBytes().isEmpty());

        // Completed, the field lets OK through.
        QTest::keyClicks(t, u"000"_s);
        QCOMPARE(t->timeText(), QStringLiteral("10:00"));
        QTest::mouseClick(fx.child<QPushButton>(u"btnok"_s), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(fx.boxes.size(), 1);
        d.hide();
    }

    // Digits fill the minutes, then the seconds. A colon ends the minutes and pads them: "3:00"
    // gives "03:00" and ":45" gives "00:45". A colon typed in the seconds is ignored, so "12:3:0"
    // gives "12:30", and a full-width colon works like an ASCII one.
    void typedColonMovesToSeconds_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        QTest::newRow("3:00") << u"  :  "_s << u"3:00"_s << u"03:00"_s;
        QTest::newRow("12:30") << u"  :  "_s << u"12:30"_s << u"12:30"_s;
        QTest::newRow("digits only") << u"  :  "_s << u"0130"_s << u"01:30"_s;
        QTest::newRow(":45") << u"  :  "_s << u":45"_s << u"00:45"_s;
        QTest::newRow("over a whole selected time") << u"05:00"_s << u"3:15"_s << u"03:15"_s;
        QTest::newRow("full-width colon") << u"  :  "_s << u"7：05"_s << u"07:05"_s;
        QTest::newRow("colon in the seconds does nothing")
            << u"  :  "_s << u"12:3:0"_s << u"12:30"_s;
    }

    // When the field holds a time, selectAll makes typing replace it, as in the "over a whole
    // selected time" row.
    void typedColonMovesToSeconds() {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        DialogFixture fx;
        TfrmConfig& d = fx.open();
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        fx.child<QTabWidget>(u"vis"_s)->setCurrentIndex(1);
        TimeEdit* t = fx.time(u"ST_2"_s);
        t->setTimeText(before);
        t->setFocus();
        if (before == u"  :  "_s)
            t->setCursorPosition(0);
        else
            t->selectAll();
        for (QChar c : keys) {
            // Sent as the text a keyboard gives, so characters without a key code arrive too.
            QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0,
                            Qt::NoModifier, QString(c));
            QApplication::sendEvent(t, &press);
        }
        QCOMPARE(t->timeText(), after);
        // Moving the focus on without any box shows that the typed result counts as complete.
        fx.time(u"AL_2"_s)->setFocus();
        QVERIFY(fx.time(u"AL_2"_s)->hasFocus());
        QCoreApplication::processEvents();
        QVERIFY(fx.boxes.isEmpty());
        d.hide();
    }

    // Stored times the field cannot show survive an OK that did not touch them; a field the
    // user did change is written as it stands.
    void untouchedTimesWrittenBackExactly_data() {
        QTest::addColumn<QString>("stored");
        for (const QString& v : {u"-1:00"_s, u"+3:00"_s, u"100:00"_s, u"5:000"_s, u"03:00:00"_s,
                                 u"3:-5"_s, u"9:5"_s, u"ab:cd"_s, u"03:00"_s})
            QTest::newRow(qPrintable(v)) << v;
    }

    // Row 6 holds the same stored text but is changed to "04:00" in the dialog, so it is written
    // as shown.
    void untouchedTimesWrittenBackExactly() {
        QFETCH(QString, stored);
        DialogFixture fx;
        const QString columns[] = {K(grp::kTime, 2), K(grp::kAlarm, 3), K(grp::kTimeB, 4),
                                   K(grp::kAlarmB, 5)};
        for (const QString& key : columns)
            fx.settings->WriteText(grp::kSection, key.toStdString(), stored.toStdString());
        fx.settings->WriteText(grp::kSection, grp::StageKey(grp::kTime, 6), stored.toStdString());
        fx.open();
        fx.time(u"ST_6"_s)->setTimeText(u"04:00"_s);  // a changed field is written as shown
        fx.dialog->btnokClick();
        QVERIFY(fx.boxes.isEmpty());
        const auto g = fx.parsedFile()[Sec(grp::kSection)];
        for (const QString& key : columns) QCOMPARE(g[key], stored);
        QCOMPARE(g[K(grp::kTime, 6)], QStringLiteral("04:00"));
        // Row 7 had no key in the file and is written as an empty field.
        QCOMPARE(g[K(grp::kTime, 7)], QStringLiteral("  :  "));  // missing: as before
        // A second open and OK keeps the bytes.
        const QByteArray first = fx.fileBytes();
        fx.open();
        fx.dialog->btnokClick();
        QCOMPARE(fx.fileBytes(), first);
    }

    // Each option box, a display choice, a stage name, a bell list, the overtime bell, recording
    // and the overtime sound are set, then checked in the file and again after reopening.
    void stageOptionsAndGeneralKeysRoundTrip() {
        DialogFixture fx;
        fx.open();
        fx.check(u"cb_overtime3"_s)->setChecked(true);
        fx.check(u"cb_neutral13"_s)->setChecked(true);
        TfrmConfig::SetCheckedIndex(fx.dialog->RadioGroup(16), 2);
        fx.edit(u"edt_mc16"_s)->setText(u"自由辩论"_s);
        fx.check(u"cb_autoswitch16"_s)->setChecked(true);
        // The full-width comma is written as an ASCII comma, as the check below shows.
        fx.edit(u"edt_bells4"_s)->setText(u"6:00，1:00"_s);  // a full-width comma is taken
        fx.spin(u"SE_OvertimeBell"_s)->setValue(0);
        fx.check(u"cb_Record"_s)->setChecked(false);
        // The quoted name is stored without its quotes, like the other file fields.
        fx.child<FileNameEdit>(u"JvFilenameEdit_Overtime"_s)->setText(u"\"/hall/铃.wav\""_s);
        // The hand-over box is for two-clock stages only.
        QVERIFY(fx.check(u"cb_autoswitch16"_s)->isEnabled());
        // Row 16 was just set to display choice 2, and row 15 is still at 0.
        QVERIFY(!fx.check(u"cb_autoswitch15"_s)->isEnabled());
        fx.dialog->btnokClick();
        QVERIFY(fx.boxes.isEmpty());
        const auto file = fx.parsedFile();
        const auto g = file[Sec(grp::kSection)];
        QCOMPARE(g[K(grp::kOvertime, 3)], u"1"_s);
        QCOMPARE(g[K(grp::kNeutral, 13)], u"1"_s);
        QCOMPARE(g[K(grp::kAutoSwitch, 16)], u"1"_s);
        QCOMPARE(g[K(grp::kShow, 16)], u"2"_s);
        QCOMPARE(g[K(grp::kBells, 4)], u"6:00,1:00"_s);
        // Only the rows whose boxes were ticked change; row 4's overtime stays "0".
        QCOMPARE(g[K(grp::kOvertime, 4)], u"0"_s);
        QCOMPARE(file[Sec(sys::kSection)][K(sys::kOvertimeBell)], u"0"_s);
        QCOMPARE(file[Sec(sys::kSection)][K(sys::kRecord)], u"0"_s);
        QCOMPARE(file[Sec(snd::kSection)][K(snd::kOvertime)], u"/hall/铃.wav"_s);

        fx.open();
        QVERIFY(fx.check(u"cb_overtime3"_s)->isChecked());
        QVERIFY(!fx.check(u"cb_overtime4"_s)->isChecked());
        QVERIFY(fx.check(u"cb_neutral13"_s)->isChecked());
        QVERIFY(fx.check(u"cb_autoswitch16"_s)->isChecked());
        QCOMPARE(fx.edit(u"edt_bells4"_s)->text(), u"6:00,1:00"_s);
        QCOMPARE(fx.edit(u"edt_mc16"_s)->text(), u"自由辩论"_s);
        QCOMPARE(fx.spin(u"SE_OvertimeBell"_s)->value(), 0);
        QVERIFY(!fx.check(u"cb_Record"_s)->isChecked());
    }

    // Rows 16..30 reach the file only when in use or already there; a fifteen-stage file keeps
    // its shape through OK.
    void addedRowsWrittenOnlyWhenUsed() {
        DialogFixture fx;
        fx.open();
        fx.edit(u"edt_mc2"_s)->setText(u"反方立论"_s);
        fx.dialog->btnokClick();
        auto g = fx.parsedFile()[Sec(grp::kSection)];
        QVERIFY(g.contains(K(grp::kName, 15)));
        for (int r = 16; r <= kRows; ++r)
            QVERIFY2(groupKeysOfRow(g, r).isEmpty(), qPrintable(groupKeysOfRow(g, r).join(u' ')));

        // A row used by a hand edit (only its time) is kept and written whole; a row given
        // only a time in the dialog counts as used too.
        fx.settings->WriteText(grp::kSection, grp::StageKey(grp::kTime, 18), "02:00");
        fx.open();
        // A time found in the file for row 18 shows in its field.
        QCOMPARE(fx.time(u"ST_18"_s)->timeText(), u"02:00"_s);
        fx.time(u"AL_22"_s)->setTimeText(u"00:30"_s);
        fx.dialog->btnokClick();
        g = fx.parsedFile()[Sec(grp::kSection)];
        QCOMPARE(g[K(grp::kName, 18)], QString());
        QCOMPARE(g[K(grp::kTime, 18)], u"02:00"_s);
        QCOMPARE(g[K(grp::kAlarm, 22)], u"00:30"_s);
        // Row 22 had only an alarm, yet all of its keys are written, its option flags included.
        QVERIFY(g.contains(K(grp::kNeutral, 22)));
        // Added rows that were neither in the file nor used stay absent.
        for (int r : {16, 17, 19, 20, 21, 23, 30}) QVERIFY(groupKeysOfRow(g, r).isEmpty());

        // Emptied again, a row that was in the file is written empty, not left behind.
        fx.open();
        fx.time(u"ST_18"_s)->setTimeText(u"  :  "_s);
        fx.dialog->btnokClick();
        // Row 18 was in the file, so it is written as an empty field rather than dropped.
        QCOMPARE(fx.parsedFile()[Sec(grp::kSection)][K(grp::kTime, 18)], u"  :  "_s);
    }

    // The stage rows sit in a scroll area; row 30 starts out of view and comes into view when
    // scrolled to.
    void stageScrollsToLastRow() {
        DialogFixture fx;
        TfrmConfig& d = fx.open();
        d.show();
        fx.child<QTabWidget>(u"vis"_s)->setCurrentIndex(1);
        auto* scroll = fx.child<QScrollArea>(u"stageScroll"_s);
        QVERIFY(scroll);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QLineEdit* last = fx.edit(u"edt_mc30"_s);
        const QRect viewport = scroll->viewport()->rect();
        QVERIFY(!viewport.contains(last->mapTo(scroll->viewport(), QPoint(0, 0))));
        scroll->ensureWidgetVisible(last);
        QVERIFY(viewport.contains(last->mapTo(scroll->viewport(), QPoint(0, 0))));
        // The row number and the inner pages' fields move with the names.
        QCOMPARE(fx.child<QLabel>(u"lbl_30"_s)->mapTo(scroll->viewport(), QPoint(0, 0)).y(),
                 last->mapTo(scroll->viewport(), QPoint(0, 0)).y());
        QCOMPARE(fx.time(u"ST_30"_s)->mapTo(scroll->viewport(), QPoint(0, 0)).y(),
                 last->mapTo(scroll->viewport(), QPoint(0, 0)).y());
        // The column headings stay in view above the rows.
        for (const QString& text : {u"名称"_s, u"标准时间"_s}) {
            QLabel* heading = nullptr;
            for (QLabel* l : scroll->findChildren<QLabel*>())
                if (l->text() == text) heading = l;
            QVERIFY(heading);
            const int y = heading->mapTo(scroll->viewport(), QPoint(0, 0)).y();
            QVERIFY2(y >= 0 && y + heading->height() <=
                                   last->mapTo(scroll->viewport(), QPoint(0, 0)).y() + 1,
                     qPrintable(QString::number(y)));
            QVERIFY(heading->isVisibleTo(&d));
        }
        d.hide();
    }

    // A list is made of minutes:seconds points separated by commas, with blanks allowed around
    // them. Minutes may have any length; seconds need two digits from 00 to 59. An empty list is
    // accepted.
    void bellListsCheckedOnOk_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("two points") << u"6:00,1:00"_s << true;
        QTest::newRow("blanks") << u" 6:00 , 0:30 "_s << true;
        QTest::newRow("empty") << u""_s << true;
        QTest::newRow("long minutes") << u"100:00"_s << true;
        QTest::newRow("one digit seconds") << u"6:0"_s << false;
        QTest::newRow("seconds over 59") << u"1:60"_s << false;
        QTest::newRow("trailing comma") << u"6:00,"_s << false;
        QTest::newRow("plain number") << u"30"_s << false;
        QTest::newRow("words") << u"一分钟"_s << false;
    }

    void bellListsCheckedOnOk() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        DialogFixture fx;
        // A stored list nobody touched is not in the way.
        fx.settings->WriteText(grp::kSection, grp::StageKey(grp::kBells, 2), "oops");
        // The bytes are taken after the stored list is written, so the final comparison shows that
        // a refused OK wrote nothing.
        const QByteArray before = fx.fileBytes();
        TfrmConfig& d = fx.open();
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        fx.edit(u"edt_bells9"_s)->setText(typed);
        fx.dialog->btnokClick();
        // btnokClick accepts exactly when the typed list is valid.
        QCOMPARE(d.result() == QDialog::Accepted, accepted);
        if (accepted) {
            QVERIFY(fx.boxes.isEmpty());
            QCOMPARE(fx.parsedFile()[Sec(grp::kSection)][K(grp::kBells, 2)], u"oops"_s);
            return;
        }
        QCOMPARE(fx.boxes.size(), 1);
        // The box shows an example of the right form, and the dialog brings forward the outer page
        // 1, inner page 2 and the bell field of row 9.
        QVERIFY(fx.boxes[0].text.contains(u"6:00,1:00"_s));
        QCOMPARE(fx.child<QTabWidget>(u"vis"_s)->currentIndex(), 1);
        QCOMPARE(fx.child<QTabWidget>(u"RzPageControl2"_s)->currentIndex(), 2);
        QCOMPARE(QApplication::focusWidget(), fx.edit(u"edt_bells9"_s));
        QCOMPARE(fx.fileBytes(), before);
        d.hide();
    }

    // Every row is filled and exported, then imported into a second fixture that starts from the
    // defaults.
    void programmeExportsAndImports() {
        DialogFixture fx;
        fx.open();
        fillAllRows(fx);
        // "9:5" is kept as typed in the export, and the importing dialog shows it as "09:05".
        fx.time(u"ST_4"_s)->setTimeText(u"9:5"_s);
        const QString path = fx.dir.path() + u"/我们的赛制.ini"_s;
        QVERIFY(fx.dialog->ExportProgramme(path));
        QVERIFY(fx.boxes.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        // The export is GBK like the settings file; the check looks for the encoded bytes of the
        // last row's name.
        QVERIFY(raw.contains(QByteArray::fromStdString(codepage::Utf8ToGbk("Name30=第30段"))));
        QVERIFY(!raw.contains("FontSize"));  // stage keys only
        // The count of stages and the closing line come last, so that a cut shows.
        QVERIFY2(raw.endsWith("\r\n[Programme]\r\nTitle=" +
                              QByteArray::fromStdString(codepage::Utf8ToGbk("我们的赛制")) +
                              "\r\nStages=30\r\nEnd=1\r\n"),
                 raw.right(80).constData());
        QCOMPARE(TfrmConfig::ProgrammeTitle(path), u"我们的赛制"_s);

        DialogFixture other;
        other.open();
        QVERIFY(other.dialog->ImportProgramme(path));
        QVERIFY(other.boxes.isEmpty());
        QVector<Row> expected;
        for (int r = 1; r <= kRows; ++r) expected << sampleRow(r);
        // expected holds row r at index r-1, so index 3 is row 4.
        expected[3].time = u"09:05"_s;
        QCOMPARE(allRows(other), expected);
        other.dialog->btnokClick();
        // The imported text "9:5" is written back as read, not in the field's padded form.
        QCOMPARE(other.parsedFile()[Sec(grp::kSection)][K(grp::kTime, 4)], u"9:5"_s);
        QCOMPARE(other.parsedFile()[Sec(grp::kSection)][K(grp::kName, 30)], u"第30段"_s);

        // A shorter programme blanks the rows it lacks.
        QFile shorter(fx.dir.path() + u"/short.ini"_s);
        QVERIFY(shorter.open(QIODevice::WriteOnly));
        // One stage with only a name, a time and a display choice; every other row goes back to a
        // cleared row.
        shorter.write("[Group]\r\nName1=A\r\nTime1=03:00\r\nShow1=2\r\n" + ProgrammeEnd(1));
        shorter.close();
        QVERIFY(fx.dialog->ImportProgramme(shorter.fileName()));
        QCOMPARE(readRow(fx, 1).time, u"03:00"_s);
        QCOMPARE(readRow(fx, 1).show, 2);
        QCOMPARE(readRow(fx, 1).bells, QString());
        for (int r = 2; r <= kRows; ++r) QCOMPARE(readRow(fx, r), clearedRow(r, 0, false));
    }

    // Each row pairs the file content with a piece of text the warning must contain. A "missing
    // file" has empty content and is never created.
    void damagedProgrammeChangesNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                << u"不是赛制文件"_s;
        QTest::newRow("no Group section")
            << QByteArray("[SYSTEM]\r\ntoptitle=x\r\n" + ProgrammeEnd(1)) << u"[Group]"_s;
        QTest::newRow("Group without stages")
            << QByteArray("[Group]\r\nFontSize=30\r\n" + ProgrammeEnd(0)) << u"没有任何阶段"_s;
        QTest::newRow("bad time") << QByteArray("[Group]\r\nName1=A\r\nTime3=5:6x\r\n" +
                                                ProgrammeEnd(1))
                                  << u"Time3"_s;
        QTest::newRow("bad side B alarm")
            << QByteArray("[Group]\r\nName1=A\r\nAlarmF4=-1:00\r\n" + ProgrammeEnd(1))
            << u"AlarmF4"_s;
        QTest::newRow("display choice out of range")
            << QByteArray("[Group]\r\nName1=A\r\nShow2=7\r\n" + ProgrammeEnd(1)) << u"Show2"_s;
        QTest::newRow("bad bell list")
            << QByteArray("[Group]\r\nName1=A\r\nBells1=6\r\n" + ProgrammeEnd(1)) << u"Bells1"_s;
        QTest::newRow("flag not a number")
            << QByteArray("[Group]\r\nName1=A\r\nOvertime5=yes\r\n" + ProgrammeEnd(1))
            << u"Overtime5"_s;
        QTest::newRow("countdown too long")
            << QByteArray("[Group]\r\nName1=A\r\nDJS1=600\r\n" + ProgrammeEnd(1)) << u"DJS1"_s;
        QTest::newRow("missing file") << QByteArray() << u"无法打开"_s;
        // Complete in the sense of the closing line, but not what it claims.
        QTest::newRow("no count of stages")
            << QByteArray("[Group]\r\nName1=A\r\n[Programme]\r\nEnd=1\r\n") << u"Stages="_s;
        QTest::newRow("count of stages not a number")
            << QByteArray("[Group]\r\nName1=A\r\n[Programme]\r\nStages=x\r\nEnd=1\r\n")
            << u"Stages="_s;
        QTest::newRow("fewer stages than counted")
            << QByteArray("[Group]\r\nName1=A\r\nName2=B\r\n" + ProgrammeEnd(3)) << u"Stages=3"_s;
        QTest::newRow("more stages than counted")
            << QByteArray("[Group]\r\nName1=A\r\nName2=B\r\n" + ProgrammeEnd(1)) << u"Stages=1"_s;
        QTest::newRow("closing line not last")
            << QByteArray("[Programme]\r\nStages=1\r\nEnd=1\r\n[Group]\r\nName1=A\r\n")
            << u"End=1"_s;
        // As an older version exported it: the title first, no count and no closing line.
        QTest::newRow("older export")
            << QByteArray("[Programme]\r\nTitle=old\r\n\r\n[Group]\r\nName1=A\r\n") << u"End=1"_s;
    }

    // Every row is filled first, so that a failed import that blanked or changed any row would
    // show.
    void damagedProgrammeChangesNothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        DialogFixture fx;
        fx.open();
        fillAllRows(fx);
        const QVector<Row> before = allRows(fx);
        const QString path = fx.dir.path() + u"/damaged.ini"_s;
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // The import returns false and shows one warning naming the reason.
        QVERIFY(!fx.dialog->ImportProgramme(path));
        QCOMPARE(allRows(fx), before);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].icon, MessageIcon::Warning);
        QVERIFY2(fx.boxes[0].text.contains(reason), qPrintable(fx.boxes[0].text));
        // An import does not write the settings file, which has never been saved here.
        QVERIFY(fx.fileBytes().isEmpty());
    }

    // `head -c 1000` of an export ends in the middle of a key: without the box it would be
    // taken, and the options of its last rows would silently be off.
    void cutOffExportIsRefused() {
        // An exported programme is cut to its first 1000 bytes and imported into a fresh fixture.
        // Without its closing End=1 line, the import must be refused with a box that says the file
        // is incomplete.
        DialogFixture fx;
        fx.open();
        fillAllRows(fx);
        const QString path = fx.dir.path() + u"/full.ini"_s;
        QVERIFY(fx.dialog->ExportProgramme(path));
        QFile full(path);
        QVERIFY(full.open(QIODevice::ReadOnly));
        const QByteArray whole = full.readAll();
        // The export must be longer than 1000 bytes, or the cut would take the whole file.
        QVERIFY(whole.size() > 1000);
        const QString cutPath = fx.dir.path() + u"/cut.ini"_s;
        QFile cut(cutPath);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(1000));
        cut.close();

        DialogFixture other;
        other.open();
        const QVector<Row> before = allRows(other);
        QVERIFY(!other.dialog->ImportProgramme(cutPath));
        QCOMPARE(allRows(other), before);
        QCOMPARE(other.boxes.size(), 1);
        QVERIFY2(other.boxes[0].text.contains(u"End=1"_s), qPrintable(other.boxes[0].text));
        QVERIFY2(other.boxes[0].text.contains(u"不完整"_s), qPrintable(other.boxes[0].text));
    }

    // As Windows Notepad saves a file: with a byte-order mark, or in UTF-16.
    void programmeInAnyEncodingOfTheSettingsFile_data() {
        // The label of each row chooses how the export is re-encoded: UTF-8 with a byte-order
        // mark, or UTF-16 in either byte order.
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8 with mark") << u"utf-8 mark"_s;
        QTest::newRow("UTF-16 LE") << u"utf-16le"_s;
        QTest::newRow("UTF-16 BE") << u"utf-16be"_s;
    }

    void programmeInAnyEncodingOfTheSettingsFile() {
        QFETCH(QString, encoding);
        DialogFixture fx;
        fx.open();
        fillAllRows(fx);
        const QVector<Row> exported = allRows(fx);
        const QString path = fx.dir.path() + u"/赛制.ini"_s;
        QVERIFY(fx.dialog->ExportProgramme(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The export is read back from GBK into text, so it can be written again in the encoding
        // under test.
        const QString text = QString::fromStdString(codepage::GbkToUtf8(f.readAll().toStdString()));
        f.close();
        QByteArray bytes;
        if (encoding == u"utf-8 mark") {
            bytes = "\xEF\xBB\xBF" + text.toUtf8();
        } else {
            const bool big = encoding == u"utf-16be";
            // The byte-order mark U+FEFF comes first, and each QChar is written as two bytes, high
            // byte first for big-endian and low byte first for little-endian.
            for (QChar c : u"\uFEFF"_s + text) {
                const char hi = static_cast<char>(c.unicode() >> 8);
                const char lo = static_cast<char>(c.unicode() & 0xFF);
                bytes += big ? hi : lo;
                bytes += big ? lo : hi;
            }
        }
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        DialogFixture other;
        other.open();
        QVERIFY(other.dialog->ImportProgramme(path));
        QVERIFY2(other.boxes.isEmpty(), qPrintable(other.boxes.value(0).text));
        QCOMPARE(allRows(other), exported);
        // The title is read from the re-encoded file as well.
        QCOMPARE(TfrmConfig::ProgrammeTitle(path), u"赛制"_s);
    }

    // At least four preset programmes exist, and each imports without a box and has a title. Two
    // of them, found by file name, are then checked row by row.
    void presetsLoadAndFitTheirStages() {
        DialogFixture fx;
        fx.open();
        const QStringList presets = fx.dialog->PresetFiles();
        QVERIFY2(presets.size() >= 4, qPrintable(presets.join(u' ')));
        for (const QString& preset : presets) {
            QVERIFY(!TfrmConfig::ProgrammeTitle(preset).isEmpty());
            QVERIFY2(fx.dialog->ImportProgramme(preset), qPrintable(preset));
            QVERIFY2(fx.boxes.isEmpty(), qPrintable(preset));
        }
        // Returns an empty string when no preset has that base name, so the import after it would
        // fail.
        const auto presetNamed = [&](const QString& stem) {
            for (const QString& p : presets)
                if (QFileInfo(p).completeBaseName() == stem) return p;
            return QString();
        };
        // Format B: untimed neutral stages, a timed neutral intermission, 19 stages.
        QVERIFY(fx.dialog->ImportProgramme(presetNamed(u"four_a_side_19_stages"_s)));
        QCOMPARE(fx.edit(u"edt_mc19"_s)->text(), u"评委述票"_s);
        QCOMPARE(fx.edit(u"edt_mc20"_s)->text(), QString());
        // Rows 1, 2, 3 and 19 are neutral and untimed, so their time fields are empty.
        for (int r : {1, 2, 3, 19}) {
            QVERIFY(fx.check(QStringLiteral("cb_neutral%1").arg(r))->isChecked());
            QCOMPARE(fx.time(QStringLiteral("ST_%1").arg(r))->timeText(), u"  :  "_s);
        }
        QVERIFY(fx.check(u"cb_neutral13"_s)->isChecked());
        QCOMPARE(fx.time(u"ST_13"_s)->timeText(), u"04:00"_s);
        QCOMPARE(TfrmConfig::CheckedIndex(fx.dialog->RadioGroup(16)), 2);
        QVERIFY(fx.check(u"cb_autoswitch16"_s)->isChecked());
        fx.dialog->btnokClick();
        const auto g = fx.parsedFile()[Sec(grp::kSection)];
        QCOMPARE(g[K(grp::kName, 19)], u"评委述票"_s);
        // The 19-stage preset ends at row 19, and OK writes nothing for row 20.
        QVERIFY(groupKeysOfRow(g, 20).isEmpty());

        // Format A: its cross-examination stage has separate times.
        fx.open();
        QVERIFY(fx.dialog->ImportProgramme(presetNamed(u"four_a_side_14_stages"_s)));
        QVERIFY(fx.check(u"cb_limit9"_s)->isChecked());
        QCOMPARE(fx.time(u"F_9"_s)->timeText(), u"02:00"_s);
        QCOMPARE(fx.edit(u"edt_mc14"_s)->text(), u"正方结辩"_s);
        QCOMPARE(fx.edit(u"edt_mc15"_s)->text(), QString());
    }

    // A stored volume out of 0..100 is clamped for the spin box and the slider: 250 shows 100 and
    // -5 shows 0.
    void volumeStoredAndAppliedToPreviews() {
        for (const auto& [stored, shown] : {std::pair{"250", 100}, std::pair{"-5", 0}}) {
            DialogFixture fx;
            fx.settings->WriteText(snd::kSection, snd::kVolume, stored);
            fx.open();
            QCOMPARE(fx.spin(u"SE_Volume"_s)->value(), shown);
            QCOMPARE(fx.child<QSlider>(u"slider_volume"_s)->value(), shown);
        }

        DialogFixture fx;
        fx.open();
        QCOMPARE(fx.spin(u"SE_Volume"_s)->value(), 100);
        // The slider and the spin box are linked, so moving one sets the other.
        fx.child<QSlider>(u"slider_volume"_s)->setValue(40);
        QCOMPARE(fx.spin(u"SE_Volume"_s)->value(), 40);
        // A short silent WAV, 22050 Hz mono 16 bit.
        const QString wav = fx.dir.path() + u"/bell.wav"_s;
        {
            QFile f(wav);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A header of 44 bytes followed by 2205 silent samples, a tenth of a second at 22050
            // Hz. The data takes 4410 bytes and the RIFF size is 36 + 4410 = 4446. The fmt chunk
            // gives PCM (1), mono (1), 22050 Hz, 22050 * 2 = 44100 bytes per second, 2 bytes a
            // frame, and 16 bits.
            const quint32 samples = 2205, dataBytes = samples * 2;
            QByteArray h;
            auto u32 = [&h](quint32 v) {
                for (int i = 0; i < 4; ++i) h.append(static_cast<char>((v >> (8 * i)) & 0xFF));
            };
            auto u16 = [&h](quint16 v) {
                h.append(static_cast<char>(v & 0xFF));
                h.append(static_cast<char>(v >> 8));
            };
            h.append("RIFF");
            u32(36 + dataBytes);
            h.append("WAVEfmt ");
            u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
            h.append("data");
            u32(dataBytes);
            h.append(QByteArray(static_cast<qsizetype>(dataBytes), '\0'));
            f.write(h);
        }
        fx.child<FileNameEdit>(u"JvFilenameEdit_Overtime"_s)->setText(wav);
        // The seventh menu action previews the overtime reminder, whose field holds the new file.
        fx.child<QToolButton>(u"ArrowButton"_s)->menu()->actions()[6]->trigger();
        QVERIFY2(fx.boxes.isEmpty(), qPrintable(fx.boxes.value(0).text));
        QCOMPARE(fx.player.MediaFiles(), (std::vector<std::string>{wav.toStdString()}));
        QCOMPARE(fx.player.Volume(), 40);
        // SDL_mixer's music volume runs to MIX_MAX_VOLUME, 128, so 40 percent is 40 * 128 / 100 =
        // 51 in integer arithmetic.
        QCOMPARE(Mix_VolumeMusic(-1), 40 * MIX_MAX_VOLUME / 100);
        fx.dialog->btnokClick();
        QCOMPARE(fx.parsedFile()[Sec(snd::kSection)][K(snd::kVolume)], u"40"_s);
        // The preview's volume goes with the dialog.
        fx.dialog.reset();
        QCOMPARE(fx.player.Volume(), 100);
        QCOMPARE(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
        fx.player.Shutdown();
    }

    // Each row gives the selected row, the button to press and how many times; 0 means up and 1
    // means down. Ends, edges of rows 3..10 and the step from row 15 into the added rows are
    // covered.
    void rowMove_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("direction");  // 0 up, 1 down
        QTest::addColumn<int>("times");
        QTest::newRow("up from 5") << 5 << 0 << 1;
        QTest::newRow("up from 5 twice") << 5 << 0 << 2;
        QTest::newRow("down from 6") << 6 << 1 << 1;
        QTest::newRow("up from 3: no cross columns in row 2") << 3 << 0 << 1;
        QTest::newRow("down from 10: no cross columns in row 11") << 10 << 1 << 1;
        QTest::newRow("up from 1") << 1 << 0 << 1;
        QTest::newRow("down from 15 into the added rows") << 15 << 1 << 1;
        QTest::newRow("down from 30") << 30 << 1 << 1;
    }

    void rowMove() {
        QFETCH(int, selected);
        QFETCH(int, direction);
        QFETCH(int, times);
        DialogFixture fx;
        fx.open();
        fillAllRows(fx);
        // A double click on the row number selects the row and makes the number bold.
        QTest::mouseDClick(fx.child<QLabel>(QStringLiteral("lbl_%1").arg(selected)),
                           Qt::LeftButton);
        QCOMPARE(fx.dialog->SelectedRow(), selected);
        QVERIFY(fx.child<QLabel>(QStringLiteral("lbl_%1").arg(selected))->font().bold());
        QPushButton* button = fx.child<QPushButton>(direction == 0 ? u"btn_up"_s : u"btn_down"_s);
        // Both buttons go through btn_upClick, and their tag property tells the direction.
        for (int i = 0; i < times; ++i) fx.dialog->btn_upClick(button->property("tag").toInt());

        const int target = direction == 0 ? selected - 1 : selected + 1;
        QVector<Row> expected;
        // Built from row 0, so the index equals the row number; index 0 is never compared.
        for (int r = 0; r <= kRows; ++r) expected << sampleRow(r);
        if (target >= 1 && target <= kRows) {
            // Cross columns move only when both rows have them; otherwise each row keeps its own.
            const bool crossBoth = hasCross(target) && hasCross(selected);
            Row moved = sampleRow(selected);
            // The selection stays on the source row, so a second move carries the row the first
            // move cleared. For "up from 5 twice", row 4 ends up cleared too.
            if (times == 2) moved = clearedRow(selected, sampleRow(selected).show, false);
            Row t = sampleRow(target);
            t.name = moved.name, t.time = moved.time, t.alarm = moved.alarm, t.djs = moved.djs,
            t.show = moved.show, t.overtime = moved.overtime, t.autoSwitch = moved.autoSwitch,
            t.neutral = moved.neutral, t.bells = moved.bells;
            if (crossBoth) {
                t.limit = moved.limit, t.limitShow = moved.limitShow, t.share = moved.share,
                t.bFirst = moved.bFirst, t.limitA = moved.limitA, t.limitB = moved.limitB,
                t.f = moved.f, t.alarmF = moved.alarmF;
            }
            expected[target] = t;
            // The source keeps its display choice, and keeps its own cross columns when the target
            // has none to receive.
            expected[selected] = clearedRow(selected, sampleRow(selected).show, !crossBoth);
        }
        // A move past either end changes no row, so expected stays all sample rows.
        for (int r = 1; r <= kRows; ++r) QCOMPARE(readRow(fx, r), expected[r]);
        // A move past either end stops before the numbers are redrawn.
        QCOMPARE(anyNumberBold(fx), target < 1 || target > kRows);
        QCOMPARE(fx.dialog->SelectedRow(), selected);
        QVERIFY(fx.boxes.isEmpty());
    }

    // Row 6 moves down to 7, as the tag 1 passed to btn_upClick does. Row 7 gets side A's limit of
    // 30, and row 6 shows the minimum 5.
    void rowMoveCopiesTurnLimitAndShowsMinimumInSource() {
        DialogFixture fx;
        fx.open();
        fx.spin(u"SE_A6"_s)->setValue(30);
        fx.dialog->lbl_1DblClick(6);
        fx.dialog->btn_upClick(1);
        QCOMPARE(fx.spin(u"SE_A7"_s)->value(), 30);
        QCOMPARE(fx.spin(u"SE_A6"_s)->value(), 5);
    }

    // Names wider than their field show their start, where the side is named, when loaded and
    // when moved.
    void longStageNamesShowTheirStart() {
        DialogFixture fx;
        fx.settings->WriteText(grp::kSection, grp::StageKey(grp::kName, 1),
                               "正方一辩 开篇立论（四分钟，不得超时）");
        TfrmConfig& d = fx.open();
        QLineEdit* first = fx.edit(u"edt_mc1"_s);
        QCOMPARE(first->cursorPosition(), 0);
        d.lbl_1DblClick(1);
        d.btn_upClick(1);  // down
        QLineEdit* second = fx.edit(u"edt_mc2"_s);
        QCOMPARE(second->text(), QStringLiteral("正方一辩 开篇立论（四分钟，不得超时）"));
        QCOMPARE(second->cursorPosition(), 0);
    }

    // No row is double-clicked, so the down button shows one box asking for a selection, and no
    // row changes.
    void rowMoveWithoutSelectionAsksForOne() {
        DialogFixture fx;
        fx.open();
        fillAllRows(fx);
        fx.child<QPushButton>(u"btn_down"_s)->click();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].text, QStringLiteral("请先双击序号选中！"));
        QCOMPARE(fx.boxes[0].caption, QStringLiteral("Zandrel"));
        for (int r = 1; r <= kRows; ++r) QCOMPARE(readRow(fx, r), sampleRow(r));
    }

    // The move buttons show on the stage page (index 1) and hide again on the general page.
    void moveButtonsShowOnlyOnStagePage() {
        DialogFixture fx;
        fx.open();
        auto* vis = fx.child<QTabWidget>(u"vis"_s);
        vis->setCurrentIndex(1);
        QVERIFY(!fx.child<QPushButton>(u"btn_up"_s)->isHidden());
        QVERIFY(!fx.child<QPushButton>(u"btn_down"_s)->isHidden());
        vis->setCurrentIndex(0);
        QVERIFY(fx.child<QPushButton>(u"btn_up"_s)->isHidden());
        QVERIFY(fx.child<QPushButton>(u"btn_down"_s)->isHidden());
    }

    // The file holds a partly filled time for row 4 before open(), so it can be checked that
    // leaving such a field is allowed.
    void timeFieldExitRule() {
        DialogFixture fx;
        fx.settings->WriteText(grp::kSection, grp::StageKey(grp::kTime, 4), "1 :5 ");
        TfrmConfig& d = fx.open();
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        fx.child<QTabWidget>(u"vis"_s)->setCurrentIndex(1);

        // Passing through a blank field fills it with zeros.
        TimeEdit* st2 = fx.time(u"ST_2"_s);
        st2->setFocus();
        QVERIFY(st2->hasFocus());
        fx.time(u"AL_2"_s)->setFocus();
        // ST_2 was empty when it was left, so it now shows "00:00".
        QCOMPARE(st2->timeText(), QStringLiteral("00:00"));

        // A partly filled field from the file may be left as it is.
        TimeEdit* st4 = fx.time(u"ST_4"_s);
        st4->setFocus();
        fx.time(u"AL_4"_s)->setFocus();
        QCOMPARE(st4->timeText(), QStringLiteral("1 :5 "));

        // One digit typed: leaving is refused with the message, focus kept, cursor on the gap.
        TimeEdit* st3 = fx.time(u"ST_3"_s);
        st3->setFocus();
        st3->setCursorPosition(0);
        QTest::keyClick(st3, Qt::Key_1);
        QCOMPARE(st3->timeText(), QStringLiteral("1 :  "));
        fx.time(u"AL_3"_s)->setFocus();
        // The box comes through the focus change, so the test waits for it rather than checking at
        // once.
        QTRY_COMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].text,
                 QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
        QVERIFY(st3->hasFocus());
        QCOMPARE(st3->cursorPosition(), 1);
        // Focus never reached AL_3, so it was not filled with zeros.
        QCOMPARE(fx.time(u"AL_3"_s)->timeText(), QStringLiteral("  :  "));  // never had the focus

        // OK waits for the field as well.
        fx.dialog->btnokClick();
        QVERIFY(d.isVisible());
        // OK with the field still incomplete shows the same message a second time and leaves the
        // dialog open.
        QTRY_COMPARE(fx.boxes.size(), 2);

        // Esc gives the field back its text and keeps the dialog open; then it may be left.
        QTest::keyClick(st3, Qt::Key_Escape);
        QCOMPARE(st3->timeText(), QStringLiteral("  :  "));
        QVERIFY(d.isVisible());
        fx.time(u"AL_3"_s)->setFocus();
        QVERIFY(fx.time(u"AL_3"_s)->hasFocus());
        // After Esc the field is empty again, and leaving it fills it with zeros, as for ST_2.
        QCOMPARE(st3->timeText(), QStringLiteral("00:00"));

        // A completed field leaves without a word.
        TimeEdit* al5 = fx.time(u"AL_5"_s);
        al5->setFocus();
        al5->setCursorPosition(0);
        QTest::keyClicks(al5, u"0130"_s);
        QCOMPARE(al5->timeText(), QStringLiteral("01:30"));
        fx.time(u"ST_6"_s)->setFocus();
        QVERIFY(fx.time(u"ST_6"_s)->hasFocus());
        QCOMPARE(al5->timeText(), QStringLiteral("01:30"));
        QCoreApplication::processEvents();
        // No further box appeared after the complete field was left.
        QCOMPARE(fx.boxes.size(), 2);

        // Neither Esc nor Enter closes the dialog.
        QTest::keyClick(&d, Qt::Key_Escape);
        QTest::keyClick(&d, Qt::Key_Return);
        QVERIFY(d.isVisible());
        d.hide();
    }

    // The first title shows each character in the main window as it is typed, the leading blank
    // included. The second title is not previewed, a typed character is added to the side B name,
    // and cb_Group shows and hides the stage-name label at each click.
    void firstTitleAndSideNamesPreviewAtEachKey() {
        DialogFixture fx;
        fx.open();
        fx.targets.label_title2->setCaption(QStringLiteral("second"));
        QLineEdit* title = fx.edit(u"FlatEdit_toptitle"_s);
        QString typed;
        for (QChar c : QStringLiteral(" Cup")) {
            QTest::keyClicks(title, QString(c));
            typed += c;
            QCOMPARE(fx.targets.label_title1->caption(), typed);
        }
        QTest::keyClicks(fx.edit(u"FlatEdit_toptitle1"_s), u"abc"_s);
        QCOMPARE(fx.targets.label_title2->caption(), QStringLiteral("second"));
        // A key event carrying only text, as an input method gives it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("队"));
        QApplication::sendEvent(fx.edit(u"edt_false"_s), &press);
        QCOMPARE(fx.targets.Label_false->caption(), QStringLiteral("反方队"));
        fx.check(u"cb_Group"_s)->click();
        QVERIFY(fx.targets.lbl_Group->isHidden());
        fx.check(u"cb_Group"_s)->click();
        QVERIFY(!fx.targets.lbl_Group->isHidden());
    }

    // Each font button asks the runner once, five clicks giving five requests. The chosen look
    // reaches the button's label and, for a pair of labels, its twin too. The title buttons have
    // no twin.
    void fontButtonsEditTargetAndTwin() {
        DialogFixture fx;
        fx.open();
        LabelLook chosen;
        chosen.FontName = "楷体_GB2312";
        chosen.FontSize = 30;
        chosen.Effect.Gradual = true;
        fx.styleAnswer = chosen;
        const struct {
            const char* button;
            AALabel* target;
            AALabel* twin;
        } cases[] = {{"btn_font_timelabel", fx.targets.lbl, fx.targets.lbl1},
                     {"btnfont_name", fx.targets.label_true, fx.targets.Label_false},
                     {"btn_limit_font", fx.targets.lbl_limitA, fx.targets.lbl_limitB},
                     {"Btn_topfont", fx.targets.label_title1, nullptr},
                     {"Btn_topfont1", fx.targets.label_title2, nullptr}};
        for (const auto& c : cases) {
            fx.child<QPushButton>(QLatin1String(c.button))->click();
            QCOMPARE(c.target->look().FontName, chosen.FontName);
            QCOMPARE(c.target->look().Effect, chosen.Effect);
            if (c.twin) QCOMPARE(c.twin->look().FontSize, 30);
        }
        QCOMPARE(fx.styleRequests.size(), 5);
        QCOMPARE(fx.targets.label_title2->look().FontSize, 30);
        QCOMPARE(fx.targets.label_title1->look().FontSize, 30);

        // Cancelled: nothing changes.
        fx.styleAnswer.reset();
        LabelLook other = fx.targets.lbl_limitA->look();
        other.FontSize = 11;
        fx.targets.lbl_limitA->setLook(other);
        fx.child<QPushButton>(u"btn_limit_font"_s)->click();
        QCOMPARE(fx.targets.lbl_limitA->look().FontSize, 11);
        QCOMPARE(fx.targets.lbl_limitB->look().FontSize, 30);
    }

    // The stage-name label is hidden because the file says so. While its style dialog is open the
    // label is shown, and afterwards it is hidden again, whether the dialog was cancelled or
    // confirmed.
    void stageNameFontKeepsItsVisibility() {
        DialogFixture fx;
        fx.settings->WriteFlag(sys::kSection, sys::kShowGroupName, false);
        fx.targets.lbl_Group->hide();
        fx.open();
        QVERIFY(fx.targets.lbl_Group->isHidden());  // an unticked box loaded: nothing ran
        bool shownWhileEditing = false;
        fx.whileStyleDialog = [&] { shownWhileEditing = !fx.targets.lbl_Group->isHidden(); };
        for (bool confirm : {false, true}) {
            shownWhileEditing = false;
            if (confirm) fx.styleAnswer = LabelLook{};
            fx.child<QPushButton>(u"btn_font_group"_s)->click();
            QVERIFY(shownWhileEditing);
            QVERIFY(fx.targets.lbl_Group->isHidden());
        }
    }

    // The alarm and time-out looks keep the chosen font name and colour, but their size is
    // replaced by the clock's 72, both in the hidden samples and in the file.
    void alarmAndTimeOutLooksStoredAtClockSize() {
        DialogFixture fx;
        fx.open();
        LabelLook clock = fx.targets.lbl->look();
        clock.FontSize = 72;
        fx.targets.lbl->setLook(clock);
        LabelLook alarm;
        alarm.FontSize = 20;
        alarm.FontName = "黑体";
        alarm.FontColor = MakeStoredColor(255, 0, 0);
        fx.styleAnswer = alarm;
        fx.child<QPushButton>(u"btn_font_Alarm"_s)->click();
        QCOMPARE(fx.dialog->AALabel_al()->look().FontSize, 72);
        alarm.FontSize = 10;
        fx.styleAnswer = alarm;
        fx.child<QPushButton>(u"btn_font_TimeOut"_s)->click();
        QCOMPARE(fx.dialog->AALabel_Over()->look().FontSize, 72);
        fx.dialog->btnokClick();
        const auto file = fx.parsedFile();
        QCOMPARE(file[Sec(keys::look::kAlarm)][u"FontSize"_s], QStringLiteral("72"));
        QCOMPARE(file[Sec(keys::look::kAlarm)][u"FontName"_s], QStringLiteral("黑体"));
        // MakeStoredColor(255, 0, 0) is written as "255".
        QCOMPARE(file[Sec(keys::look::kAlarm)][u"FontColor"_s], QStringLiteral("255"));
        QCOMPARE(file[Sec(keys::look::kOver)][u"FontSize"_s], QStringLiteral("72"));
        // The hidden samples are never shown.
        QVERIFY(fx.dialog->AALabel_al()->isHidden());
    }

    // The main window shows looks scaled to its screen: the window's labels are written at the
    // sizes it gives back, the alarm and time-out looks at the clock's; the dialog's own
    // samples, never scaled, as they are.
    void looksOfAScaledWindowStoredAtTheirStoredSizes() {
        DialogFixture fx;
        fx.settings->WriteNumber(keys::look::kTxt, "FontSize", 33);
        fx.targets.storedFontSize = [](const AALabel* label) { return label->fontSize() * 2; };
        fx.targets.lbl->setFontSize(72);
        fx.targets.label_title1->setFontSize(30);
        fx.open();
        LabelLook alarm;
        alarm.FontSize = 20;
        fx.styleAnswer = alarm;
        fx.child<QPushButton>(u"btn_font_Alarm"_s)->click();
        QCOMPARE(fx.dialog->AALabel_al()->look().FontSize, 144);
        fx.dialog->btnokClick();
        const auto file = fx.parsedFile();
        QCOMPARE(file[Sec(keys::look::kTimeLabel)][u"FontSize"_s], QStringLiteral("144"));
        QCOMPARE(file[Sec(keys::look::kTitle1)][u"FontSize"_s], QStringLiteral("60"));
        QCOMPARE(file[Sec(keys::look::kAlarm)][u"FontSize"_s], QStringLiteral("144"));
        QCOMPARE(file[Sec(keys::look::kTxt)][u"FontSize"_s], QStringLiteral("33"));
    }

    // Looks of samples that are never shown are read from the file and written back unchanged, a
    // negative angle included.
    void hiddenSampleLooksCarriedThrough() {
        DialogFixture fx;
        fx.settings->WriteNumber(keys::look::kTxt, "FontSize", 33);
        fx.settings->WriteText(keys::look::kTxt, "FontName", "仿宋");
        fx.settings->WriteNumber(keys::look::kOver, "Angle", -45);
        fx.open();
        fx.dialog->btnokClick();
        const auto file = fx.parsedFile();
        QCOMPARE(file[Sec(keys::look::kTxt)][u"FontSize"_s], QStringLiteral("33"));
        QCOMPARE(file[Sec(keys::look::kTxt)][u"FontName"_s], QStringLiteral("仿宋"));
        QCOMPARE(file[Sec(keys::look::kOver)][u"Angle"_s], QStringLiteral("-45"));
    }

    void failedWriteKeepsDialogOpen() {
        DialogFixture fx;
        // The settings path lies in a directory that does not exist, so writing it fails.
        fx.settings = std::make_unique<SettingsFile>(
            (fx.dir.path() + QStringLiteral("/missing/kvora.ini")).toStdString());
        TfrmConfig& d = fx.open();
        d.show();
        // A failed write shows one error box and keeps the dialog open with no result.
        fx.child<QPushButton>(u"btnok"_s)->click();
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].caption, QStringLiteral("Zandrel"));
        QCOMPARE(fx.boxes[0].icon, MessageIcon::Error);
        QVERIFY2(fx.boxes[0].text.startsWith(QStringLiteral("Unable to write to")),
                 qPrintable(fx.boxes[0].text));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), 0);
        d.hide();
    }

    // The start field is empty, so its preview gives a warning with no parent window.
    void previewSoundMessages() {
        DialogFixture fx;
        fx.open();
        QMenu* menu = fx.child<QToolButton>(u"ArrowButton"_s)->menu();
        menu->actions()[0]->trigger();  // empty field
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes[0].caption, QStringLiteral("提示"));
        QCOMPARE(fx.boxes[0].text, QStringLiteral("声音文件不存在！"));
        QCOMPARE(fx.boxes[0].icon, MessageIcon::Warning);
        QCOMPARE(fx.boxes[0].parent, nullptr);

        // A file that exists but is no sound.
        const QString junk = fx.dir.path() + QStringLiteral("/junk.wav");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a sound at all");
        f.close();
        // Quotes around the name are taken off before the player gets it, so the player sees the
        // plain path; the content is no sound, so the box reports that playback failed.
        fx.child<FileNameEdit>(u"File_limitB"_s)
            ->setText(QLatin1Char('"') + junk + QLatin1Char('"'));
        menu->actions()[5]->trigger();
        QCOMPARE(fx.boxes.size(), 2);
        QCOMPARE(
            fx.boxes[1].text,
            QStringLiteral("无法播放声音文件！\n请检查您的机器的音频设备是否安装或驱动是否正常！"));
        QCOMPARE(fx.player.MediaFiles(), (std::vector<std::string>{junk.toStdString()}));

        // Names written on Windows are found as the debate finds them, beside the settings.
        const QString previous = QDir::currentPath();
        // The current directory is the fixture's directory, which also holds the settings file. A
        // relative Windows name is resolved under it; a drive path keeps only its last part,
        // "junk.wav", and that file is found there.
        QVERIFY(QDir::setCurrent(fx.dir.path()));
        QVERIFY(QDir(fx.dir.path()).mkdir(u"sounds"_s));
        QVERIFY(QFile::copy(junk, fx.dir.path() + u"/sounds/bell.wav"_s));
        const std::string here = fx.dir.path().toStdString();
        const struct {
            QString stored;
            std::string found;
        } names[] = {{u"sounds\\bell.wav"_s, here + "/sounds/bell.wav"},
                     {u"D:\\辩论\\junk.wav"_s, here + "/junk.wav"}};
        for (const auto& n : names) {
            fx.child<FileNameEdit>(u"File_limitB"_s)->setText(n.stored);
            menu->actions()[5]->trigger();
            QCOMPARE(fx.boxes.last().text.left(8), QStringLiteral("无法播放声音文件"));
            QCOMPARE(fx.player.MediaFiles(), (std::vector<std::string>{n.found}));
        }
        // Puts the current directory back, since later slots in this process share it.
        QDir::setCurrent(previous);
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ConfigDialogTest)
#include "config_dialog_test.moc"
