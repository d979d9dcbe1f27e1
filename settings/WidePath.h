#pragma once

// Windows only: the program keeps every path as UTF-8; the system's narrow calls would read it in
// the ANSI code page and turn "计时记录.csv" into something else, so every call takes the path
// through these.
#include <string>
#include <string_view>

namespace widepath {

// UTF-8 to UTF-16 with '/' as '\'; an empty result only for an empty path.
std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace widepath
