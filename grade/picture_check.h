// What a picture file must show before the decoding library sees it: its
// structure is walked where the library would loop or over-read on damaged
// data, and its declared size is compared with what the file can hold, so a
// tiny file can neither hang the loader nor make it allocate gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest picture side the program draws (the texture limit of the
// pictures it uploads) and the largest single buffer a decode may make.
inline constexpr uint64_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPictureBufferBytes = uint64_t(1) << 31;

// True when the bytes may go to the decoding library; otherwise false with
// "Picture too large" (beyond the limits above) or "Damaged <kind> file" (a
// structure that ends early, a JPEG scan that names a table no segment
// defined before it or refines values no scan wrote, a JPEG picture with a
// component no scan writes, or fewer bytes than the declared pixels need at
// the format's best possible compression). Files of kinds it does not know pass,
// for the library to refuse.
bool checkPictureBytes(const uint8_t* bytes, size_t size, std::string& error);

// The HDR walk alone: header, resolution line and every scanline's runs must
// fill the picture before the data ends.
bool hdrRunsFillThePicture(const uint8_t* bytes, size_t size);
