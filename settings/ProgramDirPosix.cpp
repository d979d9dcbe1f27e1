/*
 * Finds the per-user texture folder under the XDG data home and the folder holding the running
 * program, each ending in a slash.
 */
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "StoredFont.h"

std::string UserTextureDir() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    // Only absolute values count; an empty result means neither variable gives a folder.
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    if (base.back() != '/') base += '/';
    return base + "zandrel/textures/";
}

std::string ExeDir() {
    char buffer[PATH_MAX];
    // The link text has no terminator, so n gives its length; "/opt/app/run" gives "/opt/app/".
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path;
    if (n > 0) {
        path.assign(buffer, static_cast<size_t>(n));
    } else if (::getcwd(buffer, sizeof buffer)) {
        path.assign(buffer);
        path += '/';
    }
    while (!path.empty() && path.back() != '/') path.pop_back();
    if (path.empty()) path = "./";
    return path;
}
