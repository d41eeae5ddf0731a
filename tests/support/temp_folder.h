// Fixtures for tests that touch files: private temporary folders, the user's
// data folder pointed at one of them, and small generated files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A fresh folder under $TMPDIR (else /tmp), removed with everything in it when
// the object goes away.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return root; }
    // Path of a name inside the folder (sub-folders are created as needed).
    std::filesystem::path file(std::string_view name) const;

private:
    std::filesystem::path root;
};

// Points XDG_DATA_HOME (and so the program's preference folder) at a private
// temporary folder while the object lives; the previous value is restored.
class ScopedDataHome {
public:
    ScopedDataHome();
    ~ScopedDataHome();
    const std::filesystem::path& path() const { return folder.path(); }

private:
    TempFolder folder;
    std::optional<std::string> previous;
};

// Changes the working folder while the object lives.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder);
    ~ScopedWorkingFolder();

private:
    std::filesystem::path previous;
};

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeTextFile(const std::filesystem::path& path, std::string_view text);
std::vector<uint8_t> readFile(const std::filesystem::path& path);
std::string readTextFile(const std::filesystem::path& path);

}  // namespace test_support
