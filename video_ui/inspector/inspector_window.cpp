// The inspector beside the track area: the tabs of what is selected, a
// requested tab brought to the front once, and the small graphics-layer and
// Composition tabs.
#include <imgui.h>

#include "timeline/keys/timecode.h"
#include "video_ui/inspector/inspector_tabs.h"
#include "video_ui/video_mode.h"

namespace {

// Draws the inspector's tab bar and hands the open tab to its drawing method, with two small tabs
// implemented here. Each frame the selection is analysed afresh, the tab list is built from it,
// and the number of each tab picks the method to call. A tab request travels through
// `inspectorState`: it is read before the tabs draw and cleared after them, unless a tab replaced
// it meanwhile. The two tabs here mostly set flags and requests for other windows instead of doing
// the work themselves.
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr ImVec4 kNameColour{0.4f, 0.8f, 1.0f, 1.0f};

bool fullWidthButton(const char* label) { return ImGui::Button(label, ImVec2(-1, 0)); }

}  // namespace

void VideoMode::drawInspector() {
    inspectorState.keyTrackTabShown = false;
    const InspectorSelection s = analyseInspectorSelection(timeline, selection, selectedTransition, selectedTrackId);
    // Copied before the tabs run, because a tab body may write a new request. With -1 read here
    // and 8 written by the layer tab, the comparison at the end differs and 8 survives; the next
    // frame reads 8, selects that tab and resets it to -1.
    const int request = inspectorState.inspectorTabRequest;

    if (ImGui::BeginTabBar("##insp")) {
        for (const InspectorTabEntry& tab : inspectorTabs(s)) {
            const ImGuiTabItemFlags flags = tab.number == request ? ImGuiTabItemFlags_SetSelected : 0;
            // True only for the tab whose contents are showing, so one body normally runs per
            // frame. `EndTabItem` must be called only after a true result, which the `continue`
            // ensures.
            if (!ImGui::BeginTabItem(tab.label, nullptr, flags)) continue;
            Clip* clip = s.clip;
            switch (tab.number) {
            case kTabCaption: inspectorCaption(*clip); break;
            case kTabGraphics: inspectorGraphics(*clip); break;
            case kTabLayer: inspectorLayer(*s.track); break;
            // Gets the pointer, not a reference: this tab is also offered for several selected
            // ids, where `clip` is null.
            case kTabEffects: inspectorEffects(clip); break;
            case kTabClip: inspectorClip(*clip); break;
            case kTabSpeed: inspectorSpeed(*clip); break;
            case kTabMask: inspectorMask(*clip); break;
            case kTabComposition: inspectorComposition(*clip); break;
            case kTabInfo: inspectorMediaInfo(*clip); break;
            case kTabTimeline: inspectorTimeline(); break;
            case kTabLayout: drawGuidesPanel(); break;
            case kTabKeyTrack: drawKeyTrackTab(*clip); break;
            case kTabTransitions: transitionLibrary(); break;
            case kTabTransition: inspectorTransition(*s.transition); break;
            default: break;
            }
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    // Honoured once; a request one of the tabs made during this frame waits
    // for the next.
    if (inspectorState.inspectorTabRequest == request) inspectorState.inspectorTabRequest = -1;
}

void VideoMode::inspectorGraphics(Clip& clip) {
    const bool text = clip.gfx->kind == kGraphicsText;
    ImGui::TextColored(kNameColour, "%s", clip.name.c_str());
    ImGui::TextWrapped("%s", text ? "Text layer: Tyvelle text in a text box, with animators and highlights."
                                  : "Shape layer: shapes with fill, stroke and modifiers.");
    if (fullWidthButton("Open the motion graphics editor (G)")) {
        showGfxEditor = true;
        motionWindow.gfxTabRequest = text ? 0 : 4;
    }
    if (fullWidthButton("Animation presets")) {
        showGfxEditor = true;
        motionWindow.gfxTabRequest = 7;
    }
    ImGui::TextColored(kGrey, "In the viewer: drag to move, the round handle rotates,\nthe square ones resize the box / scale.");
}

void VideoMode::inspectorComposition(Clip& clip) {
    const int c = clip.comp;
    if (const Timeline* comp = findComposition(c)) {
        ImGui::TextColored(kNameColour, "%s", comp->name.c_str());
        // The rate as stored: a denominator of 0 shows 0, not a stand-in.
        const FrameRate rate = comp->frameRate;
        // The text keeps three significant digits: 30000/1001 is 29.97 and shows as 30, while the
        // timecode gets the unrounded rate.
        const double fps = rate.den == 0 ? 0.0 : static_cast<double>(rate.num) / rate.den;
        ImGui::TextColored(kGrey, "%d x %d, %.3g fps, %s", comp->width, comp->height, fps,
                           formatTimecode(comp->duration(), fps).c_str());
    } else {
        ImGui::TextColored(kNameColour, "(missing composition)");
    }
    // Only stores the id; the composition isn't opened while this tab is still drawing.
    if (fullWidthButton("Open (edit inside)")) openCompRequest = c;
    ImGui::TextColored(kGrey, "Double-click the clip to open it too.");
}
