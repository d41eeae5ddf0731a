// A camera RAW developed to RGBA in a process of its own, as dcraw_emu
// develops it; the RawCr2DecodeProcess benchmark runs this as a child.
//
// Usage: raw_decode_process <picture>
#include <cstdio>

#include "grade/image_decode.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: raw_decode_process <picture>\n");
        return 2;
    }
    const ImageData image = decodeImageFile(argv[1], nullptr);
    if (!image.ok) {
        std::fprintf(stderr, "%s\n", image.error.c_str());
        return 3;
    }
    return 0;
}
