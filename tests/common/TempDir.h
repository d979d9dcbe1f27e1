#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. Path() is empty when it could not be made.
class TempDir {
public:
    explicit TempDir(const std::string& stem = "zandrel_test") {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::random_device seed;
        std::mt19937 random(seed());
        // create_directory is false for a name that exists: another one is tried.
        for (int attempt = 0; attempt < 100 && !ec && path_.empty(); ++attempt) {
            const std::filesystem::path candidate =
                base / (stem + "_" + std::to_string(random() % 100000000));
            if (std::filesystem::create_directory(candidate, ec)) path_ = candidate;
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Joined as text, so that a UTF-8 name stays UTF-8 on every system.
    std::string File(const std::string& name) const { return path_.string() + "/" + name; }

private:
    std::filesystem::path path_;
};
