#pragma once

#include <QString>
#include <string>
#include <string_view>

// The program keeps text as UTF-8 in std::string below the widgets, and as QString in them.
inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToStdString(const QString& text) { return text.toStdString(); }
