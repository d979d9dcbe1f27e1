#pragma once

#include <QColor>

#include "LabelLook.h"

// Stored colours hold red in the lowest byte, then green, then blue. A value with 0x80 in its
// highest byte (stored negative) names one of the Windows system colours by the index in its
// lowest byte; those read as the classic Windows defaults, an unknown index as black.
QColor ColorFromStored(StoredColor color);
StoredColor StoredFromColor(const QColor& color);
// Whether the value names a system colour rather than an RGB triple.
bool IsSystemColor(StoredColor color);
