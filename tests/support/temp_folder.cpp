/*
 * Implements scoped fixtures that change process-wide or disk state in the constructor and undo it
 * in the destructor, next to plain file helpers. ScopedDataHome builds its temporary folder first,
 * then points the variable at it. The text helpers go through the byte helpers, so no newline
 * translation takes place.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

TempFolder::TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/oxtaline-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    root = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::filesystem::path TempFolder::file(std::string_view name) const {
    std::filesystem::path p = root / std::filesystem::path(name);
    std::filesystem::create_directories(p.parent_path());
    return p;
}

ScopedDataHome::ScopedDataHome() {
    // Copied before setenv replaces the value; left empty when the variable was unset, so the
    // destructor can tell unset from set but empty.
    if (const char* old = std::getenv("XDG_DATA_HOME")) previous = old;
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
}

ScopedDataHome::~ScopedDataHome() {
    if (previous) setenv("XDG_DATA_HOME", previous->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::filesystem::path& folder)
    : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeTextFile(const std::filesystem::path& path, std::string_view text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readTextFile(const std::filesystem::path& path) {
    const auto bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

}  // namespace test_support
