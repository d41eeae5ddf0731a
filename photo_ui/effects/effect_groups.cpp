#include "photo_ui/effects/effect_groups.h"

#include "grade/grade_json.h"

namespace {

const GradeState& defaultGrade() {
    static const GradeState grade;
    return grade;
}

bool validGroup(int group) { return group >= 0 && group < effectGroupCount; }

bool lutActive(const GradeState& grade) { return grade.lut.active && !grade.lut.path.empty(); }

// The group test of a non-LUT group against an already serialised grade.
// The library's != never counts a NaN as different from a number.
bool groupDiffers(const nlohmann::json& gradeJson, const EffectGroup& row) {
    const nlohmann::json& defaults = defaultGradeJson();
    for (const char* key : row.keys) {
        const auto it = gradeJson.find(key);
        if (it == gradeJson.end()) continue;
        const auto def = defaults.find(key);
        if (def == defaults.end() || *it != *def) return true;
    }
    return false;
}

// The grade as JSON for the activity tests. A painted bitmap's pixels never
// decide whether a group is active (the default grade has no masks at all), so
// bitmaps stand in empty here: compressing a painted bitmap again after every
// dab would cost each painting frame tens of milliseconds.
nlohmann::json activityJson(const GradeState& grade) {
    bool painted = false;
    for (const Mask& mask : grade.effects.local.masks)
        for (const MaskPart& part : mask.comps) painted = painted || part.brush != nullptr;
    if (!painted) return gradeToJsonValue(grade);
    GradeState light = grade;
    const BrushDataPtr empty = makeBrushData();
    for (Mask& mask : light.effects.local.masks)
        for (MaskPart& part : mask.comps)
            if (part.brush) part.brush = empty;
    return gradeToJsonValue(light);
}

bool activeIn(const GradeState& grade, const nlohmann::json& gradeJson, int group) {
    const EffectGroup& row = effectGroups()[group];
    return row.isLut ? lutActive(grade) : groupDiffers(gradeJson, row);
}

}  // namespace

const std::vector<EffectGroup>& effectGroups() {
    static const std::vector<EffectGroup> table = {
        {"White balance", "White balance", {"temp", "tint"}},
        {"Exposure & levels", "Exposure / RGB levels",
         {"black", "white", "gamma", "highClip", "shadClip", "levR", "levG", "levB", "gammaR", "gammaG", "gammaB"}},
        {"Colour wheels", "Shadows / zones / wheels", {"shadThresh", "highThresh", "feather", "zones", "pzones"}},
        {"HSL", "HSL", {"hsl"}},
        {"Curves", "Curves", {"curve", "curveR", "curveG", "curveB"}},
        {"Split toning", "Split toning", {"splitTone"}},
        {"Vignette", "Vignette", {"vignette", "vignettes"}},
        {"Crop", "Crop", {"crop"}},
        {"Grain", "Grain", {"grain"}},
        {"Noise reduction / sharpen", "Detail", {"nr", "sharpen"}},
        {"Halation / aberration / softness", "Filters", {"filters"}},
        {"Masks (local adjustments)", "Masks & local adjustments", {"local"}},
        {"Light leaks", "Light leaks", {"leak"}},
        {"Lens flare & streaks", "Lens flare & streaks", {"flare"}},
        {"Custom shaders", "Custom shaders (GLSL)", {"shaders"}},
        {"Lens correction", "Lens correction", {"dist"}},
        {"Film emulation", "Film", {"film"}},
        {"LUT", "LUT", {"lut"}, true},
        {"Colour match", "Colour match & tones", {"match"}},
    };
    return table;
}

const nlohmann::json& defaultGradeJson() {
    static const nlohmann::json json = gradeToJsonValue(defaultGrade());
    return json;
}

bool effectGroupActive(const GradeState& grade, int group) {
    if (!validGroup(group)) return false;
    if (effectGroups()[group].isLut) return lutActive(grade);
    return groupDiffers(activityJson(grade), effectGroups()[group]);
}

uint32_t activeEffectGroups(const GradeState& grade) {
    const nlohmann::json json = activityJson(grade);
    uint32_t mask = 0;
    for (int i = 0; i < effectGroupCount; ++i)
        if (activeIn(grade, json, i)) mask |= 1u << i;
    return mask;
}

bool gradeHasEffects(const GradeState& grade) {
    if (lutActive(grade)) return true;
    const nlohmann::json json = activityJson(grade);
    for (int i = 0; i < effectGroupCount; ++i)
        if (activeIn(grade, json, i)) return true;
    return false;
}

void copyEffectGroup(const GradeState& src, GradeState& dst, int group) {
    if (!validGroup(group)) return;
    const EffectGroup& row = effectGroups()[group];
    if (row.isLut) {
        dst.lut = src.lut;
        return;
    }
    const nlohmann::json from = gradeToJsonValue(src);
    nlohmann::json to = gradeToJsonValue(dst);
    for (const char* key : row.keys)
        if (const auto it = from.find(key); it != from.end()) to[key] = *it;
    gradeFromJsonValue(to, dst);
    // The writer leaves these out at their defaults, so the JSON cannot carry
    // "back to default" into dst: take them from src directly.
    for (const char* key : row.keys) {
        const std::string_view k = key;
        if (k == "vignettes") dst.vignettes = src.vignettes;
        if (k == "match") dst.match = src.match;
    }
}

void resetEffectGroup(GradeState& grade, int group) { copyEffectGroup(defaultGrade(), grade, group); }

void setEffectEnabled(GradeState& grade, FxStash& stash, int group, bool on) {
    if (!validGroup(group)) return;
    const EffectGroup& row = effectGroups()[group];
    if (!on) {
        const nlohmann::json json = gradeToJsonValue(grade);
        nlohmann::json parked = nlohmann::json::object();
        for (const char* key : row.keys)
            if (const auto it = json.find(key); it != json.end()) parked[key] = *it;
        if (row.isLut) {
            parked["__lut_path"] = grade.lut.path;
            grade.lut.active = false;
        } else {
            resetEffectGroup(grade, group);
        }
        stash[group] = std::move(parked);
        return;
    }
    const auto entry = stash.find(group);
    if (entry == stash.end()) return;
    if (row.isLut) {
        grade.lut.active = true;
    } else if (!effectGroupActive(grade, group) && entry->second.is_object()) {
        nlohmann::json json = gradeToJsonValue(grade);
        for (const auto& [key, value] : entry->second.items()) json[key] = value;
        // Parked entries can come from project files: read into a copy and
        // keep it only when the reader accepts every value.
        GradeState restored = grade;
        try {
            gradeFromJsonValue(json, restored);
            grade = std::move(restored);
        } catch (const nlohmann::json::exception&) {
        }
    }
    stash.erase(entry);
}
