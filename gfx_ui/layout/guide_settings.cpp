// The "layout" object of the video settings file, and the rectangles of the
// custom safe areas and the margins.
#include "gfx_ui/layout/guide_settings.h"

#include <algorithm>

#include "platform/json_numbers.h"

namespace {

// An absent key takes the fallback; a value of the wrong kind keeps what the
// field holds, and the other keys are still read.
template <typename T>
void readKey(const nlohmann::json& j, const char* key, T& field, const T& fallback) {
    // The fallback is only for a missing key. A key that is present but unusable ends in the catch
    // and leaves the field alone.
    const auto it = j.find(key);
    if (it == j.end()) {
        field = fallback;
        return;
    }
    // get throws when the JSON kind cannot convert, before the assignment happens, so the field is
    // never half changed. Swallowing the exception here is what lets one bad key leave the rest
    // readable.
    try {
        field = it->template get<T>();
    } catch (const nlohmann::json::exception&) {
    }
}

// Whole numbers follow the shared number rules: fractions truncate, values
// beyond the int range saturate.
void readKey(const nlohmann::json& j, const char* key, int& field, const int& fallback) {
    // For int fields this plain overload wins over the template, since both match equally well;
    // bool, float and string fields still go to the template.
    const auto it = j.find(key);
    if (it == j.end()) {
        field = fallback;
        return;
    }
    try {
        field = jsonInt32(*it);
    } catch (const nlohmann::json::exception&) {
    }
}

// The list is emptied first, so a missing key or a value that is not an array gives no entries,
// unlike readKey with its fallback. Elements that are not numbers are dropped: [10, "a", 20.5]
// gives 10 and 20.5.
void readFloats(const nlohmann::json& j, const char* key, std::vector<float>& values) {
    values.clear();
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return;
    for (const nlohmann::json& v : *it)
        if (v.is_number()) values.push_back(v.get<float>());
}

// Both objects start from the struct's defaults, so a missing key and a key of the wrong kind end
// with the same value here.
CustomSafeArea readCustomArea(const nlohmann::json& j) {
    const CustomSafeArea d;
    CustomSafeArea area;
    readKey(j, "name", area.name, d.name);
    readKey(j, "l", area.l, d.l);
    readKey(j, "t", area.t, d.t);
    readKey(j, "r", area.r, d.r);
    readKey(j, "b", area.b, d.b);
    readKey(j, "percent", area.percent, d.percent);
    readKey(j, "on", area.on, d.on);
    return area;
}

// Insets from the four edges, in pixels or in percent of the width (left,
// right) and height (top, bottom).
CanvasRect insetRect(float W, float H, float l, float t, float r, float b, bool percent) {
    // Left and right scale with the width, top and bottom with the height: 5 percent on 1920 x
    // 1080 is 96 and 54 pixels, giving corners 96, 54, 1824, 1026.
    if (percent) {
        l *= 0.01f * W;
        r *= 0.01f * W;
        t *= 0.01f * H;
        b *= 0.01f * H;
    }
    return CanvasRect{l, t, W - r, H - b};
}

}  // namespace

CanvasRect CustomSafeArea::rect(float W, float H) const { return insetRect(W, H, l, t, r, b, percent); }

CanvasRect GuideSettings::marginRect(float W, float H) const { return insetRect(W, H, mL, mT, mR, mB, marginPct); }

void readGuideSettings(const nlohmann::json& j, GuideSettings& g) {
    if (!j.is_object()) return;
    // A default-constructed object supplies the fallbacks, so the struct's initialisers are the
    // one place where defaults are kept.
    const GuideSettings d;
    readKey(j, "showSafe", g.showSafe, d.showSafe);
    // An empty array clears the list, so a choice of no presets survives saving and loading.
    if (const auto it = j.find("safeOn"); it != j.end() && it->is_array()) {
        g.safeOn.clear();
        for (const nlohmann::json& v : *it)
            if (v.is_string()) g.safeOn.push_back(v.get<std::string>());
    }
    // Cleared even when the key is missing, so areas from an earlier read do not pile up. The
    // order matters: "custom:" ids count positions in this list, and a skipped element moves the
    // later ones down by one.
    g.custom.clear();
    if (const auto it = j.find("custom"); it != j.end() && it->is_array())
        for (const nlohmann::json& v : *it)
            if (v.is_object()) g.custom.push_back(readCustomArea(v));
    readKey(j, "lineAlpha", g.lineAlpha, d.lineAlpha);
    readKey(j, "labels", g.labels, d.labels);
    readKey(j, "shade", g.shade, d.shade);
    readKey(j, "shadeAlpha", g.shadeAlpha, d.shadeAlpha);
    readKey(j, "socialUi", g.socialUi, d.socialUi);
    readKey(j, "compGuides", g.compGuides, d.compGuides);
    readKey(j, "gridDiv", g.gridDiv, d.gridDiv);
    readKey(j, "showMargins", g.showMargins, d.showMargins);
    readKey(j, "marginPct", g.marginPct, d.marginPct);
    readKey(j, "mL", g.mL, d.mL);
    readKey(j, "mT", g.mT, d.mT);
    readKey(j, "mR", g.mR, d.mR);
    readKey(j, "mB", g.mB, d.mB);
    readKey(j, "showGuides", g.showGuides, d.showGuides);
    readFloats(j, "guideX", g.guideX);
    readFloats(j, "guideY", g.guideY);
    readKey(j, "snap", g.snap, d.snap);
    readKey(j, "snapPx", g.snapPx, d.snapPx);
    readKey(j, "snapFrame", g.snapFrame, d.snapFrame);
    readKey(j, "snapCentre", g.snapCentre, d.snapCentre);
    readKey(j, "snapSafe", g.snapSafe, d.snapSafe);
    readKey(j, "snapMargins", g.snapMargins, d.snapMargins);
    readKey(j, "snapGuides", g.snapGuides, d.snapGuides);
    readKey(j, "snapLayers", g.snapLayers, d.snapLayers);
    readKey(j, "snapSpacing", g.snapSpacing, d.snapSpacing);
    readKey(j, "snapThirds", g.snapThirds, d.snapThirds);
    readKey(j, "distShow", g.distShow, d.distShow);
    readKey(j, "distRef", g.distRef, d.distRef);
    readKey(j, "distSafe", g.distSafe, d.distSafe);
    readKey(j, "distPct", g.distPct, d.distPct);
    readKey(j, "textH", g.textH, d.textH);
    readKey(j, "textTop", g.textTop, d.textTop);
    readKey(j, "textBottom", g.textBottom, d.textBottom);
    // Clamping comes after all the reads, so it covers whatever value a field ended up with,
    // including one kept after a failed conversion. A gridDiv of 0 becomes 2, and one saturated at
    // the int limit becomes 64.
    g.gridDiv = std::clamp(g.gridDiv, 2, 64);
    g.snapPx = std::clamp(g.snapPx, 1.0f, 40.0f);
    g.distShow = std::clamp(g.distShow, 0, 2);
    g.distRef = std::clamp(g.distRef, 0, 2);
    // These three hold the values of enumerations, so the bounds have to move along when a choice
    // is added.
    g.textH = std::clamp(g.textH, 0, 2);
    g.textTop = std::clamp(g.textTop, 0, 5);
    g.textBottom = std::clamp(g.textBottom, 0, 4);
}

// Starts from an explicit array because a default json value is null; an empty list is then
// written as [].
nlohmann::json floatsToJson(const std::vector<float>& values) {
    nlohmann::json a = nlohmann::json::array();
    for (float v : values) a.push_back(v);
    return a;
}

// Keys here and in readGuideSettings must stay the same set with the same spelling. One that is
// only written is ignored on load, and one that is only read falls back to its default.
nlohmann::json writeGuideSettings(const GuideSettings& g) {
    nlohmann::json custom = nlohmann::json::array();
    // Each inner pair begins with a string, so the library turns the braces into an object rather
    // than a nested array. The return below relies on the same rule.
    for (const CustomSafeArea& c : g.custom)
        custom.push_back({{"name", c.name}, {"l", c.l}, {"t", c.t}, {"r", c.r}, {"b", c.b},
                          {"percent", c.percent}, {"on", c.on}});
    return {{"showSafe", g.showSafe},       {"safeOn", g.safeOn},
            {"custom", custom},             {"lineAlpha", g.lineAlpha},
            {"labels", g.labels},           {"shade", g.shade},
            {"shadeAlpha", g.shadeAlpha},   {"socialUi", g.socialUi},
            {"compGuides", g.compGuides},   {"gridDiv", g.gridDiv},
            {"showMargins", g.showMargins}, {"marginPct", g.marginPct},
            {"mL", g.mL},                   {"mT", g.mT},
            {"mR", g.mR},                   {"mB", g.mB},
            {"showGuides", g.showGuides},   {"guideX", floatsToJson(g.guideX)},
            {"guideY", floatsToJson(g.guideY)}, {"snap", g.snap},
            {"snapPx", g.snapPx},           {"snapFrame", g.snapFrame},
            {"snapCentre", g.snapCentre},   {"snapSafe", g.snapSafe},
            {"snapMargins", g.snapMargins}, {"snapGuides", g.snapGuides},
            {"snapLayers", g.snapLayers},   {"snapSpacing", g.snapSpacing},
            {"snapThirds", g.snapThirds},   {"distShow", g.distShow},
            {"distRef", g.distRef},         {"distSafe", g.distSafe},
            {"distPct", g.distPct},         {"textH", g.textH},
            {"textTop", g.textTop},         {"textBottom", g.textBottom}};
}

bool safeOnContains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The two conditions exclude each other, so the iterator, which push_back may invalidate, is not
// used after an append. Switching on an id already in the list changes nothing.
void setSafeOn(std::vector<std::string>& ids, const std::string& id, bool on) {
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (on && it == ids.end()) ids.push_back(id);
    if (!on && it != ids.end()) ids.erase(it);
}
