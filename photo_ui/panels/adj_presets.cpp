/*
 * Builds a list of named adjustment sets in one function-local vector. The first call of
 * adjPresets runs fillPresets, which adds the built-in sets through addAdjPreset; later calls just
 * return the list. A preset is stored as finished values, since its function runs once on a fresh
 * LocalAdjust and is not kept.
 */
#include "photo_ui/panels/adj_presets.h"

namespace {

std::vector<AdjPreset>& presetList() {
    static std::vector<AdjPreset> list;
    return list;
}

// Must not call adjPresets, directly or through a preset function: it runs inside the
// initialisation of that function's static.
void fillPresets() {
    addAdjPreset("Dodge (lighten)", [](LocalAdjust& a) { a.exposure = 0.5f; });
    addAdjPreset("Burn (darken)", [](LocalAdjust& a) { a.exposure = -0.5f; });
    addAdjPreset("Darken sky", [](LocalAdjust& a) {
        a.exposure = -0.6f;
        a.highlights = -40;
        a.saturation = 15;
        a.dehaze = 20;
    });
    addAdjPreset("Clear haze", [](LocalAdjust& a) {
        a.dehaze = 45;
        a.clarity = 15;
    });
    addAdjPreset("Soften skin", [](LocalAdjust& a) {
        a.texture = -45;
        a.clarity = -35;
        a.sharpness = -15;
    });
    addAdjPreset("Iris enhance", [](LocalAdjust& a) {
        a.exposure = 0.3f;
        a.clarity = 35;
        a.saturation = 30;
    });
    addAdjPreset("Teeth whitening", [](LocalAdjust& a) {
        a.exposure = 0.35f;
        a.saturation = -55;
    });
    addAdjPreset("Pop colour", [](LocalAdjust& a) {
        a.vibrance = 40;
        a.clarity = 15;
    });
    addAdjPreset("Warm up", [](LocalAdjust& a) { a.temp = 35; });
    addAdjPreset("Cool down", [](LocalAdjust& a) { a.temp = -35; });
    addAdjPreset("Shadows open", [](LocalAdjust& a) {
        a.shadows = 55;
        a.blacks = 15;
    });
    addAdjPreset("Highlights recover", [](LocalAdjust& a) {
        a.highlights = -60;
        a.whites = -15;
    });
    addAdjPreset("Vignette (darken)", [](LocalAdjust& a) {
        a.exposure = -0.8f;
        a.highlights = -20;
    });
    addAdjPreset("Noise clean-up", [](LocalAdjust& a) { a.noise = 60; });
}

}  // namespace

// The name is stored as a pointer, so it must outlive the list, as a string literal does. A preset
// added before the first adjPresets call stands ahead of the built-in ones.
void addAdjPreset(const char* name, const std::function<void(LocalAdjust&)>& apply) {
    LocalAdjust values;
    apply(values);
    presetList().push_back({name, values});
}

const std::vector<AdjPreset>& adjPresets() {
    // A function-local static is initialised once, thread-safely.
    static const bool filled = (fillPresets(), true);
    (void)filled;
    return presetList();
}
