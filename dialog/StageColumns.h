#pragma once

#include <string>
#include <vector>

#include "Keys.h"

// The columns of the stage rows. Every row control is made from one entry, named
// objectPrefix + (row - nameOffset) and tagged code * 100 + row.
enum class StageKind { Name, Time, Spin, Check, Radio, Text };
// Left of the inner pages, then the inner pages "常规", "攻辩", "选项".
enum class StagePage { Left, General, Cross, Options };

struct StageColumn {
    StagePage page;
    StageKind kind;
    int code;
    const char* objectPrefix;
    int nameOffset;       // the side B alarm fields count from row 3: ALF_1 is row 3
    const char* stem;     // key stem in section Group: stem + row
    const char* heading;  // "\n" between the lines of a two-line heading
    const char* hint;
    int minimum, maximum;  // spin fields
    int firstRow, lastRow;
    int x, width;  // within its page
};

inline constexpr int kStageRows = 30;
// Rows past this one are written only when they are in use or were in the file, so a file of
// the fifteen-stage programme keeps its shape.
inline constexpr int kClassicStageRows = 15;

const std::vector<StageColumn>& StageColumns();

std::string StageObjectName(const StageColumn& column, int row);
inline int StageTag(const StageColumn& column, int row) { return column.code * 100 + row; }
inline bool StageColumnHasRow(const StageColumn& column, int row) {
    return row >= column.firstRow && row <= column.lastRow;
}
