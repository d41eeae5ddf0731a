// Depth maps for the grade's depth-range mask: found inside portrait photos
// (GDepth XMP, Dynamic Depth containers, Multi-Picture Format auxiliary
// images) or read from a separate picture file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DepthMap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // one 8-bit value a pixel, rows top first
    std::string source;           // shown to the user: where the map came from
};

// True when the photo holds one of the three embedded forms and it decodes;
// `map` is left untouched otherwise.
bool readDepthFromPhoto(const std::string& path, DepthMap& map);
// The same on the whole photo already in memory.
bool readDepthFromPhotoBytes(const uint8_t* file, size_t size, DepthMap& map);
// The whole file decoded as a grey picture; source "Depth map file".
bool readDepthMapFile(const std::string& path, DepthMap& map);

// Building blocks.
// The whole file, when it holds 4 bytes to 800 MiB.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
// Any picture stb_image reads, as 8-bit grey; `map` changes only on success.
bool decodeDepthPicture(const uint8_t* bytes, size_t size, DepthMap& map);
void invertDepthMap(DepthMap& map);
// The value of an XMP property from `start` on, in attribute form
// (name="value") or element form (<name>value</name>), whichever comes first;
// empty when neither occurs. `foundAt` gets where the chosen form begins.
std::string xmpProperty(const std::string& xmp, const std::string& name, size_t start = 0,
                        size_t* foundAt = nullptr);
