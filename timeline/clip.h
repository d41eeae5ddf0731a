// Clip: one clip of a track, a plain value holding its source, placement and
// timing, speed ramp, grade with keyed parameters, keyer and tracker, corner
// pin, the 13 animated parameters, graphics content and masks. Copies are
// independent values (only a grade's painted bitmaps are shared until painted).
// The large, rarely edited grade, graphics and caption style are held
// copy-on-write: copying a clip (every undo snapshot copies all of them) shares
// them until one side writes. Read them with -> and *, change them through
// write(). Moves never copy. Keyframe frames count from the clip's start.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "grade/records/grade_state.h"
#include "graphics/graphics_records.h"
#include "graphics/mat2d.h"
#include "timeline/caption_style.h"
#include "timeline/clip_key.h"
#include "timeline/copy_on_write.h"
#include "timeline/fx_stash_json.h"
#include "timeline/keys/key_track.h"
#include "timeline/param_path.h"

// 2^40 frames: an unlimited room or length in timeline computations.
constexpr int64_t kUnlimitedFrames = int64_t(1) << 40;

// A frame rate as a fraction (29.97 is 30000/1001); a denominator of 0 means 25.
struct FrameRate {
    int32_t num = 25;
    int32_t den = 1;
    double value() const { return den == 0 ? 25.0 : static_cast<double>(num) / static_cast<double>(den); }
};

// TrackKind: the kind of a track and of the clips it takes.
enum TrackKind : int32_t { kTrackVideo = 0, kTrackAudio = 1, kTrackCaptions = 2 };
enum FitMode : int32_t { kFitFit = 0, kFitFill = 1, kFitStretch = 2, kFitOriginal = 3 };

// Indexes of Clip::params.
enum ClipParam : int {
    kParamOpacity = 0,
    kParamPosX = 1, // fraction of the frame width from the centre
    kParamPosY = 2, // fraction of the frame height from the centre
    kParamScale = 3,
    kParamRotation = 4, // degrees
    kParamMaskX = 5,
    kParamMaskY = 6,
    kParamMaskW = 7,
    kParamMaskH = 8,
    kParamMaskRotation = 9,
    kParamMaskFeather = 10,
    kParamMaskStrength = 11,
    kParamVolume = 12,
    kClipParamCount = 13,
};

// One point of a speed ramp; its easing shapes the segment that starts here.
struct RampPoint {
    double t = 0.0;   // ramp time in seconds: clip seconds plus rampOffset
    float speed = 1.0f;
    EaseKind ease = kEaseLinear;
};

struct Clip {
    // Identity and kind.
    int32_t id = 0;
    std::string path; // UTF-8 path of the media file
    std::string name;
    bool still = false;
    bool adjustment = false;
    bool audio = false;
    bool caption = false;

    // Caption data.
    std::string text;
    bool ownStyle = false; // use `style` instead of the track's
    CopyOnWrite<CaptionStyle> style;
    int32_t anchor = -1;      // -1 follows the style; 0..8 a box anchor
    std::vector<float> words; // word start times, seconds from the clip start

    // Effect groups of the grade switched off in the effect stack, by group.
    FxStash fxStash;

    // Source description.
    bool hasAudio = false;
    FrameRate srcFps;
    double srcDuration = 0.0; // seconds
    int32_t srcW = 0, srcH = 0; // 0: the timeline size stands in

    // Placement and timing (frames of the timeline; source in seconds).
    int64_t start = 0;
    int64_t length = 0;
    double srcIn = 0.0;
    float speed = 1.0f;
    bool reverse = false;
    bool ramp = false;
    std::vector<RampPoint> rampPts;
    double rampOffset = 0.0;

    // Grade.
    bool graded = false;
    CopyOnWrite<GradeState> grade;
    std::map<ParamPath, KeyTrack> gradeAnim;

    // Keyer, tracker and corner pin.
    ClipKey key;
    ClipTracker tracker;
    bool pinOn = false;
    std::array<KeyTrack, 8> pin{}; // corner offsets in canvas pixels, x then y of TL, TR, BR, BL

    std::array<KeyTrack, kClipParamCount> params = defaultParams();

    // Compositing and sound.
    int32_t fit = kFitFit;
    int32_t blend = 0;
    int32_t maskShape = 0;
    int32_t maskMode = 0; // 0 cut out, 1 limit grade
    bool maskInvert = false;
    int64_t fadeIn = 0, fadeOut = 0; // frames
    bool muted = false;
    uint32_t color = 0xff8a5a2a; // label colour, packed RGBA with red in the lowest byte

    // Graphics, masks and layering.
    CopyOnWrite<Graphics> gfx;
    std::vector<ClipMask> masks;
    bool masksLimitGrade = false;
    int32_t matte = 0;  // 0 none, 1 alpha, 2 alpha inverted, 3 luma, 4 luma inverted
    int32_t comp = 0;   // id of the composition shown; 0 none
    int32_t parent = 0; // id of the parent layer clip; 0 none
    Mat2D parentBind;   // inverse of the parent's world matrix when parented
    std::string classes;

    static std::array<KeyTrack, kClipParamCount> defaultParams();

    // 1 audio, 2 captions, else 0: the kind of track this clip lives on.
    int32_t trackKind() const { return audio ? kTrackAudio : (caption ? kTrackCaptions : kTrackVideo); }
    int64_t end() const { return start + length; }

    // Timing. Clip time is seconds from the clip's first frame.
    float speedAt(double t) const;
    double rampSourceTime(double t) const;
    double sourceSpan(double fps) const;
    double sourceTimeAt(double t, double fps) const;
    int64_t sourceFrameAt(int64_t frame, double fps) const;
    // The current caption word (-1 none) and its progress in twelfths.
    std::pair<int32_t, float> captionWordAt(const CaptionStyle& style, double t, double duration) const;
    // The grade at a clip-local frame with its keyed parameters applied.
    GradeState gradeAt(int64_t frame) const;

    // Every key frame outside `params`, modifiable, in a fixed order.
    void forEachKeyFrame(const std::function<void(int64_t&)>& fn);
    // Appends the frame of every key, `params` first.
    void keyFrames(std::vector<int64_t>& out) const;
};

const char* fitModeName(int32_t fit);
const char* maskShapeName(int32_t shape);
const char* trackKindName(int32_t kind);
const char* transitionTypeName(int32_t type);
const char* blendModeName(int32_t blend);

// A frame rate usable as a divisor: finite and above zero.
inline bool usableFps(double fps) { return std::isfinite(fps) && fps > 0.0; }
// The rate itself when usable, else 25 frames a second.
inline double usableFpsOr25(double fps) { return usableFps(fps) ? fps : 25.0; }
