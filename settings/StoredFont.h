#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "LabelLook.h"

class SettingsFile;

// The program file's directory, ending in '/'.
std::string ExeDir();

// The per-user place for texture pictures, ending in '/': $XDG_DATA_HOME/zandrel/textures/, or
// ~/.local/share/zandrel/textures/ when XDG_DATA_HOME is unset or not absolute; empty when
// neither variable gives a place.
std::string UserTextureDir();

// Where texture pictures are kept, in the order they are looked for; the first is where they are
// written. Beside the program file when its directory is writable; otherwise the per-user place
// first, then beside the program file.
std::vector<std::string> TexturePlaces(const std::string& exeDir, bool exeDirWritable,
                                       const std::string& userDir);

// Writes the 24 keys of a look into a section, and the texture picture (when one is held)
// as section + ".jpg" in the first of the texture places for exeDir, made when missing.
// Raises SettingsWriteError when the picture cannot be written.
void WriteStoredFont(SettingsFile& settings, const LabelLook& look, std::string_view section,
                     const std::string& exeDir);
// Reads a look from a section; missing effect keys leave the look's current values. The texture
// picture is the first one found in the texture places for exeDir.
void ReadStoredFont(const SettingsFile& settings, LabelLook& look, std::string_view section,
                    const std::string& exeDir);
