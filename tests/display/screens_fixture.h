#pragma once

// Several offscreen screens side by side, for the tests of the audience screen, the console and
// layouts on screens of different sizes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct OffscreenScreen {
    std::string name;
    int width;
    int height;
};

// Must run before the QApplication exists. Screens are laid out left to right in the order
// given; the first is the primary one.
inline void UseOffscreenScreens(const std::vector<OffscreenScreen>& screens,
                                const std::string& tag) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("zandrel-screens-" + tag + ".json")).string();
    std::ofstream out(file);
    out << "{ \"screens\": [";
    int x = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        const OffscreenScreen& s = screens[i];
        out << (i ? ", " : " ") << "{ \"name\": \"" << s.name << "\", \"x\": " << x
            << ", \"y\": 0, \"width\": " << s.width << ", \"height\": " << s.height
            << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 }";
        x += s.width;
    }
    out << " ] }\n";
    out.close();
    const std::string platform = "offscreen:configfile=" + file;
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}
