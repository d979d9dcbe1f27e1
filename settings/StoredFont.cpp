#include "StoredFont.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>  // rename
#include <cstdlib>
#include <fstream>

#include "SettingsFile.h"

namespace {

// A texture file larger than this is not taken in: no label needs it, and reading it could
// exhaust memory.
constexpr std::streamoff kMaxTextureFileBytes = 64ll * 1024 * 1024;

std::string TextureFileName(std::string_view section, const std::string& exeDir) {
    std::string name = exeDir;
    name += section;
    name += ".jpg";
    return name;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Replaces the file atomically, so that an interrupted save never leaves half a picture.
void WriteTextureFile(const std::string& fileName, const std::vector<unsigned char>& bytes) {
    std::string temp = fileName + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    bool ok = fd >= 0;
    if (ok) {
        ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        ok =
            ok && ::chmod(temp.c_str(), 0644) == 0 && ::rename(temp.c_str(), fileName.c_str()) == 0;
        if (!ok) ::unlink(temp.c_str());
    }
    if (!ok) throw SettingsWriteError("Unable to write to " + fileName);
}

bool ReadTextureFile(const std::string& fileName, std::vector<unsigned char>& bytes) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxTextureFileBytes) return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    return true;
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](unsigned char c) {
            return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Sections match without regard to case, and so did the picture's name on the system the files
// may come from: "TIMELABEL.jpg" is the picture of section TimeLabel too.
std::string FindTextureFile(std::string_view section, const std::string& exeDir) {
    const std::string exact = TextureFileName(section, exeDir);
    if (FileExists(exact)) return exact;
    const std::string wanted = std::string(section) + ".jpg";
    DIR* dir = ::opendir(exeDir.empty() ? "." : exeDir.c_str());
    if (!dir) return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        if (SameIgnoringAsciiCase(entry->d_name, wanted) && FileExists(exeDir + entry->d_name)) {
            found = exeDir + entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool DirectoryWritable(const std::string& dir) {
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

// Makes the directory and its missing parents; an existing one is fine.
void MakeDirectories(const std::string& dir) {
    for (size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
        ::mkdir(dir.substr(0, slash).c_str(), 0755);
    }
}

std::vector<std::string> TexturePlacesFor(const std::string& exeDir) {
    return TexturePlaces(exeDir, DirectoryWritable(exeDir), UserTextureDir());
}

}  // namespace

std::string UserTextureDir() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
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

std::vector<std::string> TexturePlaces(const std::string& exeDir, bool exeDirWritable,
                                       const std::string& userDir) {
    if (exeDirWritable || userDir.empty() || userDir == exeDir) return {exeDir};
    return {userDir, exeDir};
}

std::string ExeDir() {
    char buffer[PATH_MAX];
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

void WriteStoredFont(SettingsFile& settings, const LabelLook& look, std::string_view section,
                     const std::string& exeDir) {
    settings.WriteNumber(section, "FontSize", look.FontSize);
    settings.WriteText(section, "FontName", look.FontName);
    settings.WriteNumber(section, "FontColor", look.FontColor);
    settings.WriteText(section, "FontStyle", FontStyleToText(look.FontStyle));

    if (look.HasTexture()) {
        const std::string dir = TexturePlacesFor(exeDir).front();
        if (!DirectoryWritable(dir)) MakeDirectories(dir);
        WriteTextureFile(TextureFileName(section, dir), *look.TextureJpeg);
    }

    const LabelEffect& e = look.Effect;
    settings.WriteNumber(section, "Alpha", e.Alpha);
    settings.WriteNumber(section, "Blur", e.Blur);
    settings.WriteNumber(section, "Noise", e.Noise);
    settings.WriteNumber(section, "Spray", e.Spray);
    settings.WriteNumber(section, "Angle", e.Angle);
    settings.WriteFlag(section, "Outline", e.Outline);
    settings.WriteFlag(section, "HorzMirror", e.HorzMirror);
    settings.WriteFlag(section, "VertMirror", e.VertMirror);
    settings.WriteFlag(section, "Shadow", e.Shadow);
    settings.WriteNumber(section, "ShadowAlpha", e.ShadowAlpha);
    settings.WriteNumber(section, "ShadowBlur", e.ShadowBlur);
    settings.WriteNumber(section, "ShadowColor", e.ShadowColor);
    settings.WriteNumber(section, "ShadowOffsetX", e.ShadowOffsetX);
    settings.WriteNumber(section, "ShadowOffsetY", e.ShadowOffsetY);
    settings.WriteFlag(section, "Gradual", e.Gradual);
    settings.WriteNumber(section, "GradualStartColor", e.GradualStartColor);
    settings.WriteNumber(section, "GradualEndColor", e.GradualEndColor);
    settings.WriteNumber(section, "GradualStyle", e.GradualStyle);
    settings.WriteFlag(section, "Texture", e.Texture);
    settings.WriteNumber(section, "TextureMode", e.TextureMode);
}

void ReadStoredFont(const SettingsFile& settings, LabelLook& look, std::string_view section,
                    const std::string& exeDir) {
    look.FontName = settings.ReadText(section, "FontName", "宋体");
    look.FontSize = settings.ReadNumber(section, "FontSize", 48);
    look.FontColor = settings.ReadNumber(section, "FontColor", 0);
    look.FontStyle = TextToFontStyle(settings.ReadText(section, "FontStyle", "[]"));

    // Each value is kept in its own width: the stored integer is cut to it, not range-checked.
    LabelEffect& e = look.Effect;
    auto u8 = [&](const char* key, uint8_t current) {
        return static_cast<uint8_t>(settings.ReadNumber(section, key, current));
    };
    auto s8 = [&](const char* key, int8_t current) {
        return static_cast<int8_t>(settings.ReadNumber(section, key, current));
    };
    auto flag = [&](const char* key, bool current) {
        return settings.ReadFlag(section, key, current);
    };
    auto color = [&](const char* key, StoredColor current) {
        return static_cast<StoredColor>(settings.ReadNumber(section, key, current));
    };

    e.Alpha = u8("Alpha", e.Alpha);
    e.Blur = u8("Blur", e.Blur);
    e.Noise = u8("Noise", e.Noise);
    e.Spray = u8("Spray", e.Spray);
    e.Angle = static_cast<int16_t>(settings.ReadNumber(section, "Angle", e.Angle));
    e.Outline = flag("Outline", e.Outline);
    e.HorzMirror = flag("HorzMirror", e.HorzMirror);
    e.VertMirror = flag("VertMirror", e.VertMirror);
    e.Shadow = flag("Shadow", e.Shadow);
    e.ShadowAlpha = u8("ShadowAlpha", e.ShadowAlpha);
    e.ShadowBlur = u8("ShadowBlur", e.ShadowBlur);
    e.ShadowColor = color("ShadowColor", e.ShadowColor);
    e.ShadowOffsetX = s8("ShadowOffsetX", e.ShadowOffsetX);
    e.ShadowOffsetY = s8("ShadowOffsetY", e.ShadowOffsetY);
    e.Gradual = flag("Gradual", e.Gradual);
    e.GradualStartColor = color("GradualStartColor", e.GradualStartColor);
    e.GradualEndColor = color("GradualEndColor", e.GradualEndColor);
    e.GradualStyle = u8("GradualStyle", e.GradualStyle);
    if (e.GradualStyle >= 6) e.GradualStyle = 0;
    e.Texture = flag("Texture", e.Texture);
    e.TextureMode = u8("TextureMode", e.TextureMode);
    if (e.TextureMode >= 4) e.TextureMode = 0;

    if (e.Texture) {
        for (const std::string& dir : TexturePlacesFor(exeDir)) {
            const std::string fileName = FindTextureFile(section, dir);
            if (fileName.empty()) continue;
            std::vector<unsigned char> bytes;
            if (ReadTextureFile(fileName, bytes)) {
                look.TextureJpeg =
                    std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
            }
            break;
        }
    }
}
