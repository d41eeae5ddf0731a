// Adding text, paragraph, shape and null layers at the playhead, and the tool
// bar's "+ Graphics" menu that adds them and opens the Motion graphics window.
#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/factories.h"
#include "imgui.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"

namespace {

// Builds a still clip for the requested kind, places it at the playhead and makes it the only
// selection. One kind number drives it all: 0 and 1 are text, 2 to 6 shapes, and this value a null
// layer. The clip goes onto the selected track if that accepts it, otherwise onto a new one. The
// editor window learns what to show through showGfxEditor and gfxTabRequest, which the menu's
// opener entries set as well.
constexpr int kNullKind = 7;

// Opaque colour packed with red in the lowest byte, as clips store it.
constexpr uint32_t packed(uint32_t r, uint32_t g, uint32_t b) { return 0xff000000u | b << 16 | g << 8 | r; }

bool isTextKind(int kind) { return kind < 2; }

int countNullLayers(const Timeline& timeline) {
    int count = 0;
    for (const Track& track : timeline.tracks)
        for (const Clip& clip : track.clips) count += clip.gfx->kind == kGraphicsNull ? 1 : 0;
    return count;
}

}  // namespace

void VideoMode::addGraphicsLayer(int kind) {
    if (!active) setActive(true);
    // Taken before the timeline is touched, as the steps below may add both a track and a clip.
    pushUndo();
    const int32_t W = timeline.width, H = timeline.height;
    Clip clip;
    const char* trackName = "Shapes";
    // An index into the editor's tab table: 4 is Shapes, 0 Text and 5 Transform.
    int tab = 4;
    if (isTextKind(kind)) {
        const bool paragraph = kind == 1;
        clip.gfx = makeTextGraphics(W, H,
                                    paragraph ? "A paragraph text box: the lines wrap inside the box. Drag its edges "
                                                "in the viewer to resize it."
                                              : "Your text",
                                    paragraph);
        clip.name = paragraph ? "Paragraph text" : "Your text";
        clip.color = packed(170, 106, 58);
        trackName = "Text";
        tab = 0;
    } else if (kind == kNullKind) {
        Graphics null;
        null.kind = kGraphicsNull;
        // The null starts at the centre of the frame: 960, 540 for a timeline of 1920 by 1080.
        null.xf.posX.v = static_cast<float>(W) * 0.5f;
        null.xf.posY.v = static_cast<float>(H) * 0.5f;
        clip.gfx = std::move(null);
        // The new clip is not on the timeline yet, hence the + 1: with two nulls present this one
        // is "Null 3".
        clip.name = "Null " + std::to_string(countNullLayers(timeline) + 1);
        clip.color = packed(112, 112, 112);
        trackName = "Null";
        tab = 5;
    } else {
        // Shape kinds start at 2, so Rectangle becomes 0 and Ellipse 1; larger values are capped
        // at kShapePath.
        clip.gfx = makeShapeGraphics(W, H, std::min(kind - 2, static_cast<int>(kShapePath)));
        clip.name = clip.gfx->shapes.empty() ? "Shape" : clip.gfx->shapes[0].name;
        clip.color = packed(106, 138, 42);
    }
    clip.still = true;
    clip.srcW = W;
    clip.srcH = H;
    // Five seconds in whole frames, 150 at 29.97 fps, and at least one.
    clip.length = std::max<int64_t>(1, std::lround(timeline.fps() * 5.0));
    // A null reaches at least to the end of the timeline. With the playhead past the end the
    // difference is negative and the five seconds stand.
    if (kind == kNullKind) clip.length = std::max(clip.length, timeline.duration() - playhead);

    int32_t id = 0;
    const int32_t selected = selectedTrackId != 0 ? timeline.trackIndex(selectedTrackId) : -1;
    if (selected >= 0) {
        const Track& track = timeline.tracks[static_cast<size_t>(selected)];
        // The clip is passed without a move because the fallback below still needs it when this
        // track refuses it. An id of 0 means not placed, whether the track was unsuitable or
        // addClip failed.
        if (track.kind == kTrackVideo && !timeline.hasAdjustmentClip(track)) id = timeline.addClip(selected, clip, playhead);
    }
    if (id == 0) {
        const int32_t index = timeline.addTrack(trackName, kTrackVideo);
        id = timeline.addClip(index, std::move(clip), playhead);
    }
    if (id == 0) {
        // The layer made for it stays; the snapshot of the attempt goes.
        history.dropLast();
        statusText = "Could not add the layer";
        return;
    }
    selection = {id};
    // With no track selected, the next layer gets a new track of its own unless the user picks one
    // first.
    selectedTrackId = 0;
    gradeMaster = false;
    showGfxEditor = kind != kNullKind;
    canvasEdit.selectedShape = 0;
    canvasEdit.selectedMask = -1;
    // For a null the window is not opened, so the request waits until the editor is next drawn
    // with a clip.
    motionWindow.gfxTabRequest = tab;
    statusText = isTextKind(kind)     ? "Text layer added: type in the motion graphics editor, drag it in the viewer"
                 : kind == kNullKind ? "Null layer added: pick it as Parent of other layers (Motion graphics > Layer)"
                                     : "Shape layer added";
}

void VideoMode::drawGraphicsMenu() {
    if (ImGui::Button("+ Graphics")) ImGui::OpenPopup("##gfxmenu");
    itemTooltip("Text and shape layers (motion graphics), masks, animation presets");
    if (!ImGui::BeginPopup("##gfxmenu")) return;
    struct Entry {
        const char* label;
        int kind;
    };
    // Entries without a label are drawn as separators and their kind is not used; the others pass
    // theirs to addGraphicsLayer.
    static constexpr Entry kLayers[] = {{"Text", 0},    {"Paragraph text box", 1}, {nullptr, 0},     {"Rectangle", 2},
                                        {"Ellipse", 3}, {"Polygon", 4},            {"Star", 5},      {"Pen path", 6},
                                        {nullptr, 0},   {"Null object", kNullKind}};
    for (const Entry& e : kLayers) {
        if (!e.label) ImGui::Separator();
        else if (ImGui::MenuItem(e.label)) addGraphicsLayer(e.kind);
    }
    drawCompositionMenuEntries();
    ImGui::Separator();
    struct Opener {
        const char* label;
        const char* shortcut;
        int tab;
    };
    // The tab numbers index the editor's tab table. -1 matches no tab, so the window opens on the
    // tab it last showed.
    static constexpr Opener kOpeners[] = {{"Motion graphics editor...", "G", -1},
                                          {"Masks of the selected clip...", nullptr, 6},
                                          {"Animation presets...", nullptr, 7},
                                          {"Easing presets...", nullptr, 8}};
    for (const Opener& o : kOpeners)
        if (ImGui::MenuItem(o.label, o.shortcut)) {
            showGfxEditor = true;
            motionWindow.gfxTabRequest = o.tab;
        }
    ImGui::EndPopup();
}
