// The tracker's run and the viewer overlay of the Key & Track tab on the real
// App, over a composed frame of a clip the test draws and encodes without
// loss: the progress and "Stop" of a run with its buttons refusing, the box
// drags (refused during a run while the paths grow), the corner-pin drags on
// media and graphics layers, and the key colour pick with its cancels.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "render/vector/graphics_renderer.h"
#include "tests/gfx_ui/layout_fixture.h"
#include "tests/gfx_ui/tracking_pictures.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/key_track_fixture.h"

namespace {

constexpr int kW = 160, kH = 120;

// Encodes RGBA frames losslessly as a 25 fps clip.
std::string encode(const test_support::TempFolder& folder, const std::string& name,
                   const std::vector<DecodedFrame>& frames) {
    const std::string raw = folder.file(name + ".rgb").string();
    {
        std::ofstream out(raw, std::ios::binary);
        for (const DecodedFrame& f : frames)
            for (size_t i = 0; i < f.pixels.size(); i += 4) out.write(reinterpret_cast<const char*>(&f.pixels[i]), 3);
    }
    const std::string path = folder.file(name + ".mkv").string();
    media_test::makeMedia({"-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                           std::to_string(frames[0].width) + "x" + std::to_string(frames[0].height), "-r", "25", "-i",
                           raw, "-c:v", "ffv1", "-pix_fmt", "bgr0", path});
    return path;
}

// Top half one colour, bottom half another: the rows' order shows in a pick.
const uint8_t kTop[3] = {200, 40, 60}, kBottom[3] = {30, 90, 210};
DecodedFrame twoHalves() {
    DecodedFrame f;
    f.width = kW;
    f.height = kH;
    f.pixels.resize(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &f.pixels[(static_cast<size_t>(y) * kW + x) * 4];
            const uint8_t* c = y < kH / 2 ? kTop : kBottom;
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    return f;
}

class TrackOverlayUi : public key_track_ui::KeyTrackTab {
protected:
    void SetUp() override {
        KeyTrackTab::SetUp();
        vm.timeline.width = kW;
        vm.timeline.height = kH;
        vm.guides.snap = vm.guides.snapLayers = vm.guides.snapSpacing = false;
    }
    // A clip of the encoded file at frame 0, selected, with the tab in front
    // and its frame composed in the preview.
    int addMedia(const std::string& path, int64_t frames) {
        Clip c;
        c.path = path;
        c.name = "picture";
        c.srcW = kW;
        c.srcH = kH;
        c.srcFps = FrameRate{25, 1};
        c.srcDuration = static_cast<double>(frames) / 25.0;
        const int id = place(c, 0, frames);
        showTabOf(id);
        waitForFrame();
        return id;
    }
    void waitForFrame() {
        vm.playback.previewDirty = true;
        driver.step(2);
        for (int i = 0; i < 3000 && (vm.playback.awaitingFrames || vm.playback.previewMissing); ++i) driver.step();
        driver.step(2);
    }
    // Canvas pixels to the screen through the preview's picture and view.
    ImVec2 screen(float x, float y) const {
        const PreviewState& p = app.previewState;
        const float W = static_cast<float>(vm.timeline.width), H = static_cast<float>(vm.timeline.height);
        return ImVec2((x / W - p.viewX0) / (p.viewX1 - p.viewX0) * p.picW + p.picX,
                      (y / H - p.viewY0) / (p.viewY1 - p.viewY0) * p.picH + p.picY);
    }
    ImVec2 canvasOf(ImVec2 s) const {
        const PreviewState& p = app.previewState;
        return ImVec2(((s.x - p.picX) / p.picW * (p.viewX1 - p.viewX0) + p.viewX0) * static_cast<float>(vm.timeline.width),
                      ((s.y - p.picY) / p.picH * (p.viewY1 - p.viewY0) + p.viewY0) * static_cast<float>(vm.timeline.height));
    }
    // A fraction of the clip's picture on the screen, through its canvas transform.
    ImVec2 onPicture(int id, float u, float v) {
        const Clip& c = clip(id);
        const Mat2D M = vm.clipCanvasTransform(c, static_cast<double>(vm.clipFrameAtPlayhead(c)));
        const float x = u * static_cast<float>(c.srcW), y = v * static_cast<float>(c.srcH);
        return screen(M.mapX(x, y), M.mapY(x, y));
    }
    // The screen point back as a fraction of the picture.
    std::pair<float, float> pictureFraction(int id, ImVec2 s) {
        const Clip& c = clip(id);
        const Mat2D inv = vm.clipCanvasTransform(c, static_cast<double>(vm.clipFrameAtPlayhead(c))).inverse();
        const ImVec2 p = canvasOf(s);
        return {inv.mapX(p.x, p.y) / static_cast<float>(c.srcW), inv.mapY(p.x, p.y) / static_cast<float>(c.srcH)};
    }
    void drag(ImVec2 from, ImVec2 to, int steps = 6) {
        driver.moveTo(from);
        driver.step();
        driver.mouseDown();
        driver.step();
        for (int i = 1; i <= steps; ++i) {
            driver.moveTo(ImVec2(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
            driver.step();
        }
        driver.mouseUp();
        driver.step(2);
    }
    void clickAt(ImVec2 at, int button = 0) {
        driver.moveTo(at);
        driver.step();
        driver.mouseDown(button);
        driver.mouseUp(button);
        driver.step(2);
    }
    test_support::TempFolder media;
};

TEST_F(TrackOverlayUi, ARunShowsItsProgressRefusesTheButtonsAndBoxDragsAndStops) {
    // 300 frames sliding half a pixel right per frame; four points, so a run
    // lasts many slices.
    std::vector<DecodedFrame> frames;
    for (int f = 0; f < 300; ++f) frames.push_back(tracking_test::texturedFrame(kW, kH, tracking_test::translation(0.5 * f, 0)));
    const int id = addMedia(encode(media, "sliding", frames), 300);
    ClipTracker& t = clip(id).tracker;
    t.mode = 2;
    t.size = 0.2f;
    t.search = 0.05f;
    const std::array<float, 4> startX = {0.35f, 0.65f, 0.65f, 0.35f};
    t.px = startX;
    t.py = {0.35f, 0.35f, 0.65f, 0.65f};
    vm.playhead = 0;
    driver.step(2);

    ASSERT_TRUE(pressIn("Key & Track", "Track forward >>"));
    ASSERT_TRUE(vm.trackerUi.tracker.running) << vm.trackerUi.tracker.status;
    for (int i = 0; i < 3000 && vm.trackerUi.tracker.trackedFrames == 0 && vm.trackerUi.tracker.running; ++i)
        driver.step();
    ASSERT_TRUE(vm.trackerUi.tracker.running) << "the run is still going: " << vm.trackerUi.tracker.status;
    EXPECT_TRUE(caption_ui::hasText("Tracking...")) << "the progress bar";
    EXPECT_TRUE(caption_ui::hasText("Tracking forward..."));
    ASSERT_NE(control("Key & Track", "Stop"), nullptr);

    // The track buttons are disabled: pressing them starts nothing.
    const size_t steps = undoSteps();
    ASSERT_TRUE(pressIn("Key & Track", "<< Track backward"));
    ASSERT_TRUE(pressIn("Key & Track", "Track forward >>"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(vm.trackerUi.tracker.direction, 1);
    ASSERT_TRUE(vm.trackerUi.tracker.running);

    // A box drag is refused while the run goes on, and the paths keep growing.
    const size_t samplesBefore = clip(id).tracker.pts.size();
    const TrackSample& now = clip(id).tracker.pts.back();
    const ImVec2 a = onPicture(id, now.x[0], now.y[0]);
    const float posX = clip(id).params[kParamPosX].v;
    drag(a, ImVec2(a.x + 30, a.y + 20));
    EXPECT_EQ(vm.trackerUi.trackHandleDrag, 0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(clip(id).params[kParamPosX].v, posX) << "the layer did not move either";
    ASSERT_TRUE(vm.trackerUi.tracker.running) << vm.trackerUi.tracker.status;
    EXPECT_GT(clip(id).tracker.pts.size(), samplesBefore);

    ASSERT_TRUE(pressIn("Key & Track", "Stop"));
    EXPECT_FALSE(vm.trackerUi.tracker.running);
    const int tracked = vm.trackerUi.tracker.trackedFrames;
    EXPECT_EQ(vm.trackerUi.tracker.status, "Stopped: " + std::to_string(tracked) + " frames");
    EXPECT_EQ(clip(id).tracker.pts.size(), static_cast<size_t>(tracked) + 1);
    EXPECT_EQ(vm.playhead, clip(id).start + vm.trackerUi.tracker.frame);
    driver.step(3);
    EXPECT_EQ(clip(id).tracker.pts.size(), static_cast<size_t>(tracked) + 1) << "nothing tracked after the stop";
    EXPECT_EQ(control("Key & Track", "Stop"), nullptr);
    // Every sample followed the slide, in working pixels.
    for (const TrackSample& s : clip(id).tracker.pts)
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(s.x[k] * kW, startX[k] * kW + 0.5 * s.frame, 0.5) << s.frame;
}

TEST_F(TrackOverlayUi, BoxDragsMoveTheSampleAtTheFrameOrElseTheReferencePoints) {
    const int id = addMedia(encode(media, "halves", {twoHalves()}), 1);
    clip(id).params[kParamScale].v = 0.8f;  // drags stay inside the preview
    vm.playhead = 0;
    driver.step(2);
    ClipTracker& t = clip(id).tracker;
    t.mode = 1;
    t.px = {0.4f, 0.6f, 0.5f, 0.5f};
    t.py = {0.5f, 0.5f, 0.5f, 0.5f};

    struct Case { const char* what; bool sampled; size_t point; };
    const Case cases[] = {{"reference point A", false, 0}, {"reference point B", false, 1}, {"sample of B", true, 1}};
    for (const Case& c : cases) {
        t.pts.clear();
        if (c.sampled) t.pts.push_back(TrackSample{0, {0.3f, 0.7f, 0.5f, 0.5f}, {0.4f, 0.6f, 0.5f, 0.5f}, 1.0f});
        const std::array<float, 4> px = t.px, py = t.py;
        driver.step(2);
        const float x0 = c.sampled ? t.pts[0].x[c.point] : px[c.point];
        const float y0 = c.sampled ? t.pts[0].y[c.point] : py[c.point];
        // Pressed off the centre: the grab keeps the offset.
        const ImVec2 from = onPicture(id, x0 + 0.01f, y0 - 0.01f), to(from.x + 24, from.y + 12);
        const auto [fu, fv] = pictureFraction(id, from);
        const auto [tu, tv] = pictureFraction(id, to);
        const size_t steps = undoSteps();
        drag(from, to);
        EXPECT_EQ(undoSteps(), steps + 1) << c.what;
        const ClipTracker& after = clip(id).tracker;
        const float x1 = c.sampled ? after.pts[0].x[c.point] : after.px[c.point];
        const float y1 = c.sampled ? after.pts[0].y[c.point] : after.py[c.point];
        EXPECT_NEAR(x1, x0 + (tu - fu), 0.002) << c.what;
        EXPECT_NEAR(y1, y0 + (tv - fv), 0.002) << c.what;
        for (size_t k = 0; k < 4; ++k) {
            if (k == c.point && !c.sampled) continue;
            EXPECT_EQ(after.px[k], px[k]) << c.what << " point " << k;
            EXPECT_EQ(after.py[k], py[k]) << c.what << " point " << k;
        }
        EXPECT_EQ(vm.trackerUi.trackHandleDrag, 0);
    }
}

TEST_F(TrackOverlayUi, CornerDragsWriteTheOffsetOrAKeyAtThePlayheadAndFollowGraphicsBounds) {
    const int id = addMedia(encode(media, "halves", std::vector<DecodedFrame>(100, twoHalves())), 100);
    clip(id).params[kParamScale].v = 0.6f;
    clip(id).pinOn = true;
    vm.playhead = 0;
    driver.step(3);
    const float k = app.previewState.picW / static_cast<float>(kW) / (app.previewState.viewX1 - app.previewState.viewX0);

    // Top-left corner, no keys: the static offset.
    ImVec2 from = onPicture(id, 0, 0);
    size_t steps = undoSteps();
    drag(from, ImVec2(from.x + 10 * k, from.y + 6 * k));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_NEAR(clip(id).pin[0].v, 10, 0.3);
    EXPECT_NEAR(clip(id).pin[1].v, 6, 0.3);
    EXPECT_TRUE(clip(id).pin[0].keys.empty());
    EXPECT_EQ(clip(id).params[kParamScale].v, 0.6f) << "the corner, not the layer's gizmo";

    // Bottom-right corner with keys on its x offset: a key at the playhead.
    clip(id).pin[4].setKey(0, 0, kEaseLinear);
    clip(id).pin[4].setKey(60, 0, kEaseLinear);
    vm.playhead = 30;
    driver.step(3);
    from = onPicture(id, 1, 1);
    drag(from, ImVec2(from.x - 8 * k, from.y - 4 * k));
    ASSERT_EQ(clip(id).pin[4].keys.size(), 3u);
    EXPECT_EQ(clip(id).pin[4].keys[1].frame, 30);
    EXPECT_NEAR(clip(id).pin[4].keys[1].value, -8, 0.3);
    EXPECT_TRUE(clip(id).pin[5].keys.empty());
    EXPECT_NEAR(clip(id).pin[5].v, -4, 0.3);

    // A graphics layer: its corners sit on its bounds.
    Clip box = layout_test::boxLayer(40, 30, 100, 80, "box");
    box.pinOn = true;
    const int layer = place(box, 200);
    vm.playhead = 200;
    showTabOf(layer);
    float x0, y0, x1, y1;
    ASSERT_TRUE(graphicsBounds(*clip(layer).gfx, 0, x0, y0, x1, y1));
    const Mat2D M = vm.clipCanvasTransform(clip(layer), 0);
    from = screen(M.mapX(x1, y0), M.mapY(x1, y0));
    steps = undoSteps();
    drag(from, ImVec2(from.x + 5 * k, from.y - 7 * k));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_NEAR(clip(layer).pin[2].v, 5, 0.3);
    EXPECT_NEAR(clip(layer).pin[3].v, -7, 0.3);
    EXPECT_EQ(clip(layer).pin[0].v, 0);
}

TEST_F(TrackOverlayUi, KeyColourPickAveragesThePictureRowsTopFirstAndCancels) {
    const int id = addMedia(encode(media, "halves", {twoHalves()}), 1);
    clip(id).params[kParamScale].v = 0.7f;
    driver.step(3);
    std::vector<uint8_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(vm.previewCompositor.readClipPixels(id, shown, w, h, 2048)) << "the frame is composed";
    ASSERT_GT(h, 4);
    const float top = 0.4f / static_cast<float>(h), bottom = 1 - 0.4f / static_cast<float>(h);

    // Colour key at the top edge and the bottom-right corner: only the
    // picture's own pixels count, rows top first.
    struct Case { float u, v; const uint8_t* colour; int typeBefore; };
    const Case cases[] = {{0.5f, top, kTop, 0}, {1 - 0.4f / static_cast<float>(w), bottom, kBottom, 0},
                          {0.02f, top, kTop, 1}};  // a luma key becomes a colour key
    for (const Case& c : cases) {
        clip(id).key.type = c.typeBefore;
        clip(id).key.on = false;
        vm.trackerUi.pickingKeyColour = true;
        const size_t steps = undoSteps();
        clickAt(onPicture(id, c.u, c.v));
        EXPECT_FALSE(vm.trackerUi.pickingKeyColour);
        EXPECT_EQ(undoSteps(), steps + 1);
        const ClipKey& key = clip(id).key;
        EXPECT_TRUE(key.on);
        EXPECT_EQ(key.type, 0);
        for (size_t ch = 0; ch < 3; ++ch) EXPECT_NEAR(key.color[ch] * 255, c.colour[ch], 0.01) << c.u << "," << c.v;
    }

    // The HSL qualifier from the bottom half, against the colour's own hue,
    // saturation and luma (the ranges held inside 0 to 1).
    clip(id).key.type = 2;
    vm.trackerUi.pickingKeyColour = true;
    clickAt(onPicture(id, 0.5f, 0.75f));
    const float r = kBottom[0] / 255.0f, g = kBottom[1] / 255.0f, b = kBottom[2] / 255.0f;
    const float hue = 60.0f * ((r - g) / (b - r) + 4.0f);  // blue is the largest, red the smallest
    const float sat = (b - r) / b, luma = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const ClipKey& key = clip(id).key;
    EXPECT_EQ(key.type, 2);
    EXPECT_NEAR(key.hue, hue, 0.01);
    EXPECT_NEAR(key.satLo, std::max(0.0f, sat - 0.3f), 1e-4);
    EXPECT_EQ(key.satHi, 1.0f);
    EXPECT_NEAR(key.qLumLo, std::max(0.0f, luma - 0.35f), 1e-4);
    EXPECT_NEAR(key.qLumHi, std::min(1.0f, luma + 0.35f), 1e-4);

    // A right click cancels; a click beside the picture does nothing.
    const ClipKey before = clip(id).key;
    const size_t steps = undoSteps();
    vm.trackerUi.pickingKeyColour = true;
    clickAt(onPicture(id, 0.5f, 0.25f), 1);
    EXPECT_FALSE(vm.trackerUi.pickingKeyColour);
    vm.trackerUi.pickingKeyColour = true;
    clickAt(onPicture(id, -0.1f, 0.25f));
    EXPECT_EQ(clip(id).key.hue, before.hue);
    EXPECT_EQ(clip(id).key.satLo, before.satLo);
    EXPECT_EQ(undoSteps(), steps);

    // Picking ends once the tab is no longer drawn.
    vm.selection = {id};
    vm.trackerUi.pickingKeyColour = true;
    vm.inspectorState.inspectorTabRequest = 1;
    driver.step(3);
    EXPECT_FALSE(vm.inspectorState.keyTrackTabShown);
    EXPECT_FALSE(vm.trackerUi.pickingKeyColour);
}

}  // namespace
