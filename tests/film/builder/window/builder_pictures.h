// Pictures the Film Profile Builder tests draw themselves: a datasheet page
// with calibrated axes and curves of known functions, grey-card brackets and
// a step wedge of known transmissions as 16-bit TIFFs, and 24-patch charts
// passed through a known colour transform.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace builder_pictures {

// RGBA8 rows top first.
struct Page {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The datasheet page: 1000 x 700, white, black axes; x pixel 100 is 400 nm
// and pixel 900 is 700 nm; y pixel 600 is kYLow and pixel 100 kYHigh.
inline constexpr int kPageWidth = 1000, kPageHeight = 700;
inline constexpr float kX1Pixel = 100, kX2Pixel = 900, kX1Value = 400, kX2Value = 700;
inline constexpr float kY1Pixel = 600, kY2Pixel = 100;
// Linear y axis 0 to 3; the log-spaced axis runs 0.01 to 10.
inline constexpr float kYLow = 0, kYHigh = 3, kLogYLow = 0.01f, kLogYHigh = 10;
// The curves in data units and their colours.
float redCurve(float nm);    // linear axis
float blueCurve(float nm);   // linear axis
float greenCurve(float nm);  // log axis: drawn with the log mapping
inline constexpr uint8_t kRed[3] = {210, 30, 30}, kBlue[3] = {30, 60, 210}, kGreen[3] = {20, 160, 40};
// The page pixel y of a data value on the linear or the log axis.
float pageY(float value, bool log);
Page datasheetPage();
// A curve of `colour` drawn 3 pixels thick through (x, y(x)) for every column.
void drawCurve(Page& page, const std::function<float(int)>& yOfColumn, const uint8_t colour[3], int x0, int x1);

bool writePng(const std::filesystem::path& path, const Page& page);
// 16-bit RGB TIFF (samples 0..65535, rows top first), optionally LZW.
bool writeTiff16(const std::filesystem::path& path, int width, int height, const std::vector<uint16_t>& rgb,
                 bool lzw = false);
// 32-bit float RGB TIFF (linear values).
bool writeTiffFloat(const std::filesystem::path& path, int width, int height, const std::vector<float>& rgb);

// The sRGB-encoded 16-bit sample of a linear value.
uint16_t encoded16(float linear);

// A bracket scan: 200 x 100, the left half a grey patch of `transmission`
// (linear), the right half clear film (1.0); sRGB-encoded 16-bit.
std::vector<uint16_t> bracketScan(float transmission);
inline constexpr int kScanWidth = 200, kScanHeight = 100;
// A 21-step wedge: steps of 20 x 60 pixels from x 10, transmission
// 10^(-0.15 i) for step i from 0; a clear strip below (y 70..90).
std::vector<uint16_t> wedgeScan();
inline constexpr int kWedgeWidth = 440, kWedgeHeight = 100;

// The known colour transform of the chart tests, on encoded sRGB.
std::array<float, 3> chartTransform(const float rgb[3]);
// The built-in chart's colours through chartTransform, as linear values.
std::vector<std::array<float, 3>> transformedChartLinear(const float reference[][3], int count);
// A rows x cols chart (600 x 400, corners at the 10 % insets, each cell
// filled, a mid-grey surround) of the given linear colours, row by row,
// stored sRGB-encoded.
std::vector<uint16_t> chartPicture(const std::vector<std::array<float, 3>>& linear, int rows, int cols);
inline constexpr int kChartWidth = 600, kChartHeight = 400;

}  // namespace builder_pictures
