/*
 * Holds the one table from which the stage page builds, loads, saves, moves and checks its row
 * controls, and derives each control's object name from a column and a row. Each entry gives, in
 * order: page, kind, code, object prefix, name offset, key stem, heading, hint, spin range, first
 * and last row, and x and width within its page.
 */
#include "StageColumns.h"

const std::vector<StageColumn>& StageColumns() {
    using K = StageKind;
    using P = StagePage;
    namespace G = keys::group;
    // A function-local static built on the first call. The dialog keeps pointers to these entries
    // in its cells, and those pointers stay valid because the vector is never changed afterwards.
    // The 攻辩 columns cover only rows 3 to 10; every other column covers all kStageRows rows.
    static const std::vector<StageColumn> columns = {
        {P::Left, K::Name, 0, "edt_mc", 0, G::kName, "名称", "", 0, 0, 1, kStageRows, 24, 86},
        {P::General, K::Time, 1, "ST_", 0, G::kTime, "标准时间", "", 0, 0, 1, kStageRows, 8, 50},
        {P::General, K::Time, 2, "AL_", 0, G::kAlarm, "报警时间", "", 0, 0, 1, kStageRows, 66, 50},
        {P::General, K::Spin, 3, "djs", 0, G::kCountdown, "读秒", "在还剩此时间时每秒播放声音", 0,
         60, 1, kStageRows, 124, 46},
        {P::General, K::Radio, 0, "RG", 0, G::kShow, "", "", 0, 2, 1, kStageRows, 180, 150},
        {P::Cross, K::Check, 9, "cb_limit", 0, G::kLimit, "攻辩", "", 0, 0, 3, 10, 2, 30},
        {P::Cross, K::Check, 12, "cb_lilmit_show", 0, G::kLimitShow, "限时", "限制双方单次时间", 0,
         0, 3, 10, 34, 30},
        {P::Cross, K::Spin, 4, "SE_A", 0, G::kLimitA, "正方\n限时", "", 5, 60, 3, 10, 66, 44},
        {P::Cross, K::Spin, 5, "SE_B", 0, G::kLimitB, "反方\n限时", "", 5, 60, 3, 10, 113, 44},
        {P::Cross, K::Check, 10, "cb_share", 0, G::kShare, "共享\n时间",
         "攻辩时，双方如共用时间（如：总共3min，提问方单次不超过10s,回答方单次不超过30s），则选中",
         0, 0, 3, 10, 160, 30},
        {P::Cross, K::Time, 11, "F_", 0, G::kTimeB, "反方标\n准时间", "", 0, 0, 3, 10, 192, 48},
        {P::Cross, K::Check, 11, "cb_Bfirst", 0, G::kBFirst, "反方\n先开始", "反方先开始提问", 0, 0,
         3, 10, 243, 40},
        {P::Cross, K::Time, 8, "ALF_", 2, G::kAlarmB, "反方报\n警时间", "", 0, 0, 3, 10, 286, 48},
        {P::Options, K::Check, 13, "cb_overtime", 0, G::kOvertime, "超时\n计时",
         "到 0:00 后继续正计时，显示超出的时间", 0, 0, 1, kStageRows, 4, 40},
        {P::Options, K::Check, 14, "cb_autoswitch", 0, G::kAutoSwitch, "用完自\n动切换",
         "双方计时：一方用完时间，另一方的时钟随即开始", 0, 0, 1, kStageRows, 48, 48},
        {P::Options, K::Check, 15, "cb_neutral", 0, G::kNeutral, "中立",
         "不属于任何一方的阶段（中场休息、暂停）；标准时间为空时不计时，只显示名称", 0, 0, 1,
         kStageRows, 100, 36},
        {P::Options, K::Text, 16, "edt_bells", 0, G::kBells, "提醒点\n(分:秒,…)",
         "还剩这些时间时各响一次报警声，如 6:00,1:00", 0, 0, 1, kStageRows, 142, 150},
    };
    return columns;
}

std::string StageObjectName(const StageColumn& column, int row) {
    // The side B alarm column has nameOffset 2, so its row 3 is named ALF_1. Every other column
    // names row r as prefix + r; for example, row 5 of the standard time column is ST_5.
    return std::string(column.objectPrefix) + std::to_string(row - column.nameOffset);
}
