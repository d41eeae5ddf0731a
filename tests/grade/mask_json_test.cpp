/*
 * Exercises the JSON form of masks, their parts and their painted bitmaps in both directions.
 * Small JSON literals pin the reading rules: which blocks reset state, which values are clamped
 * and which throw. Bitmaps travel as base64 text of a zlib stream, and that text is cached in the
 * bitmap beside the serial it was made from. The later tests follow this cache through writing,
 * reading, painting and copying, where grades share one bitmap by pointer.
 */
#include "grade/mask_json.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include "grade/base64.h"
#include "grade/effects_json.h"
#include "grade/grade_json.h"

using nlohmann::json;

namespace {

// Fills the bitmap with repeatable noise, so the same seed gives the same pixels and the data
// hardly compresses. The top byte of the generator is used because its low bits repeat after short
// periods.
BrushDataPtr bitmap(int w, int h, uint8_t seed) {
    BrushDataPtr b = makeBrushData();
    b->w = w;
    b->h = h;
    b->pixels.resize(static_cast<size_t>(w) * h);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& p : b->pixels) {
        x = x * 1664525u + 1013904223u;
        p = static_cast<uint8_t>(x >> 24);
    }
    b->serial = 1;
    return b;
}

// Unpacks with stb's decoder, so the written text is checked by something other than
// readBrushData. Text that does not decode gives an empty vector.
std::vector<uint8_t> inflate(const std::string& base64) {
    const std::vector<uint8_t> z = base64Decode(base64);
    int size = 0;
    char* out = stbi_zlib_decode_malloc(reinterpret_cast<const char*>(z.data()), static_cast<int>(z.size()), &size);
    std::vector<uint8_t> bytes;
    if (out) bytes.assign(out, out + size);
    free(out);
    return bytes;
}

// Makes the z text for raw bytes as a one-row bitmap. The stream holds no dimensions, so callers
// can pair it with any w and h they like.
std::string zText(const std::vector<uint8_t>& bytes) {
    BrushData b;
    b.w = static_cast<int>(bytes.size());
    b.h = 1;
    b.pixels = bytes;
    b.serial = 1;
    return writeBrushData(b)["z"];
}

// Takes the start state by value, so the caller's "busy" state is unchanged and can serve several
// cases.
LocalAdjustments readLocal(const json& grade, LocalAdjustments start = {}) {
    readLocalAdjustments(grade, start);
    return start;
}

}  // namespace

TEST(MaskJson, LocalBlockPresenceRules) {
    LocalAdjustments busy;
    busy.masks.resize(2);
    busy.depthFile = "/d.png";
    busy.depthInvert = true;
    busy.selectedMask = 1;

    // A local block that is missing, null or not an object leaves the state alone.
    for (const char* in : {"{}", R"({"local": null})", R"({"local": [1]})"}) {
        const LocalAdjustments l = readLocal(json::parse(in), busy);
        EXPECT_EQ(l.masks.size(), 2u) << in;
        EXPECT_EQ(l.depthFile, "/d.png") << in;
    }
    // An empty object, unlike a missing block, counts as a full description: masks, depth settings
    // and selection all go back to their defaults.
    LocalAdjustments l = readLocal(json::parse(R"({"local": {}})"), busy);
    EXPECT_TRUE(l.masks.empty());
    EXPECT_EQ(l.selectedMask, -1);
    EXPECT_EQ(l.depthFile, "");
    EXPECT_FALSE(l.depthInvert);

    // Reading masks selects the first one, whatever was selected before. A numeric field accepts a
    // boolean, so true becomes 1, and an adjustment that is not named keeps its default, as
    // colorHue does with 30.
    l = readLocal(json::parse(R"({"local": {"masks": [{}, {"name": "Sky", "adj": {"exposure": true}}]}})"), busy);
    ASSERT_EQ(l.masks.size(), 2u);
    EXPECT_EQ(l.selectedMask, 0);
    EXPECT_EQ(l.selectedPart, 0);
    EXPECT_EQ(l.masks[0].name, "Mask");
    EXPECT_EQ(l.masks[1].name, "Sky");
    EXPECT_EQ(l.masks[1].adj.exposure, 1);
    EXPECT_EQ(l.masks[1].adj.colorHue, 30);

    // The reverse is strict: a number where a boolean belongs throws, and so does a mask or part
    // that is not an object.
    EXPECT_THROW(readLocal(json::parse(R"({"local": {"masks": [{"on": 1}]}})")), json::type_error);
    EXPECT_THROW(readLocal(json::parse(R"({"local": {"masks": [3]}})")), json::type_error);
    EXPECT_THROW(readLocal(json::parse(R"({"local": {"masks": [{"comps": [2]}]}})")), json::type_error);
}

TEST(MaskJson, PartKindsAndClamping) {
    struct Case {
        const char* in;
        int type, op;
    };
    // Types are held to 0..7 and ops to 0..2. Fractions are cut off, so 4.9 reads as 4, and a
    // missing type means 1.
    const Case cases[] = {{R"({"type": 9})", 7, 0}, {R"({"type": -2})", 0, 0}, {R"({"op": 7})", 1, 2},
                          {R"({"op": -1, "type": 4.9})", 4, 0}, {"{}", 1, 0}};
    for (const Case& c : cases) {
        const MaskPart p = readMaskPart(json::parse(c.in));
        EXPECT_EQ(p.type, c.type) << c.in;
        EXPECT_EQ(p.op, c.op) << c.in;
    }

    // Keys of other kinds are read, but written only for their own kind.
    MaskPart radial = readMaskPart(json::parse(R"({"type": 1, "x1": 0.9, "cx": 0.2})"));
    EXPECT_EQ(radial.x1, 0.9f);
    const json written = writeMaskPart(radial);
    EXPECT_FALSE(written.contains("x1"));
    EXPECT_TRUE(written.contains("inside"));
    // The x1 of 0.9 was not written for a radial part, so it comes back as the default 0.5, while
    // cx survives.
    const MaskPart back = readMaskPart(written);
    EXPECT_EQ(back.x1, 0.5f);
    EXPECT_EQ(back.y1, 0.25f);
    EXPECT_EQ(back.x2, 0.5f);
    EXPECT_EQ(back.y2, 0.6f);
    EXPECT_EQ(back.cx, 0.2f);
    EXPECT_EQ(readMaskPart(json::parse(R"({"type": 0, "cx": 0.2})")).cx, 0.2f);

    struct KindKeys {
        int type;
        const char* present;
        const char* absent;
    };
    // One key that must appear and one that must not for each pairing. Type 11 shows that writing
    // does not clamp: the part gets the common keys such as op, but no keys of the sky kind.
    const KindKeys kinds[] = {{0, "y2", "cx"},         {3, "lumSoftHi", "hue"},   {3, "rangeSource", "depLo"},
                              {4, "clLumSoft", "lumLo"}, {4, "rangeSource", "x1"}, {5, "depSoft", "rangeSource"},
                              {6, "amount", "feather"},  {7, "skySoft", "x1"},     {11, "op", "skySens"}};
    for (const KindKeys& k : kinds) {
        MaskPart p;
        p.type = k.type;
        const json o = writeMaskPart(p);
        EXPECT_TRUE(o.contains(k.present)) << k.type << " " << k.present;
        EXPECT_FALSE(o.contains(k.absent)) << k.type << " " << k.absent;
    }
}

TEST(MaskJson, BrushAndWarpAreWrittenOnlyWhenTheyCarrySomething) {
    MaskPart p;
    p.type = kMaskBrush;
    json o = writeMaskPart(p);
    EXPECT_FALSE(o.contains("brush"));
    EXPECT_FALSE(o.contains("warp"));
    EXPECT_EQ(readMaskPart(o).brush, nullptr);

    p.warp[2] = 0.25f;
    p.brush = bitmap(4, 4, 1);
    p.type = kMaskSky;
    // The brush key follows the bitmap and not the kind: a sky part with painted pixels writes
    // both its sky keys and its brush.
    o = writeMaskPart(p);
    EXPECT_TRUE(o.contains("brush"));
    EXPECT_TRUE(o.contains("skySens"));
    ASSERT_TRUE(o.contains("warp"));
    EXPECT_EQ(readMaskPart(o).warp[2], 0.25f);

    // Only an array of exactly eight numbers replaces the warp.
    const MaskPart nine = readMaskPart(json::parse(R"({"warp": [2, 0, 0, 0, 2, 0, 0, 0, 1]})"));
    // Nine numbers, as a full 3 x 3 matrix would have, are ignored as a whole; the first eight are
    // not taken from them.
    EXPECT_TRUE(maskWarpIsIdentity(nine));
    EXPECT_EQ(readMaskPart(json::parse(R"({"warp": [2, 0, 0, 0, 2, 0, 0, 0]})")).warp[4], 2.0f);
}

TEST(MaskJson, SmallBitmapIsBase64OfAZlibStream) {
    BrushData b;
    b.w = 3;
    b.h = 2;
    b.pixels = {0, 1, 2, 3, 4, 5};
    b.serial = 1;
    const json o = writeBrushData(b);
    EXPECT_EQ(o["w"], 3);
    EXPECT_EQ(o["h"], 2);
    const std::string z = o["z"];
    const std::vector<uint8_t> stream = base64Decode(z);
    // A zlib stream has 2 header bytes and 4 checksum bytes around its data, so anything under 6
    // bytes cannot be one.
    ASSERT_GE(stream.size(), 6u);
    EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0);  // zlib header check bits
    EXPECT_EQ(stream[0] & 0x0f, 8);                    // deflate
    EXPECT_EQ(inflate(z), b.pixels);

    // The same text broken into lines decodes the same.
    std::string broken;
    for (size_t i = 0; i < z.size(); ++i) {
        broken += z[i];
        if (i % 4 == 3) broken += "\r\n";
    }
    const BrushDataPtr back = readBrushData(json{{"w", 3}, {"h", 2}, {"z", broken}});
    EXPECT_EQ(back->pixels, b.pixels);
    EXPECT_EQ(back->serial, 1);
    // The text just read is not kept as the cache; -1 matches no serial in use here, so the next
    // write compresses again.
    EXPECT_EQ(back->encodedSerial, -1);
}

TEST(MaskJson, BitmapsThatDoNotMatchTheirSizeHoldNoPixels) {
    const std::vector<uint8_t> six{9, 8, 7, 6, 5, 4};
    const std::string z6 = zText(six);
    struct Case {
        const char* what;
        json in;
    };
    // The six-byte stream is paired with sizes that must all be refused. -3 x -2 multiplies to 6
    // and would pass a check of the product alone, and 65536 x 65536 wraps to 0 in 32 bits. The
    // 16000 x 16000 case claims 256,000,000 bytes.
    const Case cases[] = {
        {"empty z", {{"w", 3}, {"h", 2}, {"z", ""}}},
        {"no z", {{"w", 3}, {"h", 2}}},
        {"stream shorter than w x h", {{"w", 4}, {"h", 2}, {"z", z6}}},
        {"stream longer than w x h", {{"w", 5}, {"h", 1}, {"z", z6}}},
        {"zero width", {{"w", 0}, {"h", 6}, {"z", z6}}},
        {"negative sizes", {{"w", -3}, {"h", -2}, {"z", z6}}},
        {"w x h beyond 32 bits", {{"w", 65536}, {"h", 65536}, {"z", z6}}},
        {"huge claim, tiny stream", {{"w", 16000}, {"h", 16000}, {"z", z6}}},
        {"not zlib", {{"w", 3}, {"h", 2}, {"z", base64Encode(six)}}},
        {"truncated stream", {{"w", 3}, {"h", 2}, {"z", z6.substr(0, z6.size() - 8)}}},
    };
    for (const Case& c : cases) {
        // A refused bitmap is still an object with serial 1, not a null pointer or an exception.
        const BrushDataPtr b = readBrushData(c.in);
        EXPECT_EQ(b->w, 0) << c.what;
        EXPECT_EQ(b->h, 0) << c.what;
        EXPECT_TRUE(b->pixels.empty()) << c.what;
        EXPECT_EQ(b->serial, 1) << c.what;
    }
    const BrushDataPtr ok = readBrushData(json{{"w", 2}, {"h", 3}, {"z", z6}});
    EXPECT_EQ(ok->pixels, six);
}

TEST(MaskJson, PaintedBitmapsRoundTripByteExactlyAndCompressOnce) {
    EffectBlocks fx;
    Mask& m = fx.local.masks.emplace_back();
    MaskPart& part = m.comps.emplace_back();
    part.type = kMaskBrush;
    part.brush = bitmap(2048, 1365, 7);
    // Make part of it compressible, like real strokes.
    std::fill(part.brush->pixels.begin(), part.brush->pixels.begin() + 1000000, 0);

    json grade = json::object();
    writeEffectBlocks(fx, grade);
    // Writing stores the text in the bitmap and marks which serial it belongs to; equal serials
    // mean the cache is current.
    EXPECT_EQ(part.brush->encodedSerial, part.brush->serial);
    const std::string cached = part.brush->encoded;

    // Written again untouched: the cached text is reused as it is.
    const char* before = part.brush->encoded.data();
    json again = json::object();
    writeEffectBlocks(fx, again);
    // Compares addresses, not characters: equal text in a new buffer would mean that the bitmap
    // had been compressed again.
    EXPECT_EQ(part.brush->encoded.data(), before);
    EXPECT_EQ(again, grade);

    EffectBlocks back;
    readEffectBlocks(grade, back);
    const BrushDataPtr& b = back.local.masks.at(0).comps.at(0).brush;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->w, 2048);
    EXPECT_EQ(b->h, 1365);
    EXPECT_EQ(b->pixels, part.brush->pixels);

    // A read bitmap compresses anew on its next write; the pixels are the same.
    EXPECT_EQ(b->encodedSerial, -1);
    json rewritten = json::object();
    writeEffectBlocks(back, rewritten);
    EXPECT_EQ(b->encodedSerial, 1);
    EXPECT_EQ(inflate(rewritten["local"]["masks"][0]["comps"][0]["brush"]["z"]), part.brush->pixels);

    // Painting bumps the serial, and the next write refreshes the text.
    part.brush->pixels[5] ^= 0xff;
    // The bump is what makes the cache stale. Changing pixels without it would let the next write
    // reuse the old text and lose the stroke.
    ++part.brush->serial;
    json painted = json::object();
    writeEffectBlocks(fx, painted);
    EXPECT_NE(part.brush->encoded, cached);
}

TEST(MaskJson, GradeCopySharesItsBitmapUntilPainted) {
    GradeState a;
    MaskPart& part = a.effects.local.masks.emplace_back().comps.emplace_back();
    part.type = kMaskBrush;
    part.brush = bitmap(8, 8, 3);
    const GradeState copy = a;
    // Copying a grade copies the pointer, so both grades own the same bitmap.
    EXPECT_EQ(part.brush.use_count(), 2);
    // Writing either copy fills the shared cache once.
    gradeToJsonValue(copy);
    // The copy was written, yet the original's part sees the filled cache, because it lives in the
    // shared bitmap.
    EXPECT_EQ(part.brush->encodedSerial, 1);
}
