// 8-bit 4:2:0 planes to RGBA, sixteen pixels at a time with SSE2 where the
// processor has it. Both paths do the same float operations in the same order
// and round to nearest even, so they give the same bytes.
#include "media/yuv_to_rgba.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Derives the factors from the luma weights kr and kb, with kg as the remainder so the three add
// up to 1. The work is done in double and narrowed to float at the end.
YuvToRgbaCoefficients yuvToRgbaCoefficients(bool bt709, bool fullRange) {
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1.0 - kr - kb;
    // Limited range spans 16..235 for luma and 16..240 for chroma.
    const double yScale = fullRange ? 1.0 : 255.0 / 219.0, cScale = fullRange ? 1.0 : 255.0 / 224.0;
    YuvToRgbaCoefficients k;
    k.yScale = static_cast<float>(yScale);
    k.yOffset = fullRange ? 0.0f : 16.0f;
    // For BT.601 in limited range this is 2 * 0.701 * 255 / 224, about 1.596; in full range it is
    // 1.402.
    k.crv = static_cast<float>(2.0 * (1.0 - kr) * cScale);
    k.cgu = static_cast<float>(2.0 * kb * (1.0 - kb) / kg * cScale);
    k.cgv = static_cast<float>(2.0 * kr * (1.0 - kr) / kg * cScale);
    k.cbu = static_cast<float>(2.0 * (1.0 - kb) * cScale);
    return k;
}

namespace {

// Rounds first and clamps after: 2.5 gives 2, 3.5 gives 4, -7.2 gives 0 and 255.6 gives 255. lrint
// follows the current rounding mode, which is to nearest even by default.
uint32_t toByte(float value) {
    const long v = std::lrint(value);  // nearest, ties to even, as the vector conversion
    return static_cast<uint32_t>(std::clamp(v, 0L, 255L));
}

// Converts pixels first <= x < end of one row, taking whatever the vector loop leaves over, or the
// whole row without SSE2. The pointers are to the row's beginning, not to pixel `first`.
void convertPixels(const uint8_t* y, const uint8_t* u, const uint8_t* v, int first, int end,
                   const YuvToRgbaCoefficients& k, uint8_t* out) {
    for (int x = first; x < end; ++x) {
        const float yf = (static_cast<float>(y[x]) - k.yOffset) * k.yScale;
        // Pixels 0 and 1 both read chroma sample 0, pixels 2 and 3 sample 1. A sample of 128 means
        // no colour and becomes 0.
        const float uf = static_cast<float>(u[x / 2] - 128), vf = static_cast<float>(v[x / 2] - 128);
        // In limited range, luma 235 with both chroma samples at 128 gives 219 * 255 / 219, so all
        // three channels are 255.
        const uint32_t pixel = toByte(yf + k.crv * vf) | toByte(yf - (k.cgu * uf + k.cgv * vf)) << 8 |
                               toByte(yf + k.cbu * uf) << 16 | 0xff000000u;
        std::memcpy(out + static_cast<size_t>(x) * 4, &pixel, 4);  // R G B A in memory order
    }
}

#if defined(__SSE2__)
// Sixteen pixels from x (even): sixteen luma bytes and eight of each chroma.
int convertVector(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, const YuvToRgbaCoefficients& k,
                  uint8_t* out) {
    const __m128 yScale = _mm_set1_ps(k.yScale), yOffset = _mm_set1_ps(k.yOffset);
    const __m128 crv = _mm_set1_ps(k.crv), cgu = _mm_set1_ps(k.cgu), cgv = _mm_set1_ps(k.cgv), cbu = _mm_set1_ps(k.cbu);
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), alpha = _mm_set1_epi8(-1);
    int x = 0;
    // Only full groups of sixteen are taken, so no load or store passes the row's end. A width of
    // 1366 gives 1360 as the result and leaves 6 pixels to convertPixels.
    for (; x + 16 <= width; x += 16) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        // Loads just eight chroma bytes, widens them to 16 bits and takes off 128, giving signed
        // values from -128 to 127.
        const __m128i u16 =
            _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2)), zero), half);
        const __m128i v16 =
            _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2)), zero), half);
        // Chroma samples 0-3 and 4-7 as floats (the shifts sign-extend).
        const __m128 uf[2] = {_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(u16, u16), 16)),
                              _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(u16, u16), 16))};
        const __m128 vf[2] = {_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v16, v16), 16)),
                              _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v16, v16), 16))};
        __m128 rc[2], gc[2], bc[2];
        for (int h = 0; h < 2; ++h) {
            rc[h] = _mm_mul_ps(crv, vf[h]);
            // The two green parts are added before they are subtracted from luma, in the order
            // convertPixels uses; another grouping could round differently.
            gc[h] = _mm_add_ps(_mm_mul_ps(cgu, uf[h]), _mm_mul_ps(cgv, vf[h]));
            bc[h] = _mm_mul_ps(cbu, uf[h]);
        }
        const __m128i lumaLow = _mm_unpacklo_epi8(luma, zero), lumaHigh = _mm_unpackhi_epi8(luma, zero);
        // Interleaving with zero twice widens the sixteen luma bytes to four groups of four 32-bit
        // integers, in pixel order.
        const __m128i quads[4] = {_mm_unpacklo_epi16(lumaLow, zero), _mm_unpackhi_epi16(lumaLow, zero),
                                  _mm_unpacklo_epi16(lumaHigh, zero), _mm_unpackhi_epi16(lumaHigh, zero)};
        __m128i r32[4], g32[4], b32[4];
        for (int q = 0; q < 4; ++q) {
            const __m128 yf = _mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(quads[q]), yOffset), yScale);
            // Pixels 4q .. 4q + 3 take chroma samples 2q and 2q + 1, each twice.
            const auto pairs = [q](__m128 c) { return (q & 1) ? _mm_unpackhi_ps(c, c) : _mm_unpacklo_ps(c, c); };
            // rc[0] holds the chroma for pixels 0 to 7 and rc[1] for 8 to 15, so quad q takes half
            // q / 2. For q = 1 the high pair gives samples 2, 2, 3, 3 to pixels 4 to 7.
            r32[q] = _mm_cvtps_epi32(_mm_add_ps(yf, pairs(rc[q / 2])));
            g32[q] = _mm_cvtps_epi32(_mm_sub_ps(yf, pairs(gc[q / 2])));
            b32[q] = _mm_cvtps_epi32(_mm_add_ps(yf, pairs(bc[q / 2])));
        }
        // Saturating packs clamp to 0..255.
        const __m128i r = _mm_packus_epi16(_mm_packs_epi32(r32[0], r32[1]), _mm_packs_epi32(r32[2], r32[3]));
        const __m128i g = _mm_packus_epi16(_mm_packs_epi32(g32[0], g32[1]), _mm_packs_epi32(g32[2], g32[3]));
        const __m128i b = _mm_packus_epi16(_mm_packs_epi32(b32[0], b32[1]), _mm_packs_epi32(b32[2], b32[3]));
        // Bytes are paired into RG and BA first, then the 16-bit pairs are interleaved into RGBA,
        // four pixels to each of the four stores.
        const __m128i rgLow = _mm_unpacklo_epi8(r, g), rgHigh = _mm_unpackhi_epi8(r, g);
        const __m128i baLow = _mm_unpacklo_epi8(b, alpha), baHigh = _mm_unpackhi_epi8(b, alpha);
        auto* o = reinterpret_cast<__m128i*>(out + static_cast<size_t>(x) * 4);
        _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(rgLow, baLow));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(rgLow, baLow));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(rgHigh, baHigh));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(rgHigh, baHigh));
    }
    return x;
}
#endif

}  // namespace

// Rows do not depend on each other, so threads may convert separate ranges of one picture, and a
// range may begin on an odd row.
void convertYuv420Rows(const uint8_t* planes, int width, int height, const YuvToRgbaCoefficients& k, uint8_t* rgba,
                       int firstRow, int endRow) {
    // For a 4 x 2 picture, luma takes 8 bytes, U begins at byte 8 and V at byte 10. The cast comes
    // before the product so that it is formed in size_t.
    const size_t lumaBytes = static_cast<size_t>(width) * height;
    const size_t chromaWidth = static_cast<size_t>(width) / 2;
    const uint8_t* uPlane = planes + lumaBytes;
    const uint8_t* vPlane = uPlane + lumaBytes / 4;
    for (int row = firstRow; row < endRow; ++row) {
        const uint8_t* y = planes + static_cast<size_t>(row) * width;
        // Rows 0 and 1 share chroma row 0, rows 2 and 3 chroma row 1.
        const uint8_t* u = uPlane + static_cast<size_t>(row / 2) * chromaWidth;
        const uint8_t* v = vPlane + static_cast<size_t>(row / 2) * chromaWidth;
        uint8_t* out = rgba + static_cast<size_t>(row) * width * 4;
        // Stays 0 without SSE2, and convertPixels then does the full row.
        int done = 0;
#if defined(__SSE2__)
        done = convertVector(y, u, v, width, k, out);
#endif
        convertPixels(y, u, v, done, width, k, out);
    }
}

void convertYuv420(const uint8_t* planes, int width, int height, const YuvToRgbaCoefficients& k, uint8_t* rgba,
                   int threads, const std::function<bool()>& meanwhile) {
    // A share has at least 16 rows unless there is only one: height 1080 with 8 threads gives 8
    // shares, height 40 gives 2, and height 20 gives 1. Zero or negative `threads` also gives 1.
    const int ranges = std::clamp(std::min(threads, height / 16), 1, 16);
    // Neighbouring shares meet without gap or overlap, from rowAt(0) = 0 to rowAt(ranges) =
    // height. With 1080 rows in 8 shares, rowAt(1) is 135. The 64-bit product keeps height * r
    // from overflowing.
    const auto rowAt = [&](int r) { return static_cast<int>(static_cast<int64_t>(height) * r / ranges); };
    const int firstHelped = meanwhile ? 0 : 1;  // shares before this one run on the calling thread
    // Counts helper shares not yet finished; it only steers the waiting loop, and the joins are
    // what ensure completion.
    std::atomic<int> running{0};
    std::vector<std::thread> helpers;
    // With the room reserved, emplace_back never has to move the threads already started.
    helpers.reserve(static_cast<size_t>(ranges));
    int unstarted = ranges;  // the first share whose helper could not start; it and the rest run here
    for (int r = firstHelped; r < ranges; ++r) {
        try {
            // Counted before the thread exists, so a quick helper cannot take the count below
            // zero.
            running.fetch_add(1);
            // The helper refers to k and running, and its copy of rowAt refers to height and
            // ranges, so this call must not return before the joins.
            helpers.emplace_back([=, &k, &running] {
                convertYuv420Rows(planes, width, height, k, rgba, rowAt(r), rowAt(r + 1));
                running.fetch_sub(1);
            });
        } catch (const std::system_error&) {
            // Takes back the count for the thread that did not start; otherwise the waiting loop
            // would never see zero.
            running.fetch_sub(1);
            unstarted = r;
            break;
        }
    }
    if (firstHelped == 1) convertYuv420Rows(planes, width, height, k, rgba, 0, rowAt(1));
    // Covers every share from the failed one to the last row. If the first helper fails while
    // `meanwhile` is given, that is the whole picture.
    if (unstarted < ranges) convertYuv420Rows(planes, width, height, k, rgba, rowAt(unstarted), height);
    // A false from meanwhile() ends only the polling; the helpers still finish and are joined.
    while (meanwhile && running.load() > 0 && meanwhile()) {
    }
    for (auto& helper : helpers) helper.join();
}
