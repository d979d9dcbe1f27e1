#pragma once

#include <QString>
#include <QStringList>

#include "StoredFont.h"

// The 24 keys of a stored look, in the order they are written.
inline QStringList StoredFontKeyList() {
    QStringList list;
    for (const char* key : StoredFontKeys()) list << QString::fromLatin1(key);
    return list;
}
