/*
 * Runs timelines through their JSON form and back. One timeline with unusual values in many fields
 * shows that nothing it holds is lost on a round trip, while small handwritten documents lead the
 * reader through defaults, clamping, sorting and type errors. Results are often compared as
 * written JSON, which covers many fields at once. A read replaces the target when it succeeds and
 * leaves it untouched when it fails, and the id counter is repaired so that new ids stay unique.
 */
#include <string>

#include <gtest/gtest.h>

#include "graphics/clip_masks.h"
#include "graphics/factories.h"
#include "timeline/timeline_json.h"

namespace {

using nlohmann::json;

// A timeline holding every kind of clip, track, transition, mask, caption,
// keyer and tracker setting, graphics layer and keyframe.
Timeline busyTimeline() {
    // Fields get values unlike their defaults where it matters: in is 5 rather than -1 and jsOn is
    // false rather than true. A default value would look right even if the reader skipped the
    // field.
    Timeline t;
    t.name = "Main";
    t.frameRate = {30000, 1001};
    t.in = 5;
    t.out = 400;
    t.length = 900;
    t.background = {0.1f, 0.2f, 0.3f, 1.0f};
    t.css = ".x { opacity: 0 }";
    t.jsOn = false;
    t.markers = {{12, "Beat", 0xff00ff00u}, {40, "Drop", 0xff30c0ffu}};
    Track captions;
    captions.id = 1;
    captions.kind = kTrackCaptions;
    captions.name = "Subs";
    captions.style.marginX = 9;
    Track video;
    video.id = 2;
    video.name = "V1";
    video.opacity = 0.8f;
    video.locked = true;
    Track audio;
    audio.id = 3;
    audio.kind = kTrackAudio;
    audio.gain = 0.5f;
    audio.mute = true;

    Clip media;
    media.id = 10;
    media.path = "/films/a.mov";
    media.name = "A";
    media.hasAudio = true;
    media.srcFps = {24000, 1001};
    media.srcDuration = 12.5;
    media.srcW = 3840;
    media.srcH = 2160;
    media.start = 0;
    media.length = 100;
    media.srcIn = 1.25;
    media.speed = 1.5f;
    media.ramp = true;
    media.rampPts = {{0.0, 1.0f, 0}, {1.5, 3.0f, 8}};
    media.rampOffset = 0.25;
    media.graded = true;
    media.grade.write().temp = 0.7f;
    media.gradeAnim["leak.amount"].setKey(4, 0.3f, 3);
    media.fxStash[8] = json::parse(R"({"grain": {"amount": 0.2}})");
    media.key.on = true;
    media.key.tolerance = 0.3f;
    media.tracker.mode = 2;
    media.tracker.pts.push_back(TrackSample{3, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, 0.9f});
    media.pinOn = true;
    media.pin[3].setKey(2, 40, 5);
    media.fit = 1;
    media.blend = 3;
    media.maskShape = 2;
    media.maskInvert = true;
    media.params[kParamOpacity].setKey(0, 0, 3);
    media.params[kParamOpacity].setKey(20, 1, 3);
    media.masks = {makeClipMask(3, 100, 100, 50, 50)};
    media.masks[0].rotation.setKey(7, 45, 2);
    media.masksLimitGrade = true;
    media.matte = 3;
    media.classes = "hero big";
    media.parent = 11;
    media.parentBind = Mat2D{0.5f, 0.1f, -0.1f, 0.5f, 20, 30};

    Clip text;
    text.id = 11;
    text.start = 100;
    text.length = 60;
    text.still = true;
    // The escapes are the UTF-8 bytes of one dash outside ASCII, so the title also tests that
    // multi-byte text survives.
    text.gfx = makeTextGraphics(1920, 1080, "Title \xe2\x80\x94 one", true);
    TextAnimator an;
    an.selectors.resize(1);
    an.selectors[0].offset.setKey(0, -20, 0);
    an.opacity.setKey(5, 1, 5);
    Graphics& gfx = text.gfx.write();
    gfx.text.animators = {an};
    gfx.text.highlights.resize(1);
    gfx.text.highlights[0].progress.setKey(1, 0.5f, 1);
    gfx.xf.posY.setKey(9, 200, 3);

    Clip shape;
    shape.id = 12;
    shape.start = 160;
    shape.length = 30;
    shape.gfx = makeShapeGraphics(1920, 1080, 3);
    shape.gfx.write().shapes[0].path.setValueAt(3, makeRectPath(0, 0, 5, 5));
    shape.comp = 7;

    // The clips are copied into the track here, so changes to media, text or shape have to be made
    // above this line. They are listed by rising start (0, 100, 160), the order the reader sorts
    // them into.
    video.clips = {media, text, shape};

    Clip sound;
    sound.id = 13;
    sound.audio = true;
    sound.length = 300;
    sound.fadeIn = 10;
    sound.fadeOut = 20;
    sound.muted = true;
    sound.params[kParamVolume].setKey(30, 0.2f, 0);
    audio.clips = {sound};

    Clip caption;
    caption.id = 14;
    caption.caption = true;
    caption.start = 10;
    caption.length = 40;
    caption.text = "Hello <b>world</b>";
    caption.anchor = 4;
    caption.ownStyle = true;
    caption.style.write().maxWidth = 55;
    caption.words = {0.0f, 0.5f, 1.25f};
    captions.clips = {caption};

    // Audio, video, captions is the order the reader sorts tracks into. Any other order here would
    // be rearranged by the first read, and the two dumps would differ.
    t.tracks = {audio, video, captions};
    Transition tr;
    // The transition joins clip 10, which ends at frame 100, to clip 11, which starts there. The
    // reader rechecks transitions, so one that does not fit its clips could be dropped and break
    // the round trip.
    tr.id = 20;
    tr.a = 10;
    tr.b = 11;
    tr.type = 2;
    tr.duration = 10;
    tr.angle = 30;
    tr.color = {1, 0.5f, 0};
    tr.reverse = true;
    t.transitions = {tr};
    // This must stay above the largest id in use, 20, because the reader raises a counter that is
    // too low and the second dump would then differ.
    t.nextId = 30;
    return t;
}

// Reads a document that must fail and returns the error text. The target starts out filled, so a
// reader that wrote some fields before failing would be caught by the comparison. The document has
// to be valid JSON, since json::parse throws on bad syntax before the reader is reached.
std::string readError(const std::string& doc) {
    Timeline t = busyTimeline();
    const std::string before = timelineToJson(t).dump();
    std::string error;
    EXPECT_FALSE(timelineFromJson(json::parse(doc), t, &error)) << doc;
    EXPECT_EQ(timelineToJson(t).dump(), before) << "target changed by " << doc;
    return error;
}

TEST(TimelineJson, WriteReadWriteGivesIdenticalText) {
    const Timeline t = busyTimeline();
    const json first = timelineToJson(t);
    Timeline back;
    std::string error;
    ASSERT_TRUE(timelineFromJson(first, back, &error)) << error;
    EXPECT_EQ(timelineToJson(back).dump(), first.dump());
    ASSERT_EQ(back.transitions.size(), 1u);
    const Clip* media = back.findClip(10);
    ASSERT_NE(media, nullptr);
    EXPECT_FLOAT_EQ(media->grade->temp, 0.7f);
    EXPECT_TRUE(media->ownStyle == false);
    EXPECT_TRUE(back.findClip(14)->ownStyle);
    EXPECT_EQ(back.findClip(14)->words.size(), 3u);
    EXPECT_EQ(back.frameRate.den, 1001);
    // Through text too: the dump parses back to the same document.
    Timeline again;
    // Going through text turns the numbers into decimal digits and back, so this also shows that
    // the printed digits are enough to restore them. The indentation makes no difference to the
    // parsed value. Leaving out the error argument is allowed.
    ASSERT_TRUE(timelineFromJson(json::parse(first.dump(1)), again));
    EXPECT_EQ(timelineToJson(again), first);
}

TEST(TimelineJson, EmptyObjectAndDefaults) {
    Timeline t = busyTimeline();
    // The target is a filled timeline, so this shows that a read replaces it rather than merging:
    // what the document leaves out goes back to its default.
    ASSERT_TRUE(timelineFromJson(json::object(), t));
    EXPECT_EQ(timelineToJson(t), timelineToJson(Timeline()));
    EXPECT_EQ(t.name, "Timeline 1");
    EXPECT_EQ(t.in, -1);
    EXPECT_EQ(t.nextId, 1);
    EXPECT_TRUE(t.cssOn && t.jsOn && t.pyOn);

    Timeline off;
    // With no script text to store, the writer omits the scripts object even though the switches
    // are off. Reading that back turns them on again, so the off state does not survive on its
    // own.
    off.cssOn = off.jsOn = off.pyOn = false;
    json j = timelineToJson(off);
    EXPECT_FALSE(j.contains("scripts"));
    ASSERT_TRUE(timelineFromJson(j, off));
    EXPECT_TRUE(off.cssOn && off.jsOn && off.pyOn);

    // Lenient cases in one document: a background of three numbers instead of four falls back to
    // all zeros, 1919.9 is cut to 1919, true becomes 1, an empty marker takes the default colour,
    // and null counts as no tracks.
    ASSERT_TRUE(timelineFromJson(json::parse(R"({"background": [0.1, 0.2, 0.3], "width": 1919.9, "height": true,
        "markers": [{}], "nextId": 1, "tracks": null})"),
                                 t));
    EXPECT_EQ(t.background, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(t.width, 1919);
    EXPECT_EQ(t.height, 1);
    EXPECT_EQ(t.markers[0].color, 0xff30c0ffu);
    EXPECT_TRUE(t.tracks.empty());
}

TEST(TimelineJson, TracksSortedByKindAndClipsByStart) {
    Timeline t;
    // Kind -3 ends up with the video tracks and 7 with the caption tracks. Tracks of the same kind
    // keep their document order, so v1 stays ahead of v2 and c ahead of c2.
    ASSERT_TRUE(timelineFromJson(json::parse(R"({"tracks": [
        {"kind": 2, "name": "c"}, {"kind": 0, "name": "v1", "clips": [{"start": 50, "id": 2}, {"start": 5, "id": 1},
        {"audio": true, "id": 3}]}, {"kind": 1, "name": "a"}, {"kind": -3, "name": "v2"}, {"kind": 7, "name": "c2"}]})"),
                                 t));
    ASSERT_EQ(t.tracks.size(), 5u);
    const char* order[] = {"a", "v1", "v2", "c", "c2"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.tracks[i].name, order[i]);
    ASSERT_EQ(t.tracks[1].clips.size(), 2u);  // the audio clip was dropped
    EXPECT_EQ(t.tracks[1].clips[0].id, 1);
    // The document gives this clip no length, and it is read as one frame long.
    EXPECT_EQ(t.tracks[1].clips[0].length, 1);

    // Tracks may also come as an object. The JSON library keeps object keys sorted, so the track
    // under a is read before the one under b, although it is written second.
    ASSERT_TRUE(timelineFromJson(json::parse(R"({"tracks": {"b": {"name": "second"}, "a": {"name": "first"}}})"), t));
    EXPECT_EQ(t.tracks[0].name, "first");

    // A caption track's style is written; a video track's is not, but read.
    Timeline s;
    s.tracks.resize(1);
    EXPECT_FALSE(timelineToJson(s)["tracks"][0].contains("style"));
    ASSERT_TRUE(timelineFromJson(json::parse(R"({"tracks": [{"style": {"marginX": 3}}]})"), s));
    EXPECT_FLOAT_EQ(s.tracks[0].style.marginX, 3);
}

TEST(TimelineJson, TransitionsAreRecheckedAfterReading) {
    Timeline t;
    // Transition 6 names clip 99, which does not exist, and must be gone after the read. Type 40
    // has to be brought down to 6 or less. Since 5 and 7 join the same two clips, the test asks
    // for at least one survivor and does not say which.
    ASSERT_TRUE(timelineFromJson(json::parse(R"({"tracks": [{"clips": [{"id": 1, "length": 20},
        {"id": 2, "start": 20, "length": 20}]}], "transitions": [{"id": 5, "a": 1, "b": 2},
        {"id": 6, "a": 1, "b": 99}, {"id": 7, "a": 1, "b": 2, "type": 40}]})"),
                                 t));
    ASSERT_GE(t.transitions.size(), 1u);
    for (const Transition& tr : t.transitions) {
        EXPECT_NE(tr.id, 6);
        EXPECT_LE(tr.type, 6);
    }
}

TEST(TimelineJson, ClipKeysAndSpecialCases) {
    Timeline t;
    // Clip 1 carries lists of the wrong length and entries of the wrong type that the reader has
    // to tolerate; clip 2 holds numbers outside their ranges.
    ASSERT_TRUE(timelineFromJson(json::parse(R"({"tracks": [{"clips": [
        {"id": 1, "matte": 9, "pin": [{}, {}, {}, {}, {}, {}, {}], "parent": 4, "parentBind": [1, 2, 3, 4, 5],
         "words": [0, "x", 0.5, null, 1.25], "grade": {"temp": 2}, "graded": false,
         "params": {"0": 0.5, "13": 2}, "rampPts": [[1, true, 3]], "fxStash": {}},
        {"id": 2, "start": 10, "matte": -1, "pin": [{}, {}, {}, {}, {}, {}, {}, {}], "fit": 12, "blend": -4}]}]})"),
                                 t));
    const Clip& a = t.tracks[0].clips[0];
    const Clip& b = t.tracks[0].clips[1];
    // The matte is clamped to 0 through 4, so 9 becomes 4 and -1 becomes 0.
    EXPECT_EQ(a.matte, 4);
    EXPECT_EQ(b.matte, 0);
    // A pin counts when it has eight entries. Seven leave it off, while eight turn it on even if
    // they are empty objects.
    EXPECT_FALSE(a.pinOn);
    EXPECT_TRUE(b.pinOn);
    EXPECT_EQ(a.parent, 4);
    EXPECT_FLOAT_EQ(a.parentBind.a, 1);
    // Five numbers do not make a matrix, so the whole list is ignored and the identity stays. This
    // zero proves it, since the list contains no zero; the 1 above would be the same either way.
    EXPECT_FLOAT_EQ(a.parentBind.c, 0);
    // Entries that are not numbers are skipped and the rest close up, so five entries give three
    // times.
    EXPECT_EQ(a.words, (std::vector<float>{0.0f, 0.5f, 1.25f}));
    // The document does contain a grade with temp 2, but graded is false, so it is ignored.
    EXPECT_FLOAT_EQ(a.grade->temp, GradeState().temp);
    // A bare number under a parameter's index sets its constant value and creates no keys. Index
    // 13 is one past the last parameter, 12, and must not disturb the read.
    EXPECT_FLOAT_EQ(a.params[kParamOpacity].v, 0.5f);
    EXPECT_TRUE(a.params[kParamOpacity].keys.empty());
    ASSERT_EQ(a.rampPts.size(), 1u);
    // The speed was given as true and reads as 1. The JSON library converts a boolean to float but
    // refuses it for double and int64_t, which is why the error cases below reject true in other
    // places.
    EXPECT_FLOAT_EQ(a.rampPts[0].speed, 1.0f);
    EXPECT_TRUE(a.fxStash.empty());
    EXPECT_EQ(b.fit, 3);
    EXPECT_EQ(b.blend, 0);

    // Settings that are off are not written and come back as defaults.
    Clip plain;
    // These values are set while their switches stay off, and the text belongs to a clip that is
    // no caption. The writer goes by the switches, so none of this may show up in the JSON.
    plain.tracker.size = 0.2f;
    plain.key.tolerance = 0.5f;
    plain.pin[0].v = 3;
    plain.text = "not a caption";
    json j = clipToJson(plain);
    for (const char* key : {"tracker", "key", "pin", "text", "gfx", "masks", "grade", "parentBind", "caption", "audio"})
        EXPECT_FALSE(j.contains(key)) << key;
    // Two things are written even on a plain clip: the stash as an empty object, and all 13
    // parameters.
    EXPECT_EQ(j["fxStash"], json::object());
    EXPECT_EQ(j["params"].size(), 13u);
}

TEST(TimelineJson, WrongTypesFailWithTheLibraryMessageAndLeaveTheTarget) {
    // Each document breaks the type of a single value, and its message is looked for as a part of
    // the error, so an entry may leave out the library's prefix. A missing array entry reads as
    // null, which is why fps [25] complains about null. The wording and error numbers come from
    // the JSON library, so a change of library version may require new strings here.
    struct Case {
        const char* doc;
        const char* message;
    } cases[] = {
        {R"([])", "[json.exception.type_error.306] cannot use value() with array"},
        {R"({"fps": "25"})", "[json.exception.type_error.305] cannot use operator[] with a numeric argument with string"},
        {R"({"fps": [25]})", "type must be number, but is null"},
        {R"({"width": "1920"})", "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"in": true})", "type must be number, but is boolean"},
        {R"({"scripts": 3})", "cannot use value() with number"},
        {R"({"tracks": [5]})", "cannot use value() with number"},
        {R"({"tracks": [{"visible": 1}]})", "type must be boolean, but is number"},
        {R"({"tracks": [{"clips": [{"srcFps": [30000]}]}]})", "type must be number, but is null"},
        {R"({"tracks": [{"clips": [{"srcFps": null}]}]})", "type must be number, but is null"},
        {R"({"tracks": [{"clips": [{"srcFps": {}}]}]})", "cannot use operator[] with a numeric argument with object"},
        {R"({"tracks": [{"clips": [{"rampPts": [[0.5, 2]]}]}]})", "type must be number, but is null"},
        {R"({"tracks": [{"clips": [{"rampPts": [[true, 1, 3]]}]}]})", "type must be number, but is boolean"},
        {R"({"tracks": [{"clips": [{"rampPts": [null]}]}]})", "type must be number, but is null"},
        {R"({"tracks": [{"clips": [{"rampPts": 4}]}]})", "cannot use operator[] with a numeric argument with number"},
        {R"({"tracks": [{"clips": [{"name": 4}]}]})", "type must be string, but is number"},
        {R"({"tracks": [{"clips": [{"gfx": {"kind": "x"}}]}]})", "type must be number, but is string"},
        {R"({"tracks": [{"clips": [{"masks": [3]}]}]})", "cannot use value() with number"},
        {R"({"tracks": [{"clips": [{"graded": true, "grade": {"temp": "x"}}]}]})", "type must be number"},
        {R"({"tracks": [{"clips": [{"key": {"on": 1}}]}]})", "type must be boolean, but is number"},
        {R"({"tracks": [{"clips": [{"tracker": {"px": [1, 2, 3, 4], "py": [1, 2]}}]}]})",
         "type must be number, but is null"},
        {R"({"transitions": [{"color": [1, 0]}]})", "type must be number, but is null"},
        {R"({"transitions": [{"color": "red"}]})", "cannot use operator[] with a numeric argument with string"},
        {R"({"markers": [{"f": 1.5, "name": []}]})", "type must be string, but is array"},
    };
    for (const Case& c : cases) {
        const std::string error = readError(c.doc);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.doc << " gave " << error;
    }
}

}  // namespace

// A stored counter that fell behind the ids in the document (a damaged or
// hand-made file) is moved past the largest of them, whatever carries it; a
// counter already ahead stays.
TEST(TimelineJson, ReadCounterMovesPastPresentIds) {
    // The expected counter is the larger of the stored one and the largest id plus one. In the
    // first case the ids are 2, 40 and 7 and the counter is 5, giving 41. With no ids and a
    // counter of -8 it becomes 1, the lowest id handed out.
    struct Case {
        const char* what;
        int32_t trackId, clipId, transitionId, nextId, expected;
    };
    const Case cases[] = {
        {"clip largest", 2, 40, 7, 5, 41},
        {"track largest", 60, 40, 7, 5, 61},
        {"transition largest", 2, 40, 90, 5, 91},
        {"counter ahead", 2, 40, 90, 200, 200},
        {"counter below one", 0, 0, 0, -8, 1},
    };
    for (const Case& c : cases) {
        // json::array is spelled out because the library can take nested braces for an object. The
        // transition joins the clip to itself, yet its id still counts towards the counter.
        json doc = {{"nextId", c.nextId},
                    {"tracks", json::array({{{"id", c.trackId}, {"kind", kTrackVideo},
                                             {"clips", json::array({{{"id", c.clipId}, {"length", 10}}})}}})},
                    {"transitions", json::array({{{"id", c.transitionId}, {"a", c.clipId}, {"b", c.clipId}}})}};
        Timeline t;
        std::string error;
        ASSERT_TRUE(timelineFromJson(doc, t, &error)) << c.what << ": " << error;
        EXPECT_EQ(t.nextId, c.expected) << c.what;
        // takeId hands out the counter's value, so a counter left too low would give a new item an
        // id that is already in use.
        EXPECT_EQ(t.takeId(), c.expected) << c.what;
    }
}
