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
#include <type_traits>

#include "AtomicFile.h"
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

// An installed program (its data in ../share/zandrel) keeps pictures per user even where its
// directory can be written, as /usr/bin can by root: that directory belongs to the package.
bool KeepsPicturesBesideProgram(const std::string& exeDir) {
    struct stat st {};
    const std::string share = (exeDir.empty() ? std::string("./") : exeDir) + "../share/zandrel";
    if (::stat(share.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    return DirectoryWritable(exeDir);
}

std::vector<std::string> TexturePlacesFor(const std::string& exeDir) {
    return TexturePlaces(exeDir, KeepsPicturesBesideProgram(exeDir), UserTextureDir());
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

int32_t EffectField::Get(const LabelEffect& effect) const {
    return std::visit([&](auto m) { return static_cast<int32_t>(effect.*m); }, member);
}

void EffectField::Set(LabelEffect& effect, int32_t value) const {
    std::visit(
        [&](auto m) {
            using T = std::remove_reference_t<decltype(effect.*m)>;
            if constexpr (std::is_same_v<T, bool>)
                effect.*m = value != 0;
            else
                effect.*m = static_cast<T>(value);
        },
        member);
}

const EffectField* FindEffectField(std::string_view key) {
    for (const EffectField& field : kEffectFields)
        if (key == field.key) return &field;
    return nullptr;
}

const std::array<const char*, 24>& StoredFontKeys() {
    static const std::array<const char*, 24> names = [] {
        std::array<const char*, 24> out{keys::font::kFontSize, keys::font::kFontName,
                                        keys::font::kFontColor, keys::font::kFontStyle};
        for (size_t i = 0; i < kEffectFields.size(); ++i) out[4 + i] = kEffectFields[i].key;
        return out;
    }();
    return names;
}

void WriteStoredFont(SettingsFile& settings, const LabelLook& look, std::string_view section,
                     const std::string& exeDir) {
    settings.WriteNumber(section, keys::font::kFontSize, look.FontSize);
    settings.WriteText(section, keys::font::kFontName, look.FontName);
    settings.WriteNumber(section, keys::font::kFontColor, look.FontColor);
    settings.WriteText(section, keys::font::kFontStyle, FontStyleToText(look.FontStyle));

    if (look.HasTexture()) {
        const std::string dir = TexturePlacesFor(exeDir).front();
        if (!DirectoryWritable(dir)) MakeDirectories(dir);
        const auto& bytes = *look.TextureJpeg;
        ReplaceFileAtomically(
            TextureFileName(section, dir),
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    for (const EffectField& field : kEffectFields) {
        const int32_t value = field.Get(look.Effect);
        if (field.kind == EffectKind::Flag)
            settings.WriteFlag(section, field.key, value != 0);
        else
            settings.WriteNumber(section, field.key, value);
    }
}

void ReadStoredFont(const SettingsFile& settings, LabelLook& look, std::string_view section,
                    const std::string& exeDir) {
    look.FontName = settings.ReadText(section, keys::font::kFontName, "宋体");
    look.FontSize = settings.ReadNumber(section, keys::font::kFontSize, 48);
    look.FontColor = settings.ReadNumber(section, keys::font::kFontColor, 0);
    look.FontStyle = TextToFontStyle(settings.ReadText(section, keys::font::kFontStyle, "[]"));

    LabelEffect& e = look.Effect;
    for (const EffectField& field : kEffectFields) {
        const int32_t current = field.Get(e);
        if (field.kind == EffectKind::Flag) {
            field.Set(e, settings.ReadFlag(section, field.key, current != 0) ? 1 : 0);
            continue;
        }
        field.Set(e, settings.ReadNumber(section, field.key, current));
        if (field.kind == EffectKind::Choice && field.Get(e) > field.max) field.Set(e, 0);
    }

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
