/*
 * Encodes RGBA8 pixels as PNG, JPEG, BMP, TGA or Radiance HDR, resized first when the options ask
 * for another size. The encoders write to memory, and the finished bytes go to writeFileReplacing
 * in a single call. A size that does not fit the buffer, or a failed encoding, returns before the
 * target file is touched.
 */
#include "grade/image_write.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include <stb_image_write.h>

#include "platform/safe_write.h"

// Declared here because stb_image_write.h does not offer it in its public part. The returned
// buffer comes from malloc.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes, int x, int y, int n,
                                                int* out_len);

namespace {

// stb calls this many times for one picture, so it must append; context is the std::string passed
// beside it.
void appendChunk(void* context, void* data, int size) {
    if (size > 0) static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

// Maps pixel centres, not corners: going from 4 to 2 columns, sx is 2, so x = 0 lands at 0.5 and
// blends columns 0 and 1 equally, while x = 1 lands at 2.5 and blends 2 and 3. With an empty
// source the result keeps the requested size, filled with zeros.
std::vector<uint8_t> resizeRgbaBilinear(const std::vector<uint8_t>& rgba, int srcWidth, int srcHeight,
                                        int dstWidth, int dstHeight) {
    std::vector<uint8_t> out(size_t(std::max(dstWidth, 0)) * size_t(std::max(dstHeight, 0)) * 4);
    if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return out;
    const float sx = float(srcWidth) / float(dstWidth), sy = float(srcHeight) / float(dstHeight);
    for (int y = 0; y < dstHeight; ++y) {
        const float fy = (float(y) + 0.5f) * sy - 0.5f;
        const int r0 = static_cast<int>(fy);
        const float wy = fy - float(r0);
        // Keeps both rows inside the source, so at the last row top and bottom can be the same.
        const int top = std::max(r0, 0), bottom = std::min(r0 + 1, srcHeight - 1);
        for (int x = 0; x < dstWidth; ++x) {
            const float fx = (float(x) + 0.5f) * sx - 0.5f;
            const int c0 = static_cast<int>(fx);
            const float wx = fx - float(c0);
            const int left = std::max(c0, 0), right = std::min(c0 + 1, srcWidth - 1);
            const uint8_t* ul = &rgba[(size_t(top) * srcWidth + left) * 4];
            const uint8_t* ur = &rgba[(size_t(top) * srcWidth + right) * 4];
            const uint8_t* ll = &rgba[(size_t(bottom) * srcWidth + left) * 4];
            const uint8_t* lr = &rgba[(size_t(bottom) * srcWidth + right) * 4];
            uint8_t* d = &out[(size_t(y) * dstWidth + x) * 4];
            for (int c = 0; c < 4; ++c) {
                const float v = ul[c] * (1 - wx) * (1 - wy) + ur[c] * wx * (1 - wy) + ll[c] * (1 - wx) * wy +
                                lr[c] * wx * wy;
                d[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
            }
        }
    }
    return out;
}

bool writeImageFile(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                    const ImageWriteOptions& options, std::string* reason) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    // Points at the input or at the resized copy, which must therefore live until the encoding is
    // done.
    const std::vector<uint8_t>* pixels = &rgba;
    std::vector<uint8_t> resized;
    // Both sizes must be positive to count; otherwise the picture keeps its own size.
    if (options.width > 0 && options.height > 0 && (options.width != width || options.height != height)) {
        resized = resizeRgbaBilinear(rgba, width, height, options.width, options.height);
        pixels = &resized;
        width = options.width;
        height = options.height;
    }
    const unsigned char* data = pixels->data();

    // Every format is encoded in memory first, so the file is touched only
    // once the encoding succeeded, and then replaced in one checked step.
    if (options.format < 1 || options.format > 4) {
        int length = 0;
        unsigned char* png = stbi_write_png_to_mem(data, width * 4, width, height, 4, &length);
        if (!png) return false;
        const bool ok = writeFileReplacing(path, std::string_view(reinterpret_cast<const char*>(png), size_t(length)),
                                           reason) == WriteResult::kWritten;
        std::free(png);
        return ok;
    }
    std::string file;
    int encoded = 0;
    switch (options.format) {
    case 1: encoded = stbi_write_jpg_to_func(appendChunk, &file, width, height, 4, data, options.quality); break;
    case 2: encoded = stbi_write_bmp_to_func(appendChunk, &file, width, height, 4, data); break;
    case 3: encoded = stbi_write_tga_to_func(appendChunk, &file, width, height, 4, data); break;
    default: {
        // Radiance HDR: the display values as they are, 0..1, no transfer curve.
        std::vector<float> rgb(size_t(width) * size_t(height) * 3);
        // Alpha is left out; a byte of 128 becomes about 0.502.
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
            for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = data[i * 4 + c] / 255.0f;
        encoded = stbi_write_hdr_to_func(appendChunk, &file, width, height, 3, rgb.data());
        break;
    }
    }
    // stb returns 0 on failure, and the && then keeps an incomplete encoding from replacing an
    // existing file.
    return encoded != 0 && writeFileReplacing(path, file, reason) == WriteResult::kWritten;
}
