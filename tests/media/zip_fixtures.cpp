/*
 * Builds test archives by handing a JSON recipe of members to a python3 script, and finds and
 * patches fields in their bytes. A test typically calls makeZip, loads the archive with readBytes,
 * locates a directory entry with centralEntryOffset, changes it through put16 or put32 and saves
 * it with writeBytes. Numbers are read and written little-endian, as ZIP stores them, and callers
 * must keep offsets inside the string.
 */
#include "tests/media/zip_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"

namespace zip_test {

void makeZip(const std::filesystem::path& path, const std::vector<Member>& members, const std::string& comment) {
    nlohmann::json recipe = nlohmann::json::array();
    for (const Member& m : members) {
        std::vector<int> bytes(m.data.begin(), m.data.end());
        // Where char is signed, byte 0xE9 arrives as -23; the mask makes it 233, because Python's
        // bytes() takes just 0 to 255.
        for (int& b : bytes) b &= 0xFF;
        recipe.push_back({{"name", m.name}, {"data", bytes}, {"deflate", m.deflate}});
    }
    const char* script =
        "import json, sys, zipfile\n"
        "recipe = json.loads(open(sys.argv[2]).read())\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for m in recipe:\n"
        "        info = zipfile.ZipInfo(m['name'])\n"
        "        info.compress_type = zipfile.ZIP_DEFLATED if m['deflate'] else zipfile.ZIP_STORED\n"
        "        z.writestr(info, bytes(m['data']))\n"
        "    z.comment = open(sys.argv[3], 'rb').read()\n";
    const auto recipePath = path.string() + ".recipe.json";
    const auto commentPath = path.string() + ".comment";
    writeBytes(recipePath, recipe.dump());
    writeBytes(commentPath, comment);
    const auto result = test_support::runChild({"python3", "-c", script, path.string(), recipePath, commentPath});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::filesystem::remove(recipePath);
    std::filesystem::remove(commentPath);
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

static uint32_t get(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    // Starts at the highest byte, so 02 01 gives 0x0102. The cast stops a negative char from
    // filling the upper bits.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

size_t centralEntryOffset(const std::string& zip, int n) {
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    size_t at = get(zip, end + 16, 4);
    // An entry has 46 fixed bytes followed by its name, extra field and comment, whose lengths
    // stand at 28, 30 and 32.
    for (int i = 0; i < n; ++i) at += 46 + get(zip, at + 28, 2) + get(zip, at + 30, 2) + get(zip, at + 32, 2);
    return at;
}

void put16(std::string& bytes, size_t at, uint32_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8 & 0xFF);
}

void put32(std::string& bytes, size_t at, uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

}  // namespace zip_test
