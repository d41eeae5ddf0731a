/*
 * Builds clip masks with makeClipMask and follows them through the JSON reader and writer, the
 * test for animation and the content hash. Masks are mostly compared by their JSON form, so the
 * writer is relied on by the reader's tests too. The reader replaces the list it is given and
 * fills it mask by mask, which decides what is left after an error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/clip_masks.h"
#include "graphics/content_hash.h"

namespace {

using nlohmann::json;

// Gives the message of a type error, or an empty text if nothing was thrown, so a search for the
// expected words then fails. Other exceptions pass through and fail the test.
std::string typeErrorOf(const json& j) {
    std::vector<ClipMask> masks;
    try {
        masksFromJson(j, masks);
    } catch (const json::type_error& e) {
        return e.what();
    }
    return "";
}

TEST(ClipMasks, MadeAtPlaceAndSize) {
    ClipMask r = makeClipMask(0, 960, 540, 400, 300);
    EXPECT_EQ(r.name, "Rectangle mask");
    EXPECT_EQ(r.type, 0);
    // The outer radius is half the height here (300 / 2) and the inner one half of that.
    EXPECT_FLOAT_EQ(r.outerRadius.v, 150);
    EXPECT_FLOAT_EQ(r.innerRadius.v, 75);
    EXPECT_FLOAT_EQ(r.feather.v, 12);
    ASSERT_EQ(r.path.value.v.size(), 4u);
    // Half the size to each side of the centre: 960 - 200 = 760 and 540 - 150 = 390, then round
    // the rectangle.
    const float corners[4][2] = {{760, 390}, {1160, 390}, {1160, 690}, {760, 690}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(r.path.value.v[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(r.path.value.v[i].y, corners[i][1]);
    }
    // The gradient line crosses the box from edge to edge at the height of the centre.
    EXPECT_FLOAT_EQ(r.gx0.v, 760);
    EXPECT_FLOAT_EQ(r.gy0.v, 540);
    EXPECT_FLOAT_EQ(r.gx1.v, 1160);
    EXPECT_FLOAT_EQ(r.gy1.v, 540);

    ClipMask radial = makeClipMask(6, 0, 0, 400, 300);
    EXPECT_EQ(radial.name, "Radial gradient mask");
    // A radial gradient starts at the centre and reaches half the width, 400 / 2 = 200, while the
    // linear one below runs from -200 to 200. Both have no feather, unlike the rectangle's 12.
    EXPECT_FLOAT_EQ(radial.gx0.v, 0);
    EXPECT_FLOAT_EQ(radial.gx1.v, 200);
    EXPECT_FLOAT_EQ(radial.gy0.v, 0);
    EXPECT_FLOAT_EQ(radial.gy1.v, 0);
    EXPECT_FLOAT_EQ(radial.feather.v, 0);

    ClipMask linear = makeClipMask(5, 0, 0, 400, 300);
    EXPECT_EQ(linear.name, "Linear gradient mask");
    EXPECT_FLOAT_EQ(linear.gx0.v, -200);
    EXPECT_FLOAT_EQ(linear.gx1.v, 200);
    EXPECT_FLOAT_EQ(linear.feather.v, 0);
    EXPECT_EQ(makeClipMask(4, 0, 0, 10, 10).name, "Path mask");
}

TEST(ClipMasks, AnimatedWhenAnyMaskHasAKey) {
    std::vector<ClipMask> masks(2);
    EXPECT_FALSE(masksAnimated({}));
    EXPECT_FALSE(masksAnimated(masks));
    // A disabled mask with a key still counts as animated.
    masks[1].enabled = false;
    masks[1].midpoint.setKey(3, 0.2f, 0);
    EXPECT_TRUE(masksAnimated(masks));
    // With this key gone, the path key set next is the only one that can give the result.
    masks[1].midpoint.keys.clear();
    masks[0].path.keys.push_back(PathKey{});
    EXPECT_TRUE(masksAnimated(masks));
}

TEST(ClipMasks, ReadClampsAndDefaults) {
    // Starting with three masks shows that reading replaces the list and does not add to it.
    std::vector<ClipMask> masks(3);
    masksFromJson(json::parse(R"([{"type": 9, "mode": -3}, {}])"), masks);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0].type, 6);
    EXPECT_EQ(masks[0].mode, 0);
    // An empty object reads as a default mask.
    EXPECT_EQ(masksToJson({masks[1]}), masksToJson({ClipMask()}));
    masksFromJson(json::parse("[]"), masks);
    EXPECT_TRUE(masks.empty());
    masks.resize(2);
    // Anything that is no array, here an object, empties the list without an error.
    masksFromJson(json::parse(R"({"a": 1})"), masks);
    EXPECT_TRUE(masks.empty());
}

TEST(ClipMasks, WrongTypesRaiseTheLibraryMessage) {
    // These are the JSON library's own words, so just a part of each is matched.
    EXPECT_NE(typeErrorOf(json::parse("[5]")).find("cannot use value() with number"), std::string::npos);
    EXPECT_NE(typeErrorOf(json::parse(R"([{"name": 3}])")).find("type must be string, but is number"),
              std::string::npos);
    EXPECT_NE(typeErrorOf(json::parse(R"([{"type": "1"}])")).find("type must be number, but is string"),
              std::string::npos);
    EXPECT_NE(typeErrorOf(json::parse(R"([{"enabled": 1}])")).find("type must be boolean, but is number"),
              std::string::npos);
    // The masks before the faulty element stay.
    std::vector<ClipMask> masks;
    // A null is not treated as a missing field: it is a wrong type and throws.
    EXPECT_ANY_THROW(masksFromJson(json::parse(R"([{"name": "ok"}, {"inverted": null}])"), masks));
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].name, "ok");
}

TEST(ClipMasks, WriteReadWriteKeepsEveryKey) {
    std::vector<ClipMask> masks = {makeClipMask(3, 10, 20, 30, 40), makeClipMask(1, 5, 5, 8, 8)};
    masks[0].inverted = true;
    masks[0].mode = 4;
    masks[0].feather.setKey(2, 7.5f, 5);
    masks[1].path.setValueAt(4, makeClipMask(0, 1, 1, 2, 2).path.value);
    json written = masksToJson(masks);
    ASSERT_EQ(written[1]["a"].size(), 19u);
    for (const char* key : {"name", "type", "mode", "inverted", "enabled", "path", "a"})
        EXPECT_TRUE(written[0].contains(key)) << key;
    // With the seven names found above, a size of seven rules out any further key.
    EXPECT_EQ(written[0].size(), 7u);
    std::vector<ClipMask> back;
    masksFromJson(written, back);
    // Text is stricter than comparing values, since it also shows a change between 1 and 1.0.
    EXPECT_EQ(masksToJson(back).dump(), written.dump());
}

TEST(ClipMasks, HashFollowsContent) {
    // Fixed values pin the hash itself: a change to its algorithm, or to what an empty list feeds
    // into it, fails here even if equal lists still hash alike.
    EXPECT_EQ(contentHashBytes(""), 0x14650FB0739D0383ull);
    EXPECT_EQ(contentHashBytes("abc"), 0xE16801510DB89EFDull);
    EXPECT_EQ(contentHash({}), 0x9B8A3E00C63EA86Full);

    const std::vector<ClipMask> base = {makeClipMask(0, 1, 2, 3, 4), makeClipMask(1, 5, 6, 7, 8)};
    std::vector<ClipMask> same = base;
    EXPECT_EQ(contentHash(base), contentHash(same));
    // Applies one edit to a copy of the base and tells whether the hash moved. Names, order,
    // switches and the path's closing all have to count, not just the animated values.
    auto changed = [&](auto edit) {
        std::vector<ClipMask> m = base;
        edit(m);
        return contentHash(m) != contentHash(base);
    };
    EXPECT_TRUE(changed([](auto& m) { m[0].opacity.v = 0.5f; }));
    EXPECT_TRUE(changed([](auto& m) { m[1].name = "Other"; }));
    EXPECT_TRUE(changed([](auto& m) { std::swap(m[0], m[1]); }));
    EXPECT_TRUE(changed([](auto& m) { m[0].enabled = false; }));
    EXPECT_TRUE(changed([](auto& m) { m[1].path.value.closed = false; }));
}

TEST(ClipMasks, HashOfInvalidUtf8NameStaysDefined) {
    std::vector<ClipMask> masks(1);
    masks[0].name = std::string("bad \xff\xfe name");
    std::vector<ClipMask> other = masks;
    // The added exclamation mark keeps the names apart even if both invalid bytes are replaced by
    // the same character when written.
    other[0].name = std::string("bad \xfe\xff name!");
    EXPECT_NO_THROW(contentHash(masks));
    EXPECT_NE(contentHash(masks), contentHash(other));
}

}  // namespace
