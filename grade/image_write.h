// Writing a finished 8-bit RGBA picture as PNG, JPEG, BMP, TGA or Radiance
// HDR, optionally resampled to an output size first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImageWriteOptions {
    int format = 0;    // 1 JPEG, 2 BMP, 3 TGA, 4 Radiance HDR; 0 and every other value PNG
    int quality = 92;  // JPEG quality
    int width = 0;     // output size; either one 0 or less keeps the picture's size
    int height = 0;
};

// True when the whole file was written. The picture is encoded in memory and
// the file replaced in one checked step, so a failed write leaves any old file
// intact; `reason` (when given) then receives the system's reason, and stays
// empty when the encoding failed.
bool writeImageFile(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                    const ImageWriteOptions& options, std::string* reason = nullptr);

// Bilinear resampling of RGBA8 (all four channels), no area averaging.
std::vector<uint8_t> resizeRgbaBilinear(const std::vector<uint8_t>& rgba, int srcWidth, int srcHeight,
                                        int dstWidth, int dstHeight);
