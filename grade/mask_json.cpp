/*
 * Converts the "local" block of a grade between JSON and LocalAdjustments by nesting: the block
 * holds masks, a mask holds one adjustment record and a list of parts, and a part may hold a
 * painted bitmap. Plain keys come from the field lists below, which serve reading and writing
 * alike, so the two directions cannot drift apart. Bitmaps go through zlib and Base64, and their
 * text is cached in the bitmap itself. Type errors from the JSON library pass straight through to
 * the caller.
 */
#include "grade/mask_json.h"

#include <algorithm>
#include <cstdlib>

#include <stb_image.h>

#include "grade/base64.h"
#include "grade/json_fields.h"

// The zlib encoder of stb_image_write (compiled into the stb library).
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

using gradejson::json;

namespace {

// Part keys by the kinds that write them; the reader reads all of them for
// every kind. "type" and "op" are clamped and handled apart.
constexpr auto commonPartFields = [](auto& p, auto&& f) {
    // The part arrives as const from the writer and as mutable from the reader, which is why the
    // parameter is auto&. The quoted key is the stored format: after a rename, values saved under
    // the old key are no longer found and the member keeps its default.
    f("on", p.on);
    f("invert", p.invert);
    f("amount", p.amount);
};
constexpr auto linearPartFields = [](auto& p, auto&& f) {
    f("x1", p.x1);
    f("y1", p.y1);
    f("x2", p.x2);
    f("y2", p.y2);
};
constexpr auto radialPartFields = [](auto& p, auto&& f) {
    f("cx", p.cx);
    f("cy", p.cy);
    f("rx", p.rx);
    f("ry", p.ry);
    f("angle", p.angle);
    f("feather", p.feather);
    f("inside", p.inside);
};
constexpr auto luminancePartFields = [](auto& p, auto&& f) {
    f("lumLo", p.lumLo);
    f("lumHi", p.lumHi);
    f("lumSoftLo", p.lumSoftLo);
    f("lumSoftHi", p.lumSoftHi);
};
constexpr auto colourPartFields = [](auto& p, auto&& f) {
    f("hue", p.hue);
    f("hueWidth", p.hueWidth);
    f("hueSoft", p.hueSoft);
    f("satLo", p.satLo);
    f("satHi", p.satHi);
    f("satSoft", p.satSoft);
    f("clLumLo", p.clLumLo);
    f("clLumHi", p.clLumHi);
    f("clLumSoft", p.clLumSoft);
};
constexpr auto depthPartFields = [](auto& p, auto&& f) {
    f("depLo", p.depLo);
    f("depHi", p.depHi);
    f("depSoft", p.depSoft);
};
constexpr auto skyPartFields = [](auto& p, auto&& f) {
    f("skySens", p.skySens);
    f("skySoft", p.skySoft);
};

// The nested "adj" and "comps" are not plain values, so the mask reader and writer handle them
// separately.
constexpr auto maskFields = [](auto& m, auto&& f) {
    f("name", m.name);
    f("on", m.on);
    f("amount", m.amount);
    f("invert", m.invert);
};

std::string encodePixels(const std::vector<uint8_t>& pixels) {
    // The encoder takes its length as an int, so a larger buffer yields empty text instead of a
    // truncated length.
    if (pixels.empty() || pixels.size() > static_cast<size_t>(INT32_MAX)) return "";
    int size = 0;
    unsigned char* z = stbi_zlib_compress(const_cast<unsigned char*>(pixels.data()), static_cast<int>(pixels.size()), &size, 6);
    if (!z) return "";
    std::string text = base64Encode(z, static_cast<size_t>(size));
    std::free(z);
    return text;
}

// Deflate cannot expand data by more than about 1032 : 1, so a bitmap larger
// than that many times its compressed bytes cannot be in the stream; checking
// this first keeps a short text from making the reader allocate a huge buffer.
constexpr int64_t kMaxDeflateRatio = 1040;

// Leaves `pixels` either holding exactly `count` bytes or, once decoding has failed, empty. The
// limits are tested before the resize because `count` comes from the file.
bool decodePixels(const std::vector<uint8_t>& z, int64_t count, std::vector<uint8_t>& pixels) {
    if (z.empty() || count <= 0 || count > kMaxBrushPixels) return false;
    // For example, 10 compressed bytes allow at most 10 * 1040 + 64 = 10464 pixels; a claimed
    // count of 10465 is refused without allocating.
    if (z.size() > static_cast<size_t>(INT32_MAX) || count > static_cast<int64_t>(z.size()) * kMaxDeflateRatio + 64) return false;
    pixels.resize(static_cast<size_t>(count));
    // Decodes into exactly `count` bytes: a stream that wants more fails.
    const int got = stbi_zlib_decode_buffer(reinterpret_cast<char*>(pixels.data()), static_cast<int>(count),
                                            reinterpret_cast<const char*>(z.data()), static_cast<int>(z.size()));
    // A stream that ends early gives a smaller count and a broken one a negative result; both drop
    // the partly filled buffer.
    if (got != count) {
        pixels.clear();
        return false;
    }
    return true;
}

}  // namespace

// Anything but an object is ignored without an error, and absent keys keep what `adj` already
// holds.
void readLocalAdjust(const json& value, LocalAdjust& adj) {
    if (!value.is_object()) return;
    gradejson::readFields(value, adj, localAdjustFields);
}

json writeLocalAdjust(const LocalAdjust& adj) {
    json o = json::object();
    gradejson::writeFields(o, adj, localAdjustFields);
    return o;
}

// Always returns a bitmap object, even when nothing decodes. The size is stored only after
// decoding succeeds, so w * h matches the number of pixels.
BrushDataPtr readBrushData(const json& value) {
    BrushDataPtr b = makeBrushData();
    int w = 0, h = 0;
    std::string z;
    const gradejson::FieldReader read{value};
    read("w", w);
    read("h", h);
    read("z", z);
    // Multiplied in 64 bits because 65536 x 65536 already overflows an int. The separate sign
    // tests below matter too: -4 x -4 would give a plausible 16.
    const int64_t count = static_cast<int64_t>(w) * static_cast<int64_t>(h);
    if (w > 0 && h > 0 && decodePixels(base64Decode(z), count, b->pixels)) {
        b->w = w;
        b->h = h;
    }
    b->serial = 1;
    return b;
}

json writeBrushData(BrushData& b) {
    // Code that changes the pixels must also change `serial`; otherwise the old text is written
    // again.
    if (b.serial != b.encodedSerial) {
        b.encoded = encodePixels(b.pixels);
        b.encodedSerial = b.serial;
    }
    return json{{"w", b.w}, {"h", b.h}, {"z", b.encoded}};
}

// Raises a type error for a non-object, since key lookups on one would find nothing and quietly
// give a default part.
MaskPart readMaskPart(const json& value) {
    gradejson::requireObject(value);
    MaskPart p;
    const gradejson::FieldReader read{value};
    read("type", p.type);
    read("op", p.op);
    // Out-of-range numbers move to the nearest end: a type of 9 becomes 7, and -1 becomes 0.
    p.type = std::clamp(p.type, 0, 7);
    p.op = std::clamp(p.op, 0, 2);
    gradejson::readFields(value, p, commonPartFields);
    gradejson::readFields(value, p, linearPartFields);
    gradejson::readFields(value, p, radialPartFields);
    gradejson::readFields(value, p, luminancePartFields);
    read("rangeSource", p.rangeSource);
    gradejson::readFields(value, p, colourPartFields);
    gradejson::readFields(value, p, depthPartFields);
    gradejson::readFields(value, p, skyPartFields);
    if (const auto it = value.find("brush"); it != value.end()) p.brush = readBrushData(*it);
    // The warp is taken only as a whole: an array of any length but 8 leaves the default.
    if (const auto it = value.find("warp"); it != value.end() && it->is_array() && it->size() == 8)
        for (size_t i = 0; i < 8; ++i) readJsonFloat((*it)[i], p.warp[i]);
    return p;
}

// Only the keys of the part's own kind are written, so values set for another kind return to their
// defaults after a save and load. The part is const, yet the cached text of its bitmap may be
// refreshed.
json writeMaskPart(const MaskPart& p) {
    json o = json::object();
    o["type"] = p.type;
    o["op"] = p.op;
    gradejson::writeFields(o, p, commonPartFields);
    switch (p.type) {
        case kMaskLinear: gradejson::writeFields(o, p, linearPartFields); break;
        case kMaskRadial: gradejson::writeFields(o, p, radialPartFields); break;
        case kMaskLuminance:
            gradejson::writeFields(o, p, luminancePartFields);
            o["rangeSource"] = p.rangeSource;
            break;
        case kMaskColour:
            gradejson::writeFields(o, p, colourPartFields);
            o["rangeSource"] = p.rangeSource;
            break;
        case kMaskDepth: gradejson::writeFields(o, p, depthPartFields); break;
        // Sky parts carry a bitmap and a warp as well, hence the fall into the brush case.
        case kMaskSky: gradejson::writeFields(o, p, skyPartFields); [[fallthrough]];
        case kMaskBrush:
            if (p.brush) o["brush"] = writeBrushData(*p.brush);
            // An identity warp is omitted; the reader then keeps the default of a new part.
            if (!maskWarpIsIdentity(p)) o["warp"] = gradejson::floatArray(p.warp);
            break;
        default: break;  // whole image and unknown kinds: common keys only
    }
    return o;
}

void readLocalAdjustments(const json& grade, LocalAdjustments& local) {
    const auto it = grade.find("local");
    if (it == grade.end() || !it->is_object()) return;
    const json& o = *it;
    // Resetting first keeps masks of the previous grade from mixing with the new ones. A type
    // error further down therefore leaves `local` reset and only partly filled.
    local = LocalAdjustments{};
    const gradejson::FieldReader read{o};
    read("depthFile", local.depthFile);
    read("depthInvert", local.depthInvert);
    if (const auto masks = o.find("masks"); masks != o.end() && masks->is_array()) {
        for (const json& m : *masks) {
            gradejson::requireObject(m);
            Mask mask;
            gradejson::readFields(m, mask, maskFields);
            if (const auto adj = m.find("adj"); adj != m.end()) readLocalAdjust(*adj, mask.adj);
            if (const auto comps = m.find("comps"); comps != m.end() && comps->is_array())
                for (const json& c : *comps) mask.comps.push_back(readMaskPart(c));
            local.masks.push_back(std::move(mask));
        }
    }
    // The selection is not stored in the JSON: the first mask is selected after a load, or -1 when
    // there is none.
    local.selectedMask = local.masks.empty() ? -1 : 0;
}

// Returns the value of the "local" member itself, whereas readLocalAdjustments takes the object
// around it, so the caller must store the result under that key.
json writeLocalAdjustments(const LocalAdjustments& local) {
    json masks = json::array();
    for (const Mask& m : local.masks) {
        json o = json::object();
        gradejson::writeFields(o, m, maskFields);
        o["adj"] = writeLocalAdjust(m.adj);
        json comps = json::array();
        for (const MaskPart& p : m.comps) comps.push_back(writeMaskPart(p));
        o["comps"] = std::move(comps);
        masks.push_back(std::move(o));
    }
    return json{{"masks", std::move(masks)}, {"depthFile", local.depthFile}, {"depthInvert", local.depthInvert}};
}
