#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct OffscreenScreen {
    std::string name;
    int width;
    int height;
};

// Gives the offscreen platform the screens given, side by side from left to right, the first
// the primary one, at 96 dots per inch; and sound no device. Must run before the QApplication
// exists: the platform reads its screens once.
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

// One screen named "main".
inline void UseOffscreenScreen(int width, int height) {
    UseOffscreenScreens({{"main", width, height}},
                        std::to_string(width) + "x" + std::to_string(height));
}
