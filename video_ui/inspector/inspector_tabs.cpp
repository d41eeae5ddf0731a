// The inspector's tab set: what a selection offers and in which order.
#include "video_ui/inspector/inspector_tabs.h"

// Resolves the raw selection ids into live pointers and kind flags, then derives the ordered tab
// list from them. The pointers come from the timeline's own lookups, and the kind flags stay false
// unless exactly one id is selected and found. `inspectorTabs` reads that result alone, so a tab's
// condition also vouches for the pointer its drawing code dereferences.
InspectorSelection analyseInspectorSelection(Timeline& timeline, const std::vector<int>& selection,
                                             int selectedTransition, int selectedTrackId) {
    InspectorSelection s;
    s.several = selection.size() > 1;
    if (selection.size() == 1) s.clip = timeline.findClip(selection[0]);
    if (const Clip* clip = s.clip) {
        s.visual = !clip->audio && !clip->caption;
        s.media = s.visual && !clip->adjustment && clip->gfx->kind == kGraphicsNone;
        s.sound = clip->audio;
        s.caption = clip->caption;
    }
    if (selectedTransition != 0) s.transition = timeline.findTransition(selectedTransition);
    if (selectedTrackId != 0) s.track = timeline.findTrack(selectedTrackId);
    return s;
}

std::vector<InspectorTabEntry> inspectorTabs(const InspectorSelection& s) {
    std::vector<InspectorTabEntry> tabs;
    const Clip* clip = s.clip;
    if (s.caption) tabs.push_back({kTabCaption, "Caption"});
    if (clip && clip->gfx->kind != kGraphicsNone)
        tabs.push_back({kTabGraphics, clip->gfx->kind == kGraphicsText ? "Text###gfxi" : "Shape###gfxi"});
    if (s.track) tabs.push_back({kTabLayer, "Layer###trk"});
    if (s.visual || s.several) tabs.push_back({kTabEffects, "Effects"});
    // `visual` and `sound` are set only after a clip was found, so `clip` can be dereferenced here
    // and in the mask, speed and info conditions. `several` gives no such promise.
    if (s.visual || s.sound) tabs.push_back({kTabClip, clip->adjustment ? "Layer" : "Clip"});
    if (s.media || s.sound) tabs.push_back({kTabSpeed, "Speed"});
    if (s.visual) {
        tabs.push_back({kTabMask, "Mask"});
        if (!clip->adjustment) tabs.push_back({kTabKeyTrack, s.media ? "Key & Track" : "Corner pin###keytrack"});
    }
    // Pushed without a condition, like Layout and Timeline, so the list is never empty even with
    // nothing selected.
    tabs.push_back({kTabTransitions, "Transitions"});
    if (s.transition) tabs.push_back({kTabTransition, "Transition"});
    if (clip && clip->comp != 0) tabs.push_back({kTabComposition, "Composition###compi"});
    if ((s.media || s.sound) && !clip->path.empty()) tabs.push_back({kTabInfo, "Info"});
    tabs.push_back({kTabLayout, "Layout"});
    tabs.push_back({kTabTimeline, "Timeline"});
    return tabs;
}
