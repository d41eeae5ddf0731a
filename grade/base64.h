// Base64 text of byte strings: the standard alphabet, "=" padding to a
// multiple of four characters, no line breaks. Used for painted mask bitmaps in
// grade JSON and for depth maps inside photo metadata.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string base64Encode(const uint8_t* data, size_t size);
inline std::string base64Encode(const std::vector<uint8_t>& bytes) { return base64Encode(bytes.data(), bytes.size()); }

// Every character outside the 64-letter alphabet ("=", blanks, line breaks,
// anything else) is skipped; each letter adds 6 bits and every complete 8 bits
// give one byte; bits left over at the end are dropped.
std::vector<uint8_t> base64Decode(std::string_view text);
