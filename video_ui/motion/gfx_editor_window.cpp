// The Motion graphics window: the editor of the one selected picture clip
// with its header (name, layer kind, keyframe navigation), the composition
// opener and the tabs shown for the clip's kind; without such a clip, a hint
// and the buttons that add text and shape layers.
#include <algorithm>
#include <cfloat>
#include <limits>
#include <vector>

#include "imgui.h"
#include "video_ui/video_mode.h"

namespace {

// Draws the window anew each frame from the current selection, looking the clip up by id each
// time. The kGfxTabs table decides through its predicates which tabs a clip gets, and drawGfxTab
// maps the same index to the tab's body, so table, switch and the numbers stored in gfxTabRequest
// must stay in step. Other code opens a tab by setting gfxTabRequest, which stays pending while
// the window is closed, collapsed or without a suitable clip, and is cleared once the tabs have
// been handled.
const char* layerKindLabel(const Clip& clip) {
    // The graphics kind is tested first and so outranks the flags below; those are tried in order,
    // which makes a composition show as such even if another flag is set.
    switch (clip.gfx->kind) {
        case kGraphicsText: return "(text layer)";
        case kGraphicsShape: return "(shape layer)";
        case kGraphicsNull: return "(null layer)";
        default: break;
    }
    if (clip.comp != 0) return "(composition)";
    if (clip.caption) return "(caption)";
    if (clip.adjustment) return "(adjustment layer)";
    return "(clip)";
}

struct GfxTab {
    const char* name;
    bool (*shown)(const Clip&);
};

bool isText(const Clip& c) { return c.gfx->kind == kGraphicsText; }
bool isShape(const Clip& c) { return c.gfx->kind == kGraphicsShape; }
// True for null layers as well as text and shapes, so a null gets the Transform tab although it
// has no tab of its own kind.
bool hasGraphics(const Clip& c) { return c.gfx->kind != kGraphicsNone; }
bool notCaption(const Clip& c) { return !c.caption; }
bool always(const Clip&) { return true; }

// In tab order; the index is what gfxTabRequest names.
constexpr GfxTab kGfxTabs[9] = {
    {"Text", isText},       {"Text box", isText},  {"Animate", isText}, {"Highlights", isText}, {"Shapes", isShape},
    {"Transform", hasGraphics}, {"Masks", notCaption}, {"Presets", always}, {"Easing", always},
};

// ImGui does not report disabled items as hovered by default; the flag keeps the arrows' tooltips
// working when there is no key to jump to.
bool hoveredEvenDisabled() { return ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled); }

}  // namespace

void VideoMode::drawGfxTab(int index, Clip& clip) {
    // The cases follow the order of kGfxTabs. Inserting a tab shifts the indices here and the tab
    // numbers set by the layer and menu code.
    switch (index) {
        case 0: gfxTextTab(clip); break;
        case 1: gfxTextBoxTab(clip); break;
        case 2: gfxAnimateTab(clip); break;
        case 3: gfxHighlightsTab(clip); break;
        case 4: gfxShapesTab(clip); break;
        case 5: gfxTransformTab(clip); break;
        case 6: gfxMasksTab(clip); break;
        case 7: gfxPresetsTab(clip); break;
        case 8: gfxEasingTab(clip); break;
        default: break;
    }
}

void VideoMode::drawGfxEditor() {
    if (!showGfxEditor) return;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowSize(ImVec2(520, std::max(vp->Size.y - 140, 400.0f)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x - 530, vp->Pos.y + 70), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Motion graphics###gfxed", &showGfxEditor)) {
        // ImGui wants End after Begin even when Begin returns false for a collapsed window.
        ImGui::End();
        return;
    }

    Clip* clip = nullptr;
    // Several selected clips count as none, and so do an id that is no longer found and an audio
    // clip; all of them lead to the hint below.
    if (selection.size() == 1)
        if (Clip* c = timeline.findClip(selection[0]); c && !c->audio) clip = c;
    if (!clip) {
        ImGui::TextWrapped(
            "Select one clip on the timeline. Text and shape layers are edited here; masks and animation presets "
            "work on every picture clip.");
        ImGui::Spacing();
        const char* labels[4] = {"+ Text", "+ Paragraph", "+ Rectangle", "+ Ellipse"};
        // The loop index is the kind addGraphicsLayer expects: 0 text, 1 paragraph, 2 rectangle, 3
        // ellipse.
        for (int kind = 0; kind < 4; ++kind) {
            if (kind > 0) ImGui::SameLine();
            if (ImGui::Button(labels[kind], ImVec2(110, 0))) addGraphicsLayer(kind);
        }
        ImGui::End();
        return;
    }

    ImGui::TextColored(ImVec4(0.4f, 0.8f, 1.0f, 1.0f), "%s", clip->name.c_str());
    ImGui::SameLine();
    ImGui::TextDisabled("%s", layerKindLabel(*clip));

    // Keyframe navigation over every key of the clip; a frame counts once a
    // key. One pass finds the neighbours of the playhead without sorting; the
    // list keeps its storage between frames.
    std::vector<int64_t>& frames = motionWindow.gfxKeyFrames;
    frames.clear();
    clip->keyFrames(frames);
    const int64_t d = playhead - clip->start;
    // Clip-relative, like the keys. With keys at 0, 10, 10 and 25 and the playhead at 10, previous
    // becomes 0 and next 25, while the counter shows 4. A missing neighbour ends as -1, which
    // disables its arrow.
    int64_t previous = -1, next = std::numeric_limits<int64_t>::max();
    for (const int64_t frame : frames) {
        if (frame < d) previous = std::max(previous, frame);
        else if (frame > d) next = std::min(next, frame);
    }
    if (next == std::numeric_limits<int64_t>::max()) next = -1;
    const int64_t clipStart = clip->start;
    ImGui::SameLine(ImGui::GetWindowWidth() - 190);
    ImGui::BeginDisabled(previous < 0);
    if (ImGui::ArrowButton("##pk", ImGuiDir_Left)) {
        stopPlayback();
        seek(clipStart + previous, false);
    }
    ImGui::EndDisabled();
    if (hoveredEvenDisabled()) ImGui::SetTooltip("Previous keyframe of this clip");
    ImGui::SameLine(0, 2);
    ImGui::TextDisabled("keys %d", static_cast<int>(frames.size()));
    ImGui::SameLine(0, 2);
    ImGui::BeginDisabled(next < 0);
    if (ImGui::ArrowButton("##nk", ImGuiDir_Right)) {
        stopPlayback();
        seek(clipStart + next, false);
    }
    ImGui::EndDisabled();
    if (hoveredEvenDisabled()) ImGui::SetTooltip("Next keyframe of this clip");

    if (!motionWindow.gfxMessage.empty())
        ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.3f, 1.0f), "%s", motionWindow.gfxMessage.c_str());

    if (clip->comp != 0 && ImGui::Button("Open this composition", ImVec2(-FLT_MIN, 0))) openCompRequest = clip->comp;

    drawParentPicker(*clip);
    // Read before the tab bodies run, so that a body's request for another tab can be told from
    // the one being handled and survives into the next frame.
    const int request = motionWindow.gfxTabRequest;
    if (ImGui::BeginTabBar("##gfxtabs", ImGuiTabBarFlags_FittingPolicyScroll)) {
        for (int i = 0; i < 9; ++i) {
            // A request for a tab this clip does not show selects nothing and is still used up
            // below.
            if (!kGfxTabs[i].shown(*clip)) continue;
            const ImGuiTabItemFlags flags = i == request ? ImGuiTabItemFlags_SetSelected : 0;
            if (!ImGui::BeginTabItem(kGfxTabs[i].name, nullptr, flags)) continue;
            // An id per tab gives each body its own child window, and with it its own scroll
            // position.
            const std::string child = "##t" + std::to_string(i);
            if (ImGui::BeginChild(child.c_str(), ImVec2(0, 0))) drawGfxTab(i, *clip);
            // EndChild is due whatever BeginChild returned, whereas EndTabItem belongs only to a
            // tab item that returned true.
            ImGui::EndChild();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    // Honoured once; a request a tab body made in this frame waits for the next.
    if (motionWindow.gfxTabRequest == request) motionWindow.gfxTabRequest = -1;
    ImGui::End();
}
