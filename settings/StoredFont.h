#pragma once

#include <string>
#include <string_view>

#include "LabelLook.h"

class SettingsFile;

// The program file's directory, ending in '/'.
std::string ExeDir();

// Writes the 24 keys of a look into a section, and the texture picture (when one is held)
// as exeDir + section + ".jpg". Raises SettingsWriteError when the picture cannot be written.
void WriteStoredFont(SettingsFile& settings, const LabelLook& look, std::string_view section,
                     const std::string& exeDir);
// Reads a look from a section; missing effect keys leave the look's current values.
void ReadStoredFont(const SettingsFile& settings, LabelLook& look, std::string_view section,
                    const std::string& exeDir);
