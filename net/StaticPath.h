#pragma once

#include <optional>
#include <string>
#include <string_view>

// The file of the web folder a request path names, relative to that folder ("index.html",
// "fonts/a.woff2"), or nullopt for anything that is not plainly one of our files: percent
// escapes are decoded first, and then only segments of letters, digits, '-', '_' and '.' not
// starting with '.' pass, so "..", "%2e%2e", absolute and drive paths, backslashes and hidden
// files never reach the file system. Symbolic links are the server's check, at the opening.
std::optional<std::string> StaticFileName(std::string_view path);

// The Content-Type for a file by its extension.
const char* ContentTypeFor(std::string_view fileName);
