/*
 * Stores a label's look in one settings section and reads it back: four font keys, one key per
 * kEffectFields entry, and an optional JPEG picture kept in its own file named after the section.
 * EffectField reaches each LabelEffect member through a variant of pointers-to-member, so one
 * table drives both the write and read loops. Pictures are written to the first directory
 * TexturePlaces gives and looked for in each of its directories in order.
 */
#include "StoredFont.h"

#include <cstdint>
#include <type_traits>

#include "AtomicFile.h"
#include "FileSystem.h"
#include "SettingsFile.h"

namespace {

// A texture file larger than this is not taken in: no label needs it, and reading it could
// exhaust memory.
constexpr std::uint64_t kMaxTextureFileBytes = 64ll * 1024 * 1024;

// No separator is added, so exeDir must end with one or be empty: "/opt/z/" and "Clock" give
// "/opt/z/Clock.jpg".
std::string TextureFileName(std::string_view section, const std::string& exeDir) {
    std::string name = exeDir;
    name += section;
    name += ".jpg";
    return name;
}

bool ReadTextureFile(const std::string& fileName, std::vector<unsigned char>& bytes) {
    return files::ReadSmallFile(fileName, kMaxTextureFileBytes, bytes);
}

bool FileExists(const std::string& fileName) { return files::IsRegularFile(fileName); }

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
    // The exact name is tried first, so the directory is listed only when that file is missing; a
    // match must also be a regular file, and an empty result means none was found.
    const std::string exact = TextureFileName(section, exeDir);
    if (FileExists(exact)) return exact;
    const std::string wanted = std::string(section) + ".jpg";
    for (const std::string& name : files::DirectoryNames(exeDir)) {
        if (SameIgnoringAsciiCase(name, wanted) && FileExists(exeDir + name)) return exeDir + name;
    }
    return {};
}

// An installed program (its data in ../share/zandrel) keeps pictures per user even where its
// directory can be written, as /usr/bin can by root: that directory belongs to the package.
bool KeepsPicturesBesideProgram(const std::string& exeDir) {
    // An empty exeDir stands for the current directory, giving "./../share/zandrel".
    const std::string share = (exeDir.empty() ? std::string("./") : exeDir) + "../share/zandrel";
    // With the share directory present the result is false even when exeDir can be written.
    if (files::IsDirectory(share)) return false;
    return files::DirectoryWritable(exeDir);
}

std::vector<std::string> TexturePlacesFor(const std::string& exeDir) {
    return TexturePlaces(exeDir, KeepsPicturesBesideProgram(exeDir), UserTextureDir());
}

}  // namespace

std::vector<std::string> TexturePlaces(const std::string& exeDir, bool exeDirWritable,
                                       const std::string& userDir) {
    // Writes go to the first place and reads try them in order; with pictures beside the program,
    // no user directory, or one equal to exeDir, only exeDir is used.
    if (exeDirWritable || userDir.empty() || userDir == exeDir) return {exeDir};
    return {userDir, exeDir};
}

int32_t EffectField::Get(const LabelEffect& effect) const {
    // Each variant alternative points to a LabelEffect member, whose value is converted to int32_t
    // by static_cast.
    return std::visit([&](auto m) { return static_cast<int32_t>(effect.*m); }, member);
}

void EffectField::Set(LabelEffect& effect, int32_t value) const {
    std::visit(
        [&](auto m) {
            using T = std::remove_reference_t<decltype(effect.*m)>;
            // A bool member takes any nonzero value as true, so 2 stores true; other member types
            // get the value through static_cast.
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
    // Built once, on the first call: the four font keys, then from index 4 each effect field's key
    // in kEffectFields order.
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
    // Each write below is its own replacement of the settings file unless the caller holds an open
    // WriteGroup.
    settings.WriteNumber(section, keys::font::kFontSize, look.FontSize);
    settings.WriteText(section, keys::font::kFontName, look.FontName);
    settings.WriteNumber(section, keys::font::kFontColor, look.FontColor);
    settings.WriteText(section, keys::font::kFontStyle, FontStyleToText(look.FontStyle));

    // The picture is written apart from the settings file, under the section name as given;
    // without a texture nothing is written and a picture already stored stays.
    if (look.HasTexture()) {
        const std::string dir = TexturePlacesFor(exeDir).front();
        if (!files::DirectoryWritable(dir)) files::MakeDirectories(dir);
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
    // Missing keys give the default font name, size 48, colour 0 and the style text "[]".
    look.FontName = settings.ReadText(section, keys::font::kFontName, "宋体");
    look.FontSize = settings.ReadNumber(section, keys::font::kFontSize, 48);
    look.FontColor = settings.ReadNumber(section, keys::font::kFontColor, 0);
    look.FontStyle = TextToFontStyle(settings.ReadText(section, keys::font::kFontStyle, "[]"));

    LabelEffect& e = look.Effect;
    for (const EffectField& field : kEffectFields) {
        // The field's current value is the default, so a key absent from the file keeps what the
        // caller set in look.Effect.
        const int32_t current = field.Get(e);
        if (field.kind == EffectKind::Flag) {
            field.Set(e, settings.ReadFlag(section, field.key, current != 0) ? 1 : 0);
            continue;
        }
        field.Set(e, settings.ReadNumber(section, field.key, current));
        // A stored choice above field.max falls back to 0: with max 3, a stored 7 becomes 0.
        if (field.kind == EffectKind::Choice && field.Get(e) > field.max) field.Set(e, 0);
    }

    // Only a look whose Texture flag is on after reading looks for its picture; otherwise
    // TextureJpeg is left as it was.
    if (e.Texture) {
        for (const std::string& dir : TexturePlacesFor(exeDir)) {
            const std::string fileName = FindTextureFile(section, dir);
            if (fileName.empty()) continue;
            std::vector<unsigned char> bytes;
            if (ReadTextureFile(fileName, bytes)) {
                look.TextureJpeg =
                    std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
            }
            // The first place holding a matching file ends the search even when reading fails, as
            // for a file over kMaxTextureFileBytes, leaving TextureJpeg unchanged.
            break;
        }
    }
}
