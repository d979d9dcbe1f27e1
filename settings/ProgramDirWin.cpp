#include <windows.h>

#include <algorithm>

#include "StoredFont.h"
#include "WidePath.h"

namespace {

std::string WithForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

}  // namespace

// %APPDATA%\zandrel\textures, for a program kept where it cannot write (Program Files).
std::string UserTextureDir() {
    const DWORD n = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (n == 0) return {};
    std::wstring appData(n, L'\0');
    const DWORD used = GetEnvironmentVariableW(L"APPDATA", appData.data(), n);
    if (used == 0 || used >= n) return {};
    appData.resize(used);
    return WithForwardSlashes(widepath::Narrow(appData)) + "zandrel/textures/";
}

std::string ExeDir() {
    // A long path gets a bigger buffer until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return "./";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::string dir = WithForwardSlashes(widepath::Narrow(path));
    dir.pop_back();  // the '/' added after the file name
    return dir.substr(0, dir.rfind('/') + 1);
}
