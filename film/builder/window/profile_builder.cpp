// The builder's shared frame: the window and its tabs, the dialogs, the
// pictures with their textures, the canvas, the help marker, the curve plot
// and the box sampler.
#include "film/builder/window/profile_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glad/gl.h>

#include "film/builder/srgb_transfer.h"
#include "film/film_library.h"
#include "grade/image_decode.h"
#include "grade/image_paths.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "pipeline/gl_texture.h"
#include "platform/file_dialog.h"
#include "platform/parallel_for.h"

ProfileBuilder::ProfileBuilder() = default;

// releaseImage zeroes each texture name, so after an earlier releaseAllImages this pass finds
// nothing left to delete.
ProfileBuilder::~ProfileBuilder() { releaseAllImages(); }

// Visits every place that holds a BuilderImage. The struct has no destructor that frees its
// texture, so a new picture member has to be added here too. The scan and chart entries themselves
// stay in their lists, with their pictures reset to empty.
void ProfileBuilder::releaseAllImages() {
    releaseImage(graph);
    releaseImage(wedge.image);
    for (ScanEntry& scan : scans) releaseImage(scan.image);
    for (ChartPair& chart : chartPairs) {
        releaseImage(chart.film);
        releaseImage(chart.reference);
    }
}

void ProfileBuilder::draw(bool* open) {
    if (!open || !*open) return;
    ImGui::SetNextWindowSize(ImVec2(1180, 760), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(820, 520), ImVec2(FLT_MAX, FLT_MAX));
    auto grey = [](int level) { return ImVec4(level / 255.0f, level / 255.0f, level / 255.0f, 1.0f); };
    // The styles go on before Begin because the window background and padding are read there. They
    // stay in force for the tab bodies as well.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, grey(24));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, grey(20));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, grey(44));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, grey(58));
    ImGui::PushStyleColor(ImGuiCol_Border, grey(60));
    ImGui::PushStyleColor(ImGuiCol_Button, grey(48));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey(70));
    ImGui::PushStyleColor(ImGuiCol_Tab, grey(36));
    ImGui::PushStyleColor(ImGuiCol_TabActive, grey(64));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 5));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(6, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 8));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2.0f);
    // ImGui builds the window's identity from the part after "###" alone, so the visible title can
    // change without making a new window.
    if (ImGui::Begin("Film Profile Builder###profbuilder", open,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        static const char* const kTabs[3] = {"1  Datasheet graphs", "2  Curves from scans", "3  Colour chart match"};
        if (ImGui::BeginTabBar("##pbtabs")) {
            if (requestedTab >= 0 && requestedTab < 3) {
                // Selected in this very frame: the tab bar would otherwise
                // show the requested tab's body one frame later.
                ImGuiTabBar* bar = ImGui::GetCurrentTabBar();
                // The id depends on the ID stack, so it has to be taken between BeginTabBar and
                // EndTabBar to equal the one BeginTabItem computes from the same label.
                const ImGuiID id = ImGui::GetID(kTabs[requestedTab]);
                bar->SelectedTabId = bar->VisibleTabId = bar->NextSelectedTabId = id;
            }
            for (int i = 0; i < 3; ++i) {
                const ImGuiTabItemFlags flags = requestedTab == i ? ImGuiTabItemFlags_SetSelected : 0;
                if (ImGui::BeginTabItem(kTabs[i], nullptr, flags)) {
                    if (i == 0) tabDatasheet();
                    else if (i == 1) tabScans();
                    else tabChart();
                    ImGui::EndTabItem();
                }
            }
            ImGui::EndTabBar();
        }
        // A request is spent once the window's contents have been drawn, after which the user's
        // clicks decide the tab again. While Begin returns false the request stays pending.
        requestedTab = -1;
    }
    // Called whatever Begin returned, as ImGui requires.
    ImGui::End();
    // These counts must equal the pushes above, five variables and nine colours; adding one push
    // without raising its count would leak the style into the rest of the interface.
    ImGui::PopStyleVar(5);
    ImGui::PopStyleColor(9);
}

// With a dialogRunner set, the hook decides when and where the task runs, possibly after this call
// has returned. Without one the task runs at once, and the caller waits for the dialog.
void ProfileBuilder::runDialog(std::function<void()> task) {
    if (dialogRunner) dialogRunner(std::move(task));
    else task();
}

void ProfileBuilder::openFile(const std::string& filterName, const std::string& extensions,
                              std::function<void(const std::string&)> done) {
    // Everything is captured by value because the task may outlive the caller's strings. On a
    // cancelled or failed dialog `done` is not called, so callers see no sign of it.
    runDialog([filterName, extensions, done = std::move(done)] {
        const file_dialog::Result r = file_dialog::openFile({{filterName, extensions}});
        if (r.chosen()) done(r.paths.front());
    });
}

void ProfileBuilder::openFiles(const std::string& filterName, const std::string& extensions,
                               std::function<void(const std::vector<std::string>&)> done) {
    runDialog([filterName, extensions, done = std::move(done)] {
        const file_dialog::Result r = file_dialog::openFiles({{filterName, extensions}});
        if (r.chosen()) done(r.paths);
    });
}

void ProfileBuilder::saveFile(const std::string& filterName, const std::string& extensions,
                              const std::string& defaultName, std::function<void(const std::string&)> done) {
    // The default name is copied into the task too, so it is the one that was current when the
    // user asked to save.
    runDialog([filterName, extensions, defaultName, done = std::move(done)] {
        const file_dialog::Result r = file_dialog::saveFile({{filterName, extensions}}, std::string(), defaultName);
        if (r.chosen()) done(r.paths.front());
    });
}

namespace {

// 16-bit sample / 64 to a display byte, sRGB-encoding linear samples first.
std::array<uint8_t, 1024> displayTable(bool linear) {
    std::array<uint8_t, 1024> table{};
    for (int i = 0; i < 1024; ++i) {
        float v = static_cast<float>(i) / 1023.0f;
        if (linear) v = srgbEncode(v);
        table[i] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    return table;
}

}  // namespace

void sixteenBitToDisplay(const std::vector<uint16_t>& samples, bool linear, std::vector<uint8_t>& rgba) {
    const std::array<uint8_t, 1024> table = displayTable(linear);
    // Integer division drops an incomplete trailing triple, so the loop below never reads past the
    // samples.
    const size_t pixels = samples.size() / 3;
    rgba.resize(pixels * 4);
    // Blocks of pixels spread over the worker threads: a 24 MP scan is 72
    // million look-ups.
    constexpr size_t kBlock = 1 << 16;
    // Rounded up so that the remainder gets a block of its own: 24,000,000 pixels make 366 full
    // blocks and a short one, 367 in all.
    const int blocks = static_cast<int>((pixels + kBlock - 1) / kBlock);
    parallelFor(
        blocks,
        [&](int first, int end, int) {
            // Each range of blocks writes its own stretch of rgba, which already has its final
            // size, and the table is only read, so the workers need no lock.
            const size_t from = static_cast<size_t>(first) * kBlock;
            // The last block is cut to the pixel count; in the example above it would otherwise
            // run on to 24,051,712.
            const size_t to = std::min(pixels, static_cast<size_t>(end) * kBlock);
            const uint16_t* in = samples.data() + from * 3;
            uint8_t* out = rgba.data() + from * 4;
            for (size_t i = from; i < to; ++i, in += 3, out += 4) {
                // The largest sample, 65535, shifts down to 1023, the last entry, so the index
                // needs no check.
                out[0] = table[in[0] >> 6];
                out[1] = table[in[1] >> 6];
                out[2] = table[in[2] >> 6];
                out[3] = 255;
            }
        },
        4, 0);
}

// Decodes into a local picture first, so a failure leaves the old picture, its texture and its
// view untouched and only sets the status. A success replaces everything, including zoom and pan,
// which return to their defaults. Needs a current GL context for the texture.
bool ProfileBuilder::loadImage(BuilderImage& image, const std::string& path, bool sixteenBit) {
    BuilderImage loaded;
    if (sixteenBit) {
        Image16 decoded = decodeImageFile16(path, true);
        if (!decoded.ok) {
            setStatus("Cannot load " + path + ": " + decoded.error, true);
            return false;
        }
        loaded.width = decoded.width;
        loaded.height = decoded.height;
        loaded.linear = decoded.linear;
        // The full samples are kept beside the 8-bit display copy because sampleImageBox measures
        // from them whenever they exist.
        loaded.samples16 = std::move(decoded.pixels);
        sixteenBitToDisplay(loaded.samples16, loaded.linear, loaded.rgba);
    } else {
        ImageData decoded = decodeImageFile(path, nullptr);
        if (!decoded.ok) {
            setStatus("Cannot load " + path + ": " + decoded.error, true);
            return false;
        }
        loaded.width = decoded.width;
        loaded.height = decoded.height;
        loaded.rgba = std::move(decoded.pixels);
    }
    // The old texture has to go before the assignment, which would overwrite the only copy of its
    // name.
    releaseImage(image);
    image = std::move(loaded);
    image.path = path;
    // Magnified pixels stay sharp squares on the zoomed canvas.
    uploadTexture(image.texture, GL_RGBA8, GL_RGBA, image.width, image.height, image.rgba.data(),
                  {.magFilter = GL_NEAREST});
    std::string text = "Loaded " + fileStem(path) + "  " + std::to_string(image.width) + "x" +
                       std::to_string(image.height);
    if (!image.samples16.empty())
        text += image.linear ? "  (16-bit linear)" : "  (16-bit - tick 'Scan is linear' if this is a raw/linear scan)";
    setStatus(text, false);
    return true;
}

// Resets the whole picture, not just the texture: path, pixels, zoom and pan go too. Calling it on
// an empty picture makes no GL call.
void ProfileBuilder::releaseImage(BuilderImage& image) {
    if (image.texture) {
        const GLuint name = image.texture;
        glDeleteTextures(1, &name);
    }
    image = BuilderImage();
}

void ProfileBuilder::setStatus(const std::string& text, bool error) {
    status = text;
    statusIsError = error;
}

void ProfileBuilder::drawStatus() {
    if (status.empty()) return;
    const ImVec4 colour = statusIsError ? ImVec4(240 / 255.0f, 150 / 255.0f, 60 / 255.0f, 1)
                                        : ImVec4(120 / 255.0f, 200 / 255.0f, 120 / 255.0f, 1);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // Passed through "%s" because the text may hold a file path, whose percent signs would
    // otherwise be read as format codes.
    ImGui::TextWrapped("%s", status.c_str());
    ImGui::PopStyleColor();
}

// Draws one picture and handles its zoom and pan, then reports the mapping so that a tab can place
// its own marks and read the mouse in picture pixels. Without a picture it returns early with
// scale 0, so callers must check the picture before dividing by the scale.
CanvasView ProfileBuilder::drawImageCanvas(BuilderImage& image, const float size[2], const char* id) {
    CanvasView view;
    // The floor of 50 pixels keeps the button from having zero size, which ImGui rejects, and the
    // fit scale above zero when the panel is squeezed.
    const ImVec2 canvasSize(std::max(size[0], 50.0f), std::max(size[1], 50.0f));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton(id, canvasSize,
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    view.hovered = ImGui::IsItemHovered();
    view.origin[0] = origin.x;
    view.origin[1] = origin.y;
    view.size[0] = canvasSize.x;
    view.size[1] = canvasSize.y;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 end(origin.x + canvasSize.x, origin.y + canvasSize.y);
    dl->AddRectFilled(origin, end, IM_COL32(16, 16, 16, 255));
    if (!image.loaded() || image.width <= 0 || image.height <= 0) {
        dl->AddText(ImVec2(origin.x + 12, origin.y + 12), IM_COL32(120, 120, 120, 255), "No image loaded");
        return view;
    }
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    // The scale at which the whole picture just fits: 6000x4000 in a 900x700 canvas gives
    // min(0.15, 0.175) = 0.15. The zoom multiplies this, so zoom 1 means fitted at any canvas
    // size.
    const float fitScale = std::min(canvasSize.x / w, canvasSize.y / h);
    const ImGuiIO& io = ImGui::GetIO();
    if (view.hovered && io.MouseWheel != 0) {
        const float newZoom = std::clamp(image.zoom * std::pow(1.2f, io.MouseWheel), 0.5f, 60.0f);
        const float s0 = fitScale * image.zoom, s1 = fitScale * newZoom;
        const float m[2] = {io.MousePos.x - origin.x, io.MousePos.y - origin.y};
        const float c0[2] = {(canvasSize.x - w * s0) / 2, (canvasSize.y - h * s0) / 2};
        const float c1[2] = {(canvasSize.x - w * s1) / 2, (canvasSize.y - h * s1) / 2};
        // Picks the pan that keeps the picture point under the mouse in place. With the 900-wide
        // example, mouse at 300 and pan 0, that point is 2000; one notch takes the scale to 0.18
        // and the centring offset to -90, so the pan becomes 300 + 90 - 300 * 1.2 = 30, and (300 +
        // 60) / 0.18 is 2000 again.
        image.panX = m[0] - c1[0] - (m[0] - (c0[0] + image.panX)) * s1 / s0;
        image.panY = m[1] - c1[1] - (m[1] - (c0[1] + image.panY)) * s1 / s0;
        image.zoom = newZoom;
    }
    // The item stays active while the button that pressed it is held, so a pan goes on when the
    // mouse leaves the canvas. The left button is left to the tabs' own tools.
    if (ImGui::IsItemActive() &&
        (ImGui::IsMouseDragging(ImGuiMouseButton_Right, 0) || ImGui::IsMouseDragging(ImGuiMouseButton_Middle, 0))) {
        image.panX += io.MouseDelta.x;
        image.panY += io.MouseDelta.y;
    }
    // Worked out after the zoom and pan, so the picture, the reported mouse and the marks a tab
    // adds all agree within this frame.
    view.scale = fitScale * image.zoom;
    view.offset[0] = (canvasSize.x - w * view.scale) / 2 + image.panX;
    view.offset[1] = (canvasSize.y - h * view.scale) / 2 + image.panY;
    view.mouse[0] = (io.MousePos.x - origin.x - view.offset[0]) / view.scale;
    view.mouse[1] = (io.MousePos.y - origin.y - view.offset[1]) / view.scale;
    const ImVec2 p0(origin.x + view.offset[0], origin.y + view.offset[1]);
    const ImVec2 p1(p0.x + w * view.scale, p0.y + h * view.scale);
    dl->PushClipRect(origin, end, true);
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(image.texture)), p0, p1);
    dl->PopClipRect();
    return view;
}

// SameLine puts the marker beside the item drawn last, so call this straight after the control it
// explains.
void ProfileBuilder::helpMarker(const char* text) {
    ImGui::SameLine();
    ImGui::TextDisabled("(?)");
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(420.0f);
        ImGui::TextUnformatted(text);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

// Reads the x range from the first and last points only, so the curves have to be tidied; y is
// searched in full because a curve may peak anywhere.
PlotRange curvePlotRange(const Trace* const* curves, int count, bool spectral) {
    PlotRange r;
    r.xmin = r.ymin = 1e30f;
    r.xmax = r.ymax = -1e30f;
    bool any = false;
    for (int c = 0; c < count; ++c) {
        const Trace* t = curves[c];
        // drawCurvePlot skips curves by the same test. The two must stay alike, or a curve could
        // be drawn that the range never took in.
        if (!t || t->xs.size() < 2 || t->ys.size() < t->xs.size()) continue;
        any = true;
        r.xmin = std::min(r.xmin, t->xs.front());
        r.xmax = std::max(r.xmax, t->xs.back());
        for (size_t i = 0; i < t->xs.size(); ++i) {
            r.ymin = std::min(r.ymin, t->ys[i]);
            r.ymax = std::max(r.ymax, t->ys[i]);
        }
    }
    if (!any) return PlotRange();
    if (spectral) {
        r.xmin = std::min(r.xmin, 380.0f);
        r.xmax = std::max(r.xmax, 780.0f);
    }
    // Strict comparisons, because the plot divides by both ranges: a perfectly flat curve has no
    // height and is not drawable.
    r.drawable = r.xmin < r.xmax && r.ymin < r.ymax;
    return r;
}

void ProfileBuilder::drawCurvePlot(const char* title, const Trace* const* curves, const uint32_t* colours, int count,
                                   const float size[2], bool spectral) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 plotSize(size[0], size[1]);
    // Reserves the layout space, since draw-list calls do not move the cursor. The frame and title
    // appear even when there is no curve to draw.
    ImGui::Dummy(plotSize);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 end(origin.x + plotSize.x, origin.y + plotSize.y);
    dl->AddRectFilled(origin, end, IM_COL32(20, 20, 20, 255));
    dl->AddRect(origin, end, IM_COL32(50, 50, 50, 255), 0.0f, 0, 1.0f);
    dl->AddText(ImVec2(origin.x + 4, origin.y + 2), IM_COL32(130, 130, 130, 255), title);
    const PlotRange range = curvePlotRange(curves, count, spectral);
    if (!range.drawable) return;
    const float xmin = range.xmin, xmax = range.xmax, ymin = range.ymin, ymax = range.ymax;
    dl->PushClipRect(origin, end, true);
    for (int c = 0; c < count; ++c) {
        const Trace* t = curves[c];
        if (!t || t->xs.size() < 2 || t->ys.size() < t->xs.size()) continue;
        // Leaves 4 pixels at the sides and bottom and 16 at the top for the title, and flips y
        // because screen rows grow downwards. In a 200x100 plot ymax lands at row 16 and ymin at
        // row 96.
        auto at = [&](size_t i) {
            return ImVec2(origin.x + 4 + (t->xs[i] - xmin) / (xmax - xmin) * (plotSize.x - 8),
                          origin.y + 16 + (1 - (t->ys[i] - ymin) / (ymax - ymin)) * (plotSize.y - 20));
        };
        for (size_t i = 1; i < t->xs.size(); ++i) dl->AddLine(at(i - 1), at(i), colours[c], 1.5f);
    }
    dl->PopClipRect();
    // Narrow plots leave out the y range, which shares the top row with the title.
    if (plotSize.x > 160) {
        char rangeText[64];
        std::snprintf(rangeText, sizeof rangeText, "%.3g..%.3g", static_cast<double>(ymin), static_cast<double>(ymax));
        const float w = ImGui::CalcTextSize(rangeText).x;
        dl->AddText(ImVec2(end.x - 4 - w, origin.y + 2), IM_COL32(90, 90, 90, 255), rangeText);
    }
}

// Measures from the 16-bit samples when the picture has them and from the 8-bit display pixels
// otherwise. For 16-bit pictures either the caller's flag or the decoder's report marks the
// samples as linear; for 8-bit ones the flag alone decides.
std::array<float, 3> ProfileBuilder::sampleImageBox(const BuilderImage& image, float x0, float y0, float x1,
                                                    float y1, bool linear) const {
    float out[3] = {0, 0, 0};
    if (image.samples16.empty())
        meanColourRgba8(image.rgba, image.width, image.height, x0, y0, x1, y1, linear, out);
    else
        meanColourRgb16(image.samples16, image.width, image.height, x0, y0, x1, y1, linear || image.linear, out);
    return {out[0], out[1], out[2]};
}

void ProfileBuilder::rescanLibrary() {
    FilmLibrary& library = FilmLibrary::instance();
    reloadFilmLibrary(library, library.folders);
    // Runs after the reload, so whoever listens sees the new contents of the library.
    if (onLibraryChanged) onLibraryChanged();
}
