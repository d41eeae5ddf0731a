/*
 * Computes test pictures from formulas, so that what the builder measures can be compared with
 * exact values. The page is drawn by turning each column into a wavelength, that into a curve
 * value and that into a row. Scans, wedges and charts start as linear light and pass through
 * encoded16 when they are stored, so readers must decode them to get the linear numbers back. The
 * writers then put the pixels on disk as PNG or TIFF for the real decoders to load.
 */
#include "tests/film/builder/window/builder_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stb_image_write.h"
#include "tests/grade/tiff_fixture.h"
#include "tests/support/temp_folder.h"

namespace builder_pictures {

namespace {

// The clamp comes first, so negative light never reaches the power function and the result fits
// the 16-bit range.
float encode(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}
float decode(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }

// Measures at the middle of the column: column 100 is taken at 100.5, which is 400.1875 nm and not
// exactly 400.
float columnToNm(int x) { return kX1Value + (x + 0.5f - kX1Pixel) * (kX2Value - kX1Value) / (kX2Pixel - kX1Pixel); }

}  // namespace

// The three curves stay inside their axes from 400 to 700 nm: red between 0.5 and 2.5, blue from
// 0.4 to 2.4, green from 0.05 to about 1.4.
float redCurve(float nm) { return 1.5f + 1.0f * std::sin((nm - 400.0f) / 60.0f); }
float blueCurve(float nm) { return 0.4f + 2.0f * (nm - 400.0f) / 300.0f * (nm - 400.0f) / 300.0f; }
float greenCurve(float nm) { return 0.05f * std::exp((nm - 400.0f) / 90.0f); }

// The low end of the axis has the larger pixel number, so y falls as the value grows: 1.5 on the
// linear axis lands on 600 - 0.5 * 500 = 350. The log form needs a value above zero.
float pageY(float value, bool log) {
    const float t = log ? (std::log10(value) - std::log10(kLogYLow)) / (std::log10(kLogYHigh) - std::log10(kLogYLow))
                        : (value - kYLow) / (kYHigh - kYLow);
    return kY1Pixel + t * (kY2Pixel - kY1Pixel);
}

void drawCurve(Page& page, const std::function<float(int)>& yOfColumn, const uint8_t colour[3], int x0, int x1) {
    // Pixels outside the page are dropped, so curves may run over the edge. Only three bytes are
    // copied, which leaves the alpha at 255.
    auto put = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= page.width || y >= page.height) return;
        uint8_t* p = &page.rgba[(static_cast<size_t>(y) * page.width + x) * 4];
        std::memcpy(p, colour, 3);
    };
    // Starting from the first column's own height keeps that column at the plain thickness of
    // three pixels.
    float previous = yOfColumn(x0);
    for (int x = x0; x <= x1; ++x) {
        const float y = yOfColumn(x);
        // Cover the vertical stretch to the previous column so the line has no gaps.
        const int lo = static_cast<int>(std::floor(std::min(y, previous))) - 1;
        const int hi = static_cast<int>(std::floor(std::max(y, previous))) + 1;
        for (int yy = lo; yy <= hi; ++yy) put(x, yy);
        previous = y;
    }
}

Page datasheetPage() {
    Page page;
    page.width = kPageWidth;
    page.height = kPageHeight;
    page.rgba.assign(static_cast<size_t>(page.width) * page.height * 4, 255);
    const uint8_t black[3] = {0, 0, 0};
    Page& p = page;
    // The axis lines lie ten pixels outside the calibrated area, so black never covers a curve
    // between pixel 100 and 900.
    for (int x = 90; x <= 910; ++x)
        for (int t = 0; t < 2; ++t) std::memcpy(&p.rgba[(static_cast<size_t>(610 + t) * p.width + x) * 4], black, 3);
    for (int y = 90; y <= 610; ++y)
        for (int t = 0; t < 2; ++t) std::memcpy(&p.rgba[(static_cast<size_t>(y) * p.width + 90 + t) * 4], black, 3);
    for (float tick : {kX1Pixel, kX2Pixel})
        for (int y = 612; y < 622; ++y) std::memcpy(&p.rgba[(static_cast<size_t>(y) * p.width + int(tick)) * 4], black, 3);
    for (float tick : {kY1Pixel, kY2Pixel})
        for (int x = 80; x < 90; ++x) std::memcpy(&p.rgba[(static_cast<size_t>(tick) * p.width + x) * 4], black, 3);
    // The curves are drawn in this order, so blue covers red and green covers both where they
    // cross.
    drawCurve(page, [](int x) { return pageY(redCurve(columnToNm(x)), false); }, kRed, 100, 900);
    drawCurve(page, [](int x) { return pageY(blueCurve(columnToNm(x)), false); }, kBlue, 100, 900);
    drawCurve(page, [](int x) { return pageY(greenCurve(columnToNm(x)), true); }, kGreen, 100, 900);
    return page;
}

bool writePng(const std::filesystem::path& path, const Page& page) {
    return stbi_write_png(path.c_str(), page.width, page.height, 4, page.rgba.data(), page.width * 4) != 0;
}

bool writeTiff16(const std::filesystem::path& path, int width, int height, const std::vector<uint16_t>& rgb, bool lzw) {
    tiff_fixture::Layout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = 16;
    // In TIFF, compression 5 is LZW and 1 is none. Predictor 2 stores differences between
    // neighbouring samples, so the LZW variant also exercises undoing them.
    layout.compression = lzw ? 5 : 1;
    layout.predictor = lzw ? 2 : 1;
    layout.rowsPerStrip = lzw ? 16 : 0;
    // A double holds each 16-bit sample exactly, so the detour changes no value.
    const std::vector<double> samples(rgb.begin(), rgb.end());
    test_support::writeFile(path, tiff_fixture::write(layout, samples));
    return std::filesystem::exists(path);
}

bool writeTiffFloat(const std::filesystem::path& path, int width, int height, const std::vector<float>& rgb) {
    tiff_fixture::Layout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = 32;
    layout.isFloat = true;
    const std::vector<double> samples(rgb.begin(), rgb.end());
    test_support::writeFile(path, tiff_fixture::write(layout, samples));
    return std::filesystem::exists(path);
}

uint16_t encoded16(float linear) { return static_cast<uint16_t>(std::lround(encode(linear) * 65535.0f)); }

// Blue passes only 0.8 of the other channels' light, which adds about 0.097 to its density and
// shows up swapped channels.
std::vector<uint16_t> bracketScan(float transmission) {
    std::vector<uint16_t> px(static_cast<size_t>(kScanWidth) * kScanHeight * 3);
    for (int y = 0; y < kScanHeight; ++y)
        for (int x = 0; x < kScanWidth; ++x)
            for (int c = 0; c < 3; ++c)
                px[(static_cast<size_t>(y) * kScanWidth + x) * 3 + c] =
                    encoded16(x < kScanWidth / 2 ? transmission * (c == 2 ? 0.8f : 1.0f) : 1.0f);
    return px;
}

std::vector<uint16_t> wedgeScan() {
    std::vector<uint16_t> px(static_cast<size_t>(kWedgeWidth) * kWedgeHeight * 3, encoded16(0.5f));
    for (int y = 0; y < kWedgeHeight; ++y)
        for (int x = 0; x < kWedgeWidth; ++x) {
            // A negative value marks pixels that belong to neither a step nor the clear strip;
            // they keep the half-light surround.
            float v = -1;
            // The integer division turns x into a step number: x 10 to 29 is step 0, x 410 to 429
            // is step 20 with density 3.0.
            if (y >= 5 && y < 65 && x >= 10 && x < 10 + 21 * 20) v = std::pow(10.0f, -0.15f * ((x - 10) / 20));
            if (y >= 70 && y < 90) v = 1.0f;
            if (v < 0) continue;
            for (int c = 0; c < 3; ++c) px[(static_cast<size_t>(y) * kWedgeWidth + x) * 3 + c] = encoded16(v);
        }
    return px;
}

std::array<float, 3> chartTransform(const float rgb[3]) {
    // A warm, slightly desaturating look with a gentle contrast curve.
    const float lin[3] = {decode(rgb[0]), decode(rgb[1]), decode(rgb[2])};
    // The first two rows sum to 1 and the blue row to 0.9, so a neutral grey loses blue and turns
    // warm.
    const float mixed[3] = {0.85f * lin[0] + 0.12f * lin[1] + 0.03f * lin[2],
                            0.06f * lin[0] + 0.86f * lin[1] + 0.08f * lin[2],
                            0.02f * lin[0] + 0.10f * lin[1] + 0.78f * lin[2]};
    std::array<float, 3> out{};
    for (int c = 0; c < 3; ++c) out[c] = std::clamp(encode(std::pow(mixed[c], 1.08f)), 0.0f, 1.0f);
    return out;
}

// Decoded again because chartPicture encodes what it is given; passing encoded values on would
// apply the curve twice.
std::vector<std::array<float, 3>> transformedChartLinear(const float reference[][3], int count) {
    std::vector<std::array<float, 3>> linear;
    for (int i = 0; i < count; ++i) {
        const auto out = chartTransform(reference[i]);
        linear.push_back({decode(out[0]), decode(out[1]), decode(out[2])});
    }
    return linear;
}

std::vector<uint16_t> chartPicture(const std::vector<std::array<float, 3>>& linear, int rows, int cols) {
    std::vector<uint16_t> px(static_cast<size_t>(kChartWidth) * kChartHeight * 3, encoded16(0.18f));
    const float x0 = 0.1f * kChartWidth, y0 = 0.1f * kChartHeight;
    // For 4 x 6 patches this gives cells of 80 x 80 pixels, starting at (60, 40).
    const float cw = 0.8f * kChartWidth / cols, ch = 0.8f * kChartHeight / rows;
    for (int y = 0; y < kChartHeight; ++y)
        for (int x = 0; x < kChartWidth; ++x) {
            // The floor keeps pixels just left of or above the chart at -1. A plain cast would
            // round them to 0 and widen the first patch.
            const int col = static_cast<int>(std::floor((x + 0.5f - x0) / cw));
            const int row = static_cast<int>(std::floor((y + 0.5f - y0) / ch));
            if (col < 0 || row < 0 || col >= cols || row >= rows) continue;
            const auto& c = linear[static_cast<size_t>(row * cols + col)];
            for (int k = 0; k < 3; ++k) px[(static_cast<size_t>(y) * kChartWidth + x) * 3 + k] = encoded16(c[k]);
        }
    return px;
}

}  // namespace builder_pictures
