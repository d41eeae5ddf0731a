// Picture files to pixels. decodeImage is the entry used for grading: camera
// RAW through LibRaw (its embedded preview first), TIFF through our own reader,
// everything else through stb_image; always 8-bit RGBA with the camera data.
// decodeImageFile16 gives 16-bit RGB for the film profile tools. Decoding runs
// on the calling thread and touches neither the interface nor the GPU.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "grade/image_data.h"
#include "grade/load_progress.h"

class LibRaw;

// decodeImageFile, then, when the decoder found no camera data, the camera
// data of the file's EXIF block. `progress` may be null (no stages, no
// preview, no cancel).
ImageData decodeImage(const std::string& path, LoadProgress* progress);
// The decoder proper.
ImageData decodeImageFile(const std::string& path, LoadProgress* progress);
// A picture file already in memory, of any kind but RAW and TIFF: its
// structure and declared size checked first (grade/picture_check.h), 16-bit
// PGM and PPM through our own reader, the rest through stb_image.
ImageData decodePictureBytes(std::span<const uint8_t> bytes, LoadProgress* progress);
// The embedded thumbnail of an opened RAW file as an upright RGBA picture;
// false when there is none that can be shown (or it is under 64 pixels).
bool rawPreviewFromThumbnail(LibRaw& raw, ImageData& out);
// LibRaw's progress handler: maps its stages onto 0.05..0.92 of the load
// (never backwards), sets the stage text, and asks LibRaw to stop (1) when
// the load is cancelled.
int rawProgressCallback(LoadProgress* progress, int stage, int iteration, int expected);
// 16-bit RGB; `linear` asks RAW files for linear light (no brightening).
Image16 decodeImageFile16(const std::string& path, bool linear);
