// Timeline: the document of the video side (one multi-track timeline or one
// composition) with its tracks, transitions, markers, In/Out range, id counter
// and scripts, and the edits, transitions and queries on it. A value: a copy is
// a complete independent document, a move takes the contents over. Objects
// refer to one another by id; pointers into the vectors last until the next
// edit that inserts, removes or reorders clips or tracks. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "timeline/caption_style.h"
#include "timeline/clip.h"

struct Track {
    int32_t id = 0;
    std::string name;
    bool visible = true;
    bool locked = false; // refuses clip moves onto it, ripple moves and cuts
    bool mute = false;
    float opacity = 1.0f;
    int32_t parent = 0; // id of the adjustment track this layer is linked to
    int32_t kind = kTrackVideo;
    float gain = 1.0f;
    CaptionStyle style;     // look of a captions track's captions
    std::vector<Clip> clips; // sorted by start, never overlapping

    // The span is free of every clip but exceptId (touching is free).
    bool fits(int64_t start, int64_t length, int32_t exceptId) const;
    void sortClips();
    // Puts the clip at its sorted place (after clips of the same start) and
    // returns it there; the other clips are not copied.
    Clip& insertSorted(Clip&& clip);
};

enum TransitionKind : int32_t {
    kTransitionDissolve = 0,
    kTransitionDip = 1,
    kTransitionWipe = 2,
    kTransitionIris = 3,
    kTransitionPush = 4,
    kTransitionSlide = 5,
    kTransitionZoom = 6,
    kTransitionKindCount = 7,
};

// A transition from outgoing clip a to incoming clip b, standing while they
// meet at a cut or overlap on two layers.
struct Transition {
    int32_t id = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t type = kTransitionDissolve;
    int64_t duration = 12; // frames on a cut; an overlap takes the overlap's length
    EaseKind ease = kEaseInOut;
    float angle = 0.0f; // degrees: 0 right, 90 down
    float softness = 0.1f;
    std::array<float, 3> color{0.0f, 0.0f, 0.0f};
    float cx = 0.5f, cy = 0.5f;
    bool reverse = false;
};

// A named timeline frame; colour packed RGBA with red in the lowest byte.
struct Marker {
    int64_t f = 0;
    std::string name;
    uint32_t color = 0xff30c0ff; // opaque amber
};

struct Timeline {
    int32_t width = 1920;
    int32_t height = 1080;
    FrameRate frameRate; // read as a number through fps()
    std::vector<Track> tracks; // audio tracks, then video, then captions; index 0 at the bottom
    std::vector<Transition> transitions;
    std::vector<Marker> markers;
    int64_t in = -1;  // first frame of the In/Out range; -1 unset
    int64_t out = -1; // frame after the range; -1 unset
    int32_t nextId = 1; // one counter for tracks, clips and transitions
    std::string name = "Timeline 1";
    int32_t compId = 0; // 0 the main timeline, else the composition's id
    int64_t length = 0; // fixed duration; 0 or less ends at the last clip
    std::array<float, 4> background{0.0f, 0.0f, 0.0f, 0.0f}; // straight alpha
    std::string css, js, py;
    bool cssOn = true, jsOn = true, pyOn = true;

    double fps() const { return frameRate.value(); }

    // Hands out nextId and moves it on. Edits that place objects take their ids
    // here, so the counter stays past every id in use.
    int32_t takeId();
    // Ids already present win over a counter that fell behind them (a damaged
    // or hand-made document): moves nextId past the largest id in use. The
    // JSON reader calls it; so must any code that puts objects carrying ids of
    // their own into the vectors.
    void claimPresentIds();

    // Queries.
    Clip* findClip(int32_t id, int32_t* trackIndex = nullptr);
    const Clip* findClip(int32_t id, int32_t* trackIndex = nullptr) const;
    Track* findTrack(int32_t id);
    const Track* findTrack(int32_t id) const;
    int32_t trackIndex(int32_t trackId) const;
    int32_t trackOfKind(int32_t kind) const;
    std::vector<int64_t> editPoints() const;
    int64_t duration() const;
    bool isEmpty() const;
    const Clip* adjustmentClipAt(const Track& track, int64_t frame) const;
    bool hasAdjustmentClip(const Track& track) const;
    int64_t snapFrame(int64_t frame, int64_t radius, int64_t grid, int64_t playhead, int32_t excludedId,
                      bool* snapped = nullptr) const;

    // Placing clips and arranging tracks. Failures leave a short message in
    // error when one is given.
    int32_t addTrack(const std::string& name, int32_t kind);
    int32_t addClip(int32_t trackIndex, Clip clip, int64_t start, std::string* error = nullptr);
    bool moveClip(int32_t clipId, int32_t trackIndex, int64_t start, std::string* error = nullptr);
    bool rippleMoveClip(int32_t clipId, int32_t trackIndex, int64_t frame, std::string* error = nullptr);
    int64_t snapOutOfClip(int32_t clipId, int32_t trackIndex, int64_t frame) const;
    bool moveTrack(int32_t from, int32_t to);
    void removeClip(int32_t clipId, bool ripple);
    void removeTrack(int32_t index);
    int64_t roomAfter(int32_t trackIndex, int32_t clipId) const;

    // Transitions.
    bool transitionSpan(const Transition& t, int64_t& from, int64_t& to, int32_t* trackA = nullptr,
                        int32_t* trackB = nullptr) const;
    bool canTransition(int32_t a, int32_t b) const;
    int32_t addTransition(int32_t a, int32_t b, int32_t type, int64_t frames);
    void fixTransitions();
    void removeTransition(int32_t id);
    Transition* findTransition(int32_t id);

    // Cutting, trimming and speed, keeping the material in place.
    bool splitClip(int32_t clipId, int64_t frame);
    bool splitClipsAt(int64_t frame, int32_t trackIndex, bool selectedOnly, const std::vector<int32_t>& selection);
    bool trimStart(int32_t clipId, int64_t newStart);
    bool trimEnd(int32_t clipId, int64_t newEnd);
    bool setClipSpeed(int32_t clipId, float speed);
    int64_t maxClipLength(const Clip& clip) const;
};
