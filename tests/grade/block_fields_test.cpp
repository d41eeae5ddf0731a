// The grade blocks whose fields are declared once and drive the JSON, the
// keyframe paths and the panels: the text written for a block with every field
// away from its default is pinned here as the files have always held it, and
// reading that text back writes it again unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "grade/effects_json.h"
#include "grade/grade_json.h"
#include "grade/mask_json.h"

using nlohmann::json;

namespace {

// A leak whose values are nearly all sums of powers of two, which a float holds exactly, so they
// print short in the pinned text.
LightLeak busyLeak() {
    LightLeak l;
    l.on = true;
    l.amount = 1.25f;
    l.exposure = -0.5f;
    l.blend = 3;
    l.evolve = 4.5f;
    l.speed = 0.75f;
    l.flicker = 0.375f;
    l.flickerSpeed = 12.5f;
    l.blur = 0.625f;
    l.protectShadows = 0.25f;
    l.seed = 1234;
    l.beforeFilm = false;
    for (int i = 0; i < kLeakGenerators; ++i) {
        LeakGenerator& g = l.gen[static_cast<size_t>(i)];
        // The factor 1 to 4 gives each generator its own numbers, angle 15, 30, 45 and 60 for
        // instance, so generators written in the wrong order would change the text.
        const float k = static_cast<float>(i + 1);
        g.on = i % 2 == 1;
        // Cycles through 1, 2, 0, 1 and so stays within the shapes 0 to 2.
        g.shape = (i + 1) % 3;
        g.x = 0.125f * k;
        g.y = -0.25f * k;
        g.angle = 15.0f * k;
        g.size = 0.5f + 0.25f * k;
        g.stretch = 2.0f * k;
        g.softness = 0.0625f * k;
        g.threshold = -0.125f * k;
        g.freq = 0.75f * k;
        g.detail = 0.1875f * k;
        g.opacity = 0.3125f * k;
        g.c0 = {0.5f * k, 0.25f, 0.125f};
        g.c1 = {0.75f, 0.375f * k, 0.0625f};
        g.c2 = {1.0f, 0.875f, 0.5f * k};
        // 0.2 has no exact float, so this one shows how a float is written: widened to double and
        // printed in full, 0.20000000298023224 for the first generator.
        g.mid = 0.2f * k;
    }
    return l;
}

LocalAdjust busyAdjust() {
    LocalAdjust a;
    float v = 1.5f;
    // Pointers to members let one loop give each field a different value, so two keys swapped in
    // the field list would show. The order here decides the numbers: exposure gets 1.5, contrast
    // 3.75, and colorSat, the 18th, 1.5 + 17 * 2.25 = 39.75. Reordering the list changes the
    // pinned text.
    for (float* f : {&a.exposure, &a.contrast, &a.highlights, &a.shadows, &a.whites, &a.blacks, &a.temp, &a.tint,
                     &a.hue, &a.saturation, &a.vibrance, &a.clarity, &a.texture, &a.dehaze, &a.sharpness, &a.noise,
                     &a.colorHue, &a.colorSat}) {
        *f = v;
        v += 2.25f;
    }
    return a;
}

// Names the keys to pick out of the full grade JSON. Their order does not matter, since nlohmann's
// json sorts object keys.
const char* const kTopLevelKeys[] = {"black",  "white",      "gamma",      "temp",   "tint",
                                     "highClip", "shadClip", "gammaR",     "gammaG", "gammaB",
                                     "shadThresh", "highThresh", "feather"};

GradeState busyTopLevel() {
    GradeState g;
    g.black = -12.5f;
    g.white = 300.25f;
    g.gamma = 1.75f;
    g.temp = 20.5f;
    g.tint = -8.25f;
    g.highClip = true;
    g.shadClip = true;
    g.gammaR = 0.5f;
    g.gammaG = 1.5f;
    g.gammaB = 2.5f;
    // Assigned as whole numbers but held as floats, which is why the pinned text has 60.0 and
    // 190.0.
    g.shadThresh = 60;
    g.highThresh = 190;
    g.feather = 22.5f;
    return g;
}

// The writer takes the whole set of effect blocks, so the leak is put into an otherwise default
// set and only its own part is returned. If the writer left the block out, the lookup would add a
// null and the text "null" would not match.
std::string leakText(const LightLeak& leak) {
    EffectBlocks fx;
    fx.leak = leak;
    json g = json::object();
    writeEffectBlocks(fx, g);
    return g["leak"].dump();
}

std::string leakTextReadBack(const std::string& text) {
    // Reads into a fresh default block, so a key the reader misses keeps its default and the text
    // written again differs from the one read.
    EffectBlocks fx;
    readEffectBlocks(json{{"leak", json::parse(text)}}, fx);
    return leakText(fx.leak);
}

std::string adjustTextReadBack(const std::string& text) {
    LocalAdjust a;
    readLocalAdjust(json::parse(text), a);
    return writeLocalAdjust(a).dump();
}

std::string topLevelText(const GradeState& grade) {
    json all;
    gradeToJson(all, grade);
    json picked = json::object();
    // at() throws when a key is missing, where operator[] would quietly add a null to the object.
    for (const char* key : kTopLevelKeys) picked[key] = all.at(key);
    return picked.dump();
}

// The text holds only the picked keys, so the reader also has to accept a grade object in which
// everything else is absent.
std::string topLevelTextReadBack(const std::string& text) {
    GradeState g;
    gradeFromJson(json::parse(text), g);
    return topLevelText(g);
}

// Walks a field list and notes repeated keys or members and resets outside
// their ranges.
struct Walk {
    std::set<std::string> keys;
    // Members are told apart by address, which catches two keys wired to the same field even when
    // their types and values are alike.
    std::set<const void*> members;
    int fields = 0;
    std::string faults;
    // A template, because a field list calls it with members of different types: floats, flags and
    // whole numbers.
    template <class Field, class T>
    void operator()(const Field& field, T& member) {
        // Faults are collected as text and not asserted on the spot, so one failure message lists
        // every bad field of a list.
        const std::string key = fieldKey(field);
        ++fields;
        if (!keys.insert(key).second) faults += " repeated key " + key;
        if (!members.insert(&member).second) faults += " second key for a member: " + key;
        // Must be a compile-time test: only float fields are sure to have min, max and reset, and
        // a plain if would need them for every field type.
        if constexpr (isFloatField<Field, T>) {
            // The negated comparison also rejects an empty range and one with a NaN bound. A reset
            // value equal to either bound is allowed.
            if (!(field.min < field.max) || field.reset < field.min || field.reset > field.max)
                faults += " reset outside range: " + key;
        }
    }
};

}  // namespace

// The pinned text stands for files already saved, so a renamed key or a number printed another way
// fails here. The default blocks are pinned too, which makes a changed default value visible.
TEST(BlockFields, WrittenTextIsPinnedAndReadsBackUnchanged) {
    struct Case {
        const char* block;
        std::string written;
        std::function<std::string(const std::string&)> readBack;
        const char* pinned;
    };
    const Case cases[] = {
        {"light leak", leakText(busyLeak()), leakTextReadBack, R"({"amount":1.25,"beforeFilm":false,"blend":3,"blur":0.625,"evolve":4.5,"exposure":-0.5,"flicker":0.375,"flickerSpeed":12.5,"gen":[{"angle":15.0,"c0":[0.5,0.25,0.125],"c1":[0.75,0.375,0.0625],"c2":[1.0,0.875,0.5],"detail":0.1875,"freq":0.75,"mid":0.20000000298023224,"on":false,"opacity":0.3125,"shape":1,"size":0.75,"softness":0.0625,"stretch":2.0,"threshold":-0.125,"x":0.125,"y":-0.25},{"angle":30.0,"c0":[1.0,0.25,0.125],"c1":[0.75,0.75,0.0625],"c2":[1.0,0.875,1.0],"detail":0.375,"freq":1.5,"mid":0.4000000059604645,"on":true,"opacity":0.625,"shape":2,"size":1.0,"softness":0.125,"stretch":4.0,"threshold":-0.25,"x":0.25,"y":-0.5},{"angle":45.0,"c0":[1.5,0.25,0.125],"c1":[0.75,1.125,0.0625],"c2":[1.0,0.875,1.5],"detail":0.5625,"freq":2.25,"mid":0.6000000238418579,"on":false,"opacity":0.9375,"shape":0,"size":1.25,"softness":0.1875,"stretch":6.0,"threshold":-0.375,"x":0.375,"y":-0.75},{"angle":60.0,"c0":[2.0,0.25,0.125],"c1":[0.75,1.5,0.0625],"c2":[1.0,0.875,2.0],"detail":0.75,"freq":3.0,"mid":0.800000011920929,"on":true,"opacity":1.25,"shape":1,"size":1.5,"softness":0.25,"stretch":8.0,"threshold":-0.5,"x":0.5,"y":-1.0}],"on":true,"protectShadows":0.25,"seed":1234,"speed":0.75})"},
        {"default light leak", leakText(LightLeak{}), leakTextReadBack, R"({"amount":0.800000011920929,"beforeFilm":true,"blend":0,"blur":0.15000000596046448,"evolve":0.0,"exposure":0.0,"flicker":0.0,"flickerSpeed":6.0,"gen":[{"angle":0.0,"c0":[0.6000000238418579,0.029999999329447746,0.0],"c1":[1.0,0.3199999928474426,0.029999999329447746],"c2":[1.0,0.800000011920929,0.4000000059604645],"detail":0.5,"freq":1.399999976158142,"mid":0.5,"on":true,"opacity":1.0,"shape":0,"size":0.699999988079071,"softness":0.6000000238418579,"stretch":1.399999976158142,"threshold":0.25,"x":0.0,"y":0.3499999940395355},{"angle":-35.0,"c0":[0.3499999940395355,0.0,0.11999999731779099],"c1":[0.949999988079071,0.11999999731779099,0.25],"c2":[1.0,0.6000000238418579,0.5],"detail":0.5,"freq":1.399999976158142,"mid":0.5,"on":false,"opacity":1.0,"shape":2,"size":0.5,"softness":0.6000000238418579,"stretch":3.0,"threshold":0.25,"x":0.8500000238418579,"y":0.10000000149011612},{"angle":0.0,"c0":[0.4000000059604645,0.15000000596046448,0.0],"c1":[1.0,0.6000000238418579,0.10000000149011612],"c2":[1.0,0.949999988079071,0.699999988079071],"detail":0.5,"freq":1.399999976158142,"mid":0.5,"on":false,"opacity":1.0,"shape":1,"size":0.44999998807907104,"softness":0.6000000238418579,"stretch":1.2000000476837158,"threshold":0.25,"x":0.800000011920929,"y":0.8500000238418579},{"angle":0.0,"c0":[0.0,0.10000000149011612,0.25],"c1":[0.10000000149011612,0.550000011920929,0.8999999761581421],"c2":[0.75,0.949999988079071,1.0],"detail":0.5,"freq":1.399999976158142,"mid":0.5,"on":false,"opacity":1.0,"shape":0,"size":0.5,"softness":0.6000000238418579,"stretch":1.399999976158142,"threshold":0.25,"x":1.0,"y":0.6000000238418579}],"on":false,"protectShadows":0.0,"seed":7,"speed":0.15000000596046448})"},
        {"local adjustment", writeLocalAdjust(busyAdjust()).dump(), adjustTextReadBack, R"({"blacks":12.75,"clarity":26.25,"colorHue":37.5,"colorSat":39.75,"contrast":3.75,"dehaze":30.75,"exposure":1.5,"highlights":6.0,"hue":19.5,"noise":35.25,"saturation":21.75,"shadows":8.25,"sharpness":33.0,"temp":15.0,"texture":28.5,"tint":17.25,"vibrance":24.0,"whites":10.5})"},
        {"default local adjustment", writeLocalAdjust(LocalAdjust{}).dump(), adjustTextReadBack, R"({"blacks":0.0,"clarity":0.0,"colorHue":30.0,"colorSat":0.0,"contrast":0.0,"dehaze":0.0,"exposure":0.0,"highlights":0.0,"hue":0.0,"noise":0.0,"saturation":0.0,"shadows":0.0,"sharpness":0.0,"temp":0.0,"texture":0.0,"tint":0.0,"vibrance":0.0,"whites":0.0})"},
        {"levels and exposure", topLevelText(busyTopLevel()), topLevelTextReadBack, R"({"black":-12.5,"feather":22.5,"gamma":1.75,"gammaB":2.5,"gammaG":1.5,"gammaR":0.5,"highClip":true,"highThresh":190.0,"shadClip":true,"shadThresh":60.0,"temp":20.5,"tint":-8.25,"white":300.25})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.written, c.pinned) << c.block;
        // Reads the pinned text and not the one just written, so a key renamed in both reader and
        // writer cannot pass unnoticed.
        EXPECT_EQ(c.readBack(c.pinned), c.pinned) << c.block;
    }
}

// Each list reaches every member once under its own key, its ranges hold their
// reset values, and a key that is not an animatable one of the list reaches
// nothing.
TEST(BlockFields, ListsReachDistinctMembersAndUnknownKeysNothing) {
    LightLeak leak;
    LocalAdjust adj;
    GradeState grade;
    // One walk per list, because a key may be repeated between lists: the leak and its generators
    // both have "on".
    Walk w1, w2, w3, w4;
    leakFields(leak, w1);
    leakGeneratorFields(leak.gen[0], w2);
    localAdjustFields(adj, w3);
    exposureFields(grade, w4);
    for (const Walk* w : {&w1, &w2, &w3, &w4}) EXPECT_EQ(w->faults, "");
    // Has to grow together with LocalAdjust, as does the pointer list in busyAdjust.
    EXPECT_EQ(w3.fields, 18);  // every member of LocalAdjust
    EXPECT_EQ(w3.members.count(&adj.colorSat), 1u);

    // The lookup is exact, so "Amount" does not find "amount". Some of these names are real keys
    // in the JSON, such as "seed" and "flickerSpeed": being saved does not make a field
    // animatable.
    for (const char* key : {"", "bogus", "Amount", "protectShadows", "flickerSpeed", "seed", "gen"})
        EXPECT_EQ(animatableField(leak, leakFields, key), nullptr) << key;
    // The result points into the object passed in, so a keyframe value written through it changes
    // that leak itself.
    EXPECT_EQ(animatableField(leak, leakFields, "blur"), &leak.blur);
    EXPECT_EQ(animatableField(adj, localAdjustFields, "noise "), nullptr);
    EXPECT_EQ(animatableField(grade, exposureFields, "black"), nullptr);  // plain grade keys are not animatable

    // The three values differ from their resets, so each expectation below proves that the field
    // was written. The reset values come from the same list the walk checked: 0, 255 and 1.
    grade.black = 9, grade.white = 10, grade.gamma = 3;
    resetFloatFields(grade, exposureFields);
    EXPECT_EQ(grade.black, 0.0f);
    EXPECT_EQ(grade.white, 255.0f);
    EXPECT_EQ(grade.gamma, 1.0f);
}
