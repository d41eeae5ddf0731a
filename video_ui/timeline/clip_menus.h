// The context menu of the track area's lanes: which entries a right-clicked
// clip offers and which of them can be chosen, as plain data that the menu
// draws and the tests read.
#pragma once

#include <cstdint>
#include <vector>

#include "timeline/clip.h"

enum ClipMenuAction : int32_t {
    kClipMenuSeparator,
    kClipMenuCopy,
    kClipMenuCut,
    kClipMenuPasteAtPlayhead,
    kClipMenuDuplicate,
    kClipMenuCutAtPlayhead,
    kClipMenuEditCaption,
    kClipMenuCaptionStyle,
    kClipMenuGradeClip,
    kClipMenuTransitionAtStart,  // submenu of the transition kinds
    kClipMenuTransitionAtEnd,    // submenu of the transition kinds
    kClipMenuDetachAudio,
    kClipMenuCopyEffects,
    kClipMenuPasteEffects,
    kClipMenuFadeIn,
    kClipMenuFadeOut,
    kClipMenuSpeed,  // submenu of the speeds
    kClipMenuOpenComposition,
    kClipMenuPrecompose,
    kClipMenuDelete,
    kClipMenuRippleDelete,
};

struct ClipMenuEntry {
    ClipMenuAction action = kClipMenuSeparator;
    const char* label = "";
    const char* shortcut = nullptr;
    bool enabled = true;
};

// What besides the clip decides which entries can be chosen.
struct ClipMenuContext {
    int64_t playhead = 0;        // "Cut at playhead" needs it strictly inside the clip
    bool effectsCopied = false;  // "Paste effects"
    bool clipsCopied = false;    // "Paste at playhead"
    bool anySelected = false;    // "Precompose"
};

// The entries of the menu for a clip, in their order: by its kind (sound,
// caption, or a picture clip), enabled by the context.
std::vector<ClipMenuEntry> clipMenuEntries(const Clip& clip, const ClipMenuContext& context);

// The speeds of the Speed submenu, and whether one is ticked for a clip.
constexpr float kMenuSpeeds[8] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 4.0f, 8.0f};
bool menuSpeedTicked(const Clip& clip, float speed);
