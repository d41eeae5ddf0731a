// The Film Profile Builder window: one object held by the App, drawn each
// frame while open. Three tabs make film stock profiles: by digitising the
// graphs of a datasheet, by measuring characteristic curves from scans, and
// by fitting a measured look to photographs of a colour chart. The tabs share
// the status line, the file dialogs, the loaded pictures with their textures,
// the zoomable picture canvas, the small curve plot and the box sampler.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "film/builder/chart_fit.h"
#include "film/builder/datasheet_profile.h"
#include "film/builder/scan_curves.h"
#include "film/builder/trace.h"

// One picture loaded into the builder. Loaded while `texture` is non-zero.
struct BuilderImage {
    std::string path;
    std::vector<uint8_t> rgba;        // 8-bit RGBA, rows top first; display and 8-bit sampling
    int width = 0, height = 0;
    unsigned texture = 0;             // RGBA8 texture of `rgba`
    float zoom = 1.0f;                // canvas zoom of this picture
    float panX = 0, panY = 0;         // canvas pan, screen pixels
    std::vector<uint16_t> samples16;  // RGB at full precision of a 16-bit load; empty for 8-bit loads
    bool linear = false;              // the decoder reported linear samples

    bool loaded() const { return texture != 0; }
};

// What the picture canvas reports about one frame. A picture point p is drawn
// at origin + offset + scale * p.
struct CanvasView {
    float origin[2] = {0, 0};
    float size[2] = {0, 0};
    float scale = 0;
    float offset[2] = {0, 0};
    bool hovered = false;
    float mouse[2] = {0, 0};  // picture pixels; may lie outside the picture
};

enum class GraphTool { None = 0, PlaceX1, PlaceX2, PlaceY1, PlaceY2, PickColour, AddPoints, Erase, PlotArea };

// One scan of the curves tab.
struct ScanEntry {
    BuilderImage image;
    float ev = 0;  // exposure offset in stops (brackets)
    bool hasPatch = false;
    bool hasClearArea = false;
    float patchRect[4] = {0, 0, 0, 0};  // drag start x, y, drag end x, y; picture pixels
    float clearRect[4] = {0, 0, 0, 0};
};

// One photographed chart of the chart tab.
struct ChartPair {
    BuilderImage film;
    BuilderImage reference;
    bool builtinReference = true;
    bool negative = false;
    ChartCorners filmCorners;
    ChartCorners referenceCorners;
    bool filmCornersPlaced = false, referenceCornersPlaced = false;
    float base[3] = {1, 1, 1};  // linear mean colour of the unexposed film base
    bool basePicked = false;
    int rows = 4, cols = 6;
};

// The 24-patch chart's reference colours, encoded sRGB (D65), patch 1 at the
// top-left, rows of six.
extern const float colorChecker24[24][3];

// A picture coordinate in data units through two calibration points.
float graphToData(float p, float pixel1, float pixel2, float value1, float value2, bool log);
// The eyedropper's preference: saturated and dark pixels score high.
float curvePixelScore(uint8_t r, uint8_t g, uint8_t b);
// 16-bit RGB samples to the display's RGBA8 through a 1024-entry table (the
// sample / 64 indexes it); linear samples are sRGB-encoded.
void sixteenBitToDisplay(const std::vector<uint16_t>& samples, bool linear, std::vector<uint8_t>& rgba);
// The axes of the small curve plot: x from the smallest first to the largest
// last x, y over every point, x widened to 380..780 nm for spectra. Curves
// absent or of fewer than two points are skipped; `drawable` is false when
// either range is empty.
struct PlotRange {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool drawable = false;
};
PlotRange curvePlotRange(const Trace* const* curves, int count, bool spectral);
// The base name of the three curve files: the path less a final ".csv".
std::string scanCurveBase(const std::string& path);

class ProfileBuilder {
public:
    ProfileBuilder();
    ~ProfileBuilder();
    ProfileBuilder(const ProfileBuilder&) = delete;
    ProfileBuilder& operator=(const ProfileBuilder&) = delete;

    // The whole window; nothing while *open is false. The close button clears it.
    void draw(bool* open);
    // Deletes every texture the builder made; the App calls it while the GL
    // context still exists, so the destructor makes no GL call.
    void releaseAllImages();

    // ---- shared frame ----
    void runDialog(std::function<void()> task);
    void openFile(const std::string& filterName, const std::string& extensions,
                  std::function<void(const std::string&)> done);
    void openFiles(const std::string& filterName, const std::string& extensions,
                   std::function<void(const std::vector<std::string>&)> done);
    void saveFile(const std::string& filterName, const std::string& extensions, const std::string& defaultName,
                  std::function<void(const std::string&)> done);
    bool loadImage(BuilderImage& image, const std::string& path, bool sixteenBit);
    void releaseImage(BuilderImage& image);
    void setStatus(const std::string& text, bool error);
    CanvasView drawImageCanvas(BuilderImage& image, const float size[2], const char* id);
    void helpMarker(const char* text);
    void drawCurvePlot(const char* title, const Trace* const* curves, const uint32_t* colours, int count,
                       const float size[2], bool spectral);
    std::array<float, 3> sampleImageBox(const BuilderImage& image, float x0, float y0, float x1, float y1,
                                        bool linear) const;

    // ---- datasheet tab ----
    void tabDatasheet();
    void autoTrace();
    void sendTraceToSlot(int slot);
    void importSlotCsv(int slot, const std::string& path);
    void pickCurveColour(float x, float y);
    void saveDatasheetProfile();
    void fillGenericSlots();
    bool traceUsable() const;

    // ---- scans tab ----
    void tabScans();
    void addScans(const std::vector<std::string>& paths);
    void removeScan(int index);
    void measureScans();
    void sendCurvesToDatasheet();
    void exportScanCurves(const std::string& path);

    // ---- chart tab ----
    void tabChart();
    void addChart();
    void removeChart(int index);
    bool samplePatches(std::string& error);
    void fitChart();
    void saveChartProfile();
    void exportChartLut(int lutSize, const std::string& path);
    // Sample-box half sizes (film or reference corners) of a rows x cols grid.
    static float patchHalfSize(const ChartCorners& corners, int rows, int cols, float sampleSize);

    // ---- hooks set by the App ----
    std::function<void(std::function<void()>)> dialogRunner;
    std::function<void()> onLibraryChanged;

    // ---- shared state ----
    std::string status;
    bool statusIsError = false;
    int requestedTab = -1;

    // ---- datasheet tab state ----
    DatasheetDraft draft;
    char nameBuf[128] = {}, manufacturerBuf[128] = {}, categoryBuf[128] = {};
    char documentBuf[256] = {};
    char yearBuf[32] = {}, pagesBuf[32] = {};
    char digitizedByBuf[128] = {};
    int typeIndex = 0;
    int exposingLightIndex = 0;
    int viewingLightIndex = 0;
    BuilderImage graph;
    float axisPixel[4] = {0, 0, 0, 0};  // x of X1, X2; y of Y1, Y2
    float axisValue[4] = {0, 0, 0, 0};
    bool axisSet[4] = {false, false, false, false};
    bool logX = false, logY = false;
    GraphTool graphTool = GraphTool::None;
    float curveColour[3] = {1, 0, 0};
    bool curveColourPicked = false;
    float colourTolerance = 0.18f;
    int traceStep = 2;
    float plotArea[4] = {0, 0, 0, 0};
    bool plotAreaSet = false, plotAreaDragging = false;
    std::vector<std::array<float, 2>> trace;  // page pixels
    int traceTargetSlot = 3;

    // ---- scans tab state ----
    int scanMethod = 0;  // 0 exposure brackets, 1 step wedge
    bool scanIsLinear = false;
    int referenceMode = 0;  // 0 each scan's clear area, 1 white = 1.0
    std::vector<ScanEntry> scans;
    int selectedScan = -1;
    int dragTarget = 0;  // 0 grey patch or step line, 1 clear area
    bool dragging = false;
    float dragStart[2] = {0, 0};
    ScanEntry wedge;
    float stepLine[4] = {0, 0, 0, 0};
    bool stepLineSet = false;
    int wedgeSteps = 21;
    float densityPerStep = 0.15f;
    bool firstStepDensest = false;
    float sampleBox = 6;
    std::vector<DensitySample> samples;
    std::array<Trace, 3> scanCurves;

    // ---- chart tab state ----
    std::vector<ChartPair> chartPairs;
    int selectedChart = -1;
    int chartCanvasShows = 0;  // 0 film, 1 reference
    int draggedCorner = -1;
    bool pickingBase = false;
    float patchSampleSize = 0.5f;
    float smoothing = 0.02f;
    int lutSizeIndex = 1;
    ChartFit fit;
    bool fitValid = false;
    std::vector<PatchPair> patchPairs;
    char chartNameBuf[128] = {}, chartManufacturerBuf[128] = {};
    char chartSourceBuf[256] = {};

private:
    void drawStatus();
    void drawGraphCanvas(float height);
    void drawScanCanvas();
    void drawChartCanvas();
    void rescanLibrary();
};
