#pragma once

#include <string>
#include <string_view>

// Strings are UTF-8; "characters" are code points.
// Without the blanks and control characters at both ends; the one trimming rule of stored text.
std::string_view TrimmedView(std::string_view text);
// Blanks and control characters: what trimming takes off.
bool IsBlankOrControl(char c);
std::string TrimText(std::string_view text);
std::string PadText(std::string_view text, std::string_view fill, int width, bool padRight);
std::string RightText(std::string_view text, int count);
// An absolute name is used as it stands; a relative one is joined to the directory, with a
// Windows name's '\' read as '/'. A Windows drive or network name that does not exist here
// stands for its bare file name in the directory. The stored text never changes.
std::string ResolveFileName(std::string_view name, std::string_view directory);
