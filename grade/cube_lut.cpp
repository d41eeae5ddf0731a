/*
 * Reads and writes 3D LUT tables as .cube text and connects them to the grade's LUT block. Reading
 * goes line by line, gathers triplets in file order and checks their number against the size only
 * at the end. The LutSettings functions are thin layers over the CubeTable ones and fill the block
 * only once a file has been read completely.
 */
#include "grade/cube_lut.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <sstream>

#include "platform/safe_write.h"

std::string lutDisplayName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    // A path without a separator is returned whole; one that ends in a separator gives an empty
    // name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool readCubeFile(const std::string& path, CubeTable& table, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "Cannot open file";
        return false;
    }
    // This size holds when the file has no LUT_3D_SIZE line, and then 33^3 = 35937 triplets are
    // required.
    int size = 33;
    std::vector<float> values;
    values.reserve(size_t(size) * size * size * 3);
    std::string line;
    std::istringstream numbers;
    // The classic locale fixes "." as the decimal point, whatever the global locale of the program
    // is.
    numbers.imbue(std::locale::classic());
    while (std::getline(in, line)) {
        // Files with CRLF line ends leave a carriage return on the line when read without
        // translation.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t from = line.find_first_not_of(" \t");
        if (from == std::string::npos || line[from] == '#') continue;
        const std::string text = line.substr(from);
        if (text.compare(0, 11, "LUT_3D_SIZE") == 0) {
            // Like the standard string-to-int conversion: leading blanks,
            // digits, the rest ignored; no number or one out of int's range is refused.
            const std::string rest = text.substr(11);
            errno = 0;
            char* end = nullptr;
            const long n = std::strtol(rest.c_str(), &end, 10);
            if (end == rest.c_str() || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) {
                error = "Bad LUT_3D_SIZE";
                return false;
            }
            // The upper bound also limits the reserve below: 256^3 * 3 is about 50 million floats.
            if (n < 2 || n > 256) {
                error = "Unsupported LUT size";
                return false;
            }
            size = static_cast<int>(n);
            values.reserve(size_t(size) * size * size * 3);
            continue;
        }
        if (text.compare(0, 11, "LUT_1D_SIZE") == 0) {
            error = "1D LUTs are not supported";
            return false;
        }
        const char c = text[0];
        // Data lines are known by a leading digit or sign; keywords such as TITLE fall through
        // here.
        if (c != '+' && c != '-' && !(c >= '0' && c <= '9')) continue;
        // The previous line usually leaves the stream at its end, and without clearing that state
        // the next extraction would fail.
        numbers.clear();
        numbers.str(text);
        float r, g, b;
        // A line with fewer than three numbers adds nothing, so the table never holds part of a
        // triplet; text after the third number is ignored.
        if (numbers >> r >> g >> b) {
            values.push_back(r);
            values.push_back(g);
            values.push_back(b);
        }
    }
    const size_t needed = size_t(size) * size * size * 3;
    if (values.size() < needed) {
        error = "Incomplete LUT data";
        return false;
    }
    // Surplus triplets are cut off, which keeps values at exactly size^3 * 3.
    values.resize(needed);
    table.values = std::move(values);
    table.size = size;
    return true;
}

bool writeCubeFile(const std::string& path, const std::vector<float>& values, int size, std::string& error) {
    // A table that does not hold size^3 triplets cannot be written as a valid file.
    if (values.empty() || size < 1 || values.size() != size_t(size) * size * size * 3) {
        error = "No LUT data";
        return false;
    }
    std::string text = "# Oxtaline LUT export\nLUT_3D_SIZE " + std::to_string(size) + "\n\n";
    text.reserve(text.size() + values.size() / 3 * 30);
    char buffer[64];
    for (size_t i = 0; i < values.size(); i += 3) {
        // %g with six significant digits is the stream's default float form.
        const int n = std::snprintf(buffer, sizeof buffer, "%g %g %g\n", values[i], values[i + 1], values[i + 2]);
        text.append(buffer, size_t(n));
    }
    std::string reason;
    if (writeFileReplacing(path, text, &reason) != WriteResult::kWritten) {
        error = "Cannot write file: " + reason;
        return false;
    }
    return true;
}

bool readLutFile(const std::string& path, LutSettings& block, std::string& error) {
    // Reading into a local table keeps the block untouched on failure.
    CubeTable table;
    if (!readCubeFile(path, table, error)) return false;
    block.table = std::move(table.values);
    block.size = table.size;
    block.active = true;
    block.strength = 1.0f;
    block.name = lutDisplayName(path);
    block.path = path;
    return true;
}

bool writeLutFile(const std::string& path, const LutSettings& block, std::string& error) {
    // Only the table and its size are written; strength and the active flag have no effect on the
    // file.
    return writeCubeFile(path, block.table, block.size, error);
}
