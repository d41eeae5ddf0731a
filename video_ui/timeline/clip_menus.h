// The context menu of the track area's lanes: which entries a right-clicked
// clip offers and which of them can be chosen, as plain data that the menu
// draws and the tests read.
#pragma once

#include <cstdint>
#include <vector>

#include "timeline/clip.h"

enum ClipMenuAction : int32_t {
    kClipMenuSeparator,
    kClipMenuCutAtPlayhead,
    kClipMenuEditCaption,
    kClipMenuCaptionStyle,
    kClipMenuGradeClip,
    kClipMenuTransitionAtStart,  // submenu of the transition kinds
    kClipMenuTransitionAtEnd,    // submenu of the transition kinds
    kClipMenuCopyEffects,
    kClipMenuPasteEffects,
    kClipMenuFadeIn,
    kClipMenuFadeOut,
    kClipMenuSpeed,  // submenu of the speeds
    kClipMenuOpenComposition,
    kClipMenuDelete,
    kClipMenuRippleDelete,
};

struct ClipMenuEntry {
    ClipMenuAction action = kClipMenuSeparator;
    const char* label = "";
    const char* shortcut = nullptr;
    bool enabled = true;
};

// The entries of the menu for a clip, in their order: by its kind (sound,
// caption, or a picture clip), with the playhead deciding "Cut at playhead"
// and the effect clipboard "Paste effects".
std::vector<ClipMenuEntry> clipMenuEntries(const Clip& clip, int64_t playhead, bool effectsCopied);

// The speeds of the Speed submenu, and whether one is ticked for a clip.
constexpr float kMenuSpeeds[8] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 4.0f, 8.0f};
bool menuSpeedTicked(const Clip& clip, float speed);
