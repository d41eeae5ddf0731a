// ZIP archives made by python3's zipfile, and the offsets needed to patch them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zip_test {

struct Member {
    std::string name;
    std::string data;
    bool deflate = true;
};

// Writes the archive with python3's zipfile; `comment` is the archive comment.
void makeZip(const std::filesystem::path& path, const std::vector<Member>& members, const std::string& comment = "");

std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
// Offset of the n-th central directory entry (0-based) of a well-formed archive.
size_t centralEntryOffset(const std::string& zip, int n);
void put16(std::string& bytes, size_t at, uint32_t value);
void put32(std::string& bytes, size_t at, uint32_t value);

}  // namespace zip_test
