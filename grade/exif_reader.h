// Camera data from a photo's EXIF block (JPEG APP1 "Exif", or a file that is
// itself a TIFF structure, as most camera RAW files are).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "grade/image_data.h"

// Clears the camera fields of `image` (make, model, lens, the four numbers),
// then fills them from the file's first 4 MiB. True when a make, model or lens
// text or a focal length above 0 was found. The pixels are not touched.
bool readExifStrings(const std::string& path, ImageData& image);

// The same on the file's first bytes already in memory.
bool readExifBytes(const uint8_t* data, size_t size, ImageData& image);
