#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

// Gives the offscreen platform one screen of the given size at 96 dots per inch, and sound no
// device. Must run before the QApplication exists: the platform reads its screens once.
inline void UseOffscreenScreen(int width, int height) {
    const std::string file =
        (std::filesystem::temp_directory_path() /
         ("zandrel-screen-" + std::to_string(width) + "x" + std::to_string(height) + ".json"))
            .string();
    std::ofstream(file) << "{ \"screens\": [ { \"name\": \"main\", \"x\": 0, \"y\": 0, "
                        << "\"width\": " << width << ", \"height\": " << height
                        << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n";
    const std::string platform = "offscreen:configfile=" + file;
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}
