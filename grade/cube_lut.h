// 3D LUT .cube files: read for the grade's LUT block, written by the colour
// match panel's save command. Reading is lenient about everything but the
// table: unknown keywords, titles, domain lines and comments are skipped.
#pragma once

#include <string>
#include <vector>

#include "grade/records/grade_state.h"

// A table of size^3 RGB triplets, red index fastest, in file order.
struct CubeTable {
    std::vector<float> values;  // size^3 * 3
    int size = 0;               // points per axis
};

// False with "Cannot open file", "Bad LUT_3D_SIZE", "Unsupported LUT size",
// "1D LUTs are not supported" or "Incomplete LUT data"; `table` is then unchanged.
bool readCubeFile(const std::string& path, CubeTable& table, std::string& error);
// The header comment, the size line, an empty line and one triplet a line.
// False with "No LUT data" (empty table, or one that does not hold size^3
// triplets) or "Cannot write file: " and the system's reason (the file could
// not be created, written or closed).
bool writeCubeFile(const std::string& path, const std::vector<float>& values, int size, std::string& error);

// The name a LUT block shows: the file name after the last "/" or "\".
std::string lutDisplayName(const std::string& path);

// The grade's LUT block from a file: on success its table and size are
// replaced, it is made active with strength 1, named after the file and given
// the path. On failure the block is left as it was.
bool readLutFile(const std::string& path, LutSettings& block, std::string& error);
bool writeLutFile(const std::string& path, const LutSettings& block, std::string& error);
