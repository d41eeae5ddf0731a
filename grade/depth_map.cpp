/*
 * Gets an 8-bit depth map from a picture file or from the metadata of a JPEG photo. For photos,
 * one pass over the header segments gathers the XMP text and the Multi-Picture index; then Google
 * depth, Dynamic Depth and Apple auxiliary images are tried in that order, and the first that
 * decodes wins. Every source ends in decodeDepthPicture, which checks the bytes before decoding.
 * Results are built in a local map and moved out on success, so a failed attempt leaves the
 * caller's map alone and the next source can be tried.
 */
#include "grade/depth_map.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

#include <stb_image.h>

#include "grade/base64.h"
#include "grade/picture_check.h"
#include "grade/pnm_reader.h"

namespace {

// 800 MiB, the largest file readWholeFile loads into memory.
constexpr uint64_t kMaxWholeFile = 800ull << 20;
const char kXmpId[] = "http://ns.adobe.com/xap/1.0/";             // + NUL: 29 bytes
const char kExtendedXmpId[] = "http://ns.adobe.com/xmp/extension/";  // + NUL: 35 bytes

bool startsWith(const uint8_t* p, size_t size, const char* id, size_t idSize) {
    // The size test comes first so that memcmp never reads past a short segment. Callers count the
    // terminating NUL in idSize, so the identifier must match in full.
    return size >= idSize && std::memcmp(p, id, idSize) == 0;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

struct MpEntry {
    uint64_t size = 0, offset = 0;
};

// The Multi-Picture Format index of an APP2 segment: image sizes and offsets
// (from `base`, the TIFF header inside the segment).
void readMpfIndex(const uint8_t* seg, size_t segSize, size_t baseInFile, size_t& base, std::vector<MpEntry>& entries) {
    // seg points at the payload; the TIFF header follows "MPF\0".
    const size_t b = 4;
    // Offsets in the index count from the TIFF header, so the caller gets that header's place in
    // the file, not the segment's start.
    base = baseInFile + b;
    // A TIFF header opens with "II" for little-endian or "MM" for big-endian, and all later
    // numbers follow that order.
    const bool little = seg[b] == 'I';
    const auto u16 = [&](uint64_t at) -> uint32_t {
        // A read past the segment gives 0 instead of failing. A truncated index therefore ends in
        // zero counts or zero entries, which are passed over later.
        if (at + 2 > segSize) return 0;
        return little ? uint32_t(seg[at] | seg[at + 1] << 8) : uint32_t(seg[at] << 8 | seg[at + 1]);
    };
    const auto u32 = [&](uint64_t at) -> uint32_t {
        if (at + 4 > segSize) return 0;
        const uint8_t* p = seg + at;
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : be32(p);
    };
    const uint64_t ifd = b + uint64_t(u32(b + 4));
    if (ifd + 2 > segSize) return;
    // The count comes from the file; the cap bounds the loop whatever it says.
    const uint32_t count = std::min<uint32_t>(u16(ifd), 64);
    uint32_t images = 0;
    uint64_t list = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // A directory entry has 12 bytes: tag (2), type (2), count (4) and value (4), so the value
        // is at e + 8.
        const uint64_t e = ifd + 2 + uint64_t(i) * 12;
        if (e + 2 > segSize) break;
        const uint32_t tag = u16(e);
        // 0xB001 holds the number of images and 0xB002 the offset of the image list; both are
        // needed.
        if (tag == 0xB001) images = u32(e + 8);
        else if (tag == 0xB002) list = u32(e + 8);
    }
    if (images == 0 || list == 0) return;
    entries.clear();
    for (uint32_t i = 0; i < std::min<uint32_t>(images, 16); ++i) {
        // Each image record has 16 bytes, with the size at 4 and the offset at 8. Records beyond
        // the segment read as size 0 and offset 0, which readDepthFromPhotoBytes skips.
        const uint64_t e = b + list + uint64_t(i) * 16;
        entries.push_back({u32(e + 4), u32(e + 8)});
    }
}

// Whether the property at `at` (an occurrence of `name`) is a real property
// (attribute or opening tag), not the closing tag of the element form.
bool isPropertyStart(const std::string& xmp, size_t at, size_t nameSize) {
    const size_t after = at + nameSize;
    // Accepts name= and <name>; in </name> the character before the name is "/", so the closing
    // tag is not counted as a second item.
    if (after < xmp.size() && xmp[after] == '=') return true;
    return at > 0 && xmp[at - 1] == '<' && after < xmp.size() && xmp[after] == '>';
}

struct DynamicDepthItem {
    std::string mime, semantic;
    uint64_t length = 0;
};

uint64_t parseLength(const std::string& text) {
    uint64_t value = 0;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = uint64_t(text[i] - '0');
        // Tests before multiplying, so the value saturates instead of wrapping. A saturated length
        // cannot pass the file size check on the sum, so a huge number disables Dynamic Depth
        // rather than giving a wrong position.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::numeric_limits<uint64_t>::max();
        value = value * 10 + digit;
    }
    // Text without leading digits, including an absent property, gives 0.
    return value;
}

// The directory items in file order. Each item's own entry runs from the
// "<Container:Item" that opens it (or its Item:Mime when there is none) up
// to where the next item's entry begins, so a neighbour's semantic or length
// is never taken for it.
std::vector<DynamicDepthItem> directoryItems(const std::string& xmp, size_t directory) {
    const std::string mimeName = "Item:Mime";
    std::vector<size_t> mimes;
    for (size_t at = xmp.find(mimeName, directory); at != std::string::npos; at = xmp.find(mimeName, at + 1))
        if (isPropertyStart(xmp, at, mimeName.size())) mimes.push_back(at);
    std::vector<size_t> starts;
    // Lower limit for an opening tag: one found before the preceding Item:Mime belongs to that
    // earlier item.
    size_t previous = directory;
    for (size_t m : mimes) {
        size_t start = m;
        // With Item:Mime at 120 and 300 and opening tags at 100 and 280, the entries start at 100
        // and 280. Without the second tag the search would find 100 again, which is below 121, so
        // the second entry starts at 300.
        const size_t open = xmp.rfind("<Container:Item", m);
        if (open != std::string::npos && open >= previous) start = open;
        starts.push_back(start);
        previous = m + 1;
    }
    std::vector<DynamicDepthItem> items;
    for (size_t i = 0; i < mimes.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : xmp.size();
        const std::string entry = xmp.substr(starts[i], end - starts[i]);
        DynamicDepthItem item;
        item.mime = xmpProperty(xmp, mimeName, mimes[i]);
        // Semantic and length are looked up in the entry's own text, so an absent one comes back
        // empty instead of being found in the next item.
        item.semantic = xmpProperty(entry, "Item:Semantic");
        item.length = parseLength(xmpProperty(entry, "Item:Length"));
        items.push_back(std::move(item));
    }
    return items;
}

bool takeMap(const uint8_t* bytes, size_t size, bool invert, const char* source, DepthMap& map) {
    // The map is replaced only after decoding and inversion are done; on failure it keeps its
    // content.
    DepthMap decoded;
    if (!decodeDepthPicture(bytes, size, decoded)) return false;
    if (invert) invertDepthMap(decoded);
    decoded.source = source;
    map = std::move(decoded);
    return true;
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // Opening at the end makes tellg give the file size. A failed tellg returns -1, which the
    // lower limit below also refuses.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 4 || uint64_t(size) > kMaxWholeFile) return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

bool decodeDepthPicture(const uint8_t* bytes, size_t size, DepthMap& map) {
    // stb_image takes the length as an int, hence the upper limit.
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) return false;
    std::string error;
    if (!checkPictureBytes(bytes, size, error)) return false;
    PnmHeader pnm;
    // PNM files with two bytes per sample take their own path, so the reduction to 8 bits is
    // rounded here.
    if (readPnmHeader(bytes, size, pnm) == PnmHeaderResult::kRead && pnm.bytesPerSample() == 2) {
        std::vector<uint16_t> rgb;
        if (!decodePnm16(bytes, size, pnm, rgb, error)) return false;
        map.width = static_cast<int>(pnm.width);
        map.height = static_cast<int>(pnm.height);
        map.pixels.resize(size_t(map.width) * size_t(map.height));
        // Takes the first sample of each RGB triplet. Division by 257 maps 65535 to 255, and
        // adding 128 rounds: 128 gives 0 and 129 gives 1.
        for (size_t i = 0; i < map.pixels.size(); ++i) map.pixels[i] = static_cast<uint8_t>((rgb[i * 3] + 128u) / 257u);
        return true;
    }
    // The flip setting of stb_image persists between loads, so it is set for this thread to keep
    // the top row first.
    stbi_set_flip_vertically_on_load_thread(0);
    int w = 0, h = 0, channels = 0;
    // The last argument asks for one channel, so colour pictures arrive as grey. The buffer
    // belongs to stb_image and is released after the copy.
    stbi_uc* grey = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 1);
    if (!grey) return false;
    map.width = w;
    map.height = h;
    map.pixels.assign(grey, grey + size_t(w) * size_t(h));
    stbi_image_free(grey);
    return true;
}

void invertDepthMap(DepthMap& map) {
    for (uint8_t& v : map.pixels) v = static_cast<uint8_t>(255 - v);
}

// Finds a property written as name="value" or <name>value</name>, whichever comes first from start
// on. The value is returned raw, without decoding entities. An absent property and one without its
// closing mark both give an empty string, but foundAt is written only when an opening was found.
std::string xmpProperty(const std::string& xmp, const std::string& name, size_t start, size_t* foundAt) {
    const size_t attr = xmp.find(name + "=\"", start);
    const size_t elem = xmp.find("<" + name + ">", start);
    if (attr == std::string::npos && elem == std::string::npos) return {};
    if (attr != std::string::npos && (elem == std::string::npos || attr < elem)) {
        if (foundAt) *foundAt = attr;
        // Both forms add two characters to the name, =" here and the angle brackets below, so the
        // same step reaches the value.
        const size_t from = attr + name.size() + 2;
        const size_t to = xmp.find('"', from);
        return to == std::string::npos ? std::string() : xmp.substr(from, to - from);
    }
    if (foundAt) *foundAt = elem;
    const size_t from = elem + name.size() + 2;
    const size_t to = xmp.find("</" + name + ">", from);
    return to == std::string::npos ? std::string() : xmp.substr(from, to - from);
}

bool readDepthMapFile(const std::string& path, DepthMap& map) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) return false;
    DepthMap decoded;
    if (!decodeDepthPicture(bytes.data(), bytes.size(), decoded)) return false;
    decoded.source = "Depth map file";
    map = std::move(decoded);
    return true;
}

bool readDepthFromPhoto(const std::string& path, DepthMap& map) {
    {
        // Two bytes are enough to turn away anything that is not a JPEG before the whole file is
        // loaded.
        std::ifstream head(path, std::ios::binary);
        uint8_t magic[2] = {0, 0};
        if (!head || !head.read(reinterpret_cast<char*>(magic), 2) || magic[0] != 0xFF || magic[1] != 0xD8) return false;
    }
    std::vector<uint8_t> file;
    return readWholeFile(path, file) && readDepthFromPhotoBytes(file.data(), file.size(), map);
}

bool readDepthFromPhotoBytes(const uint8_t* file, size_t fileSize, DepthMap& map) {
    if (!file || fileSize <= 3 || file[0] != 0xFF || file[1] != 0xD8) return false;

    std::string xmp, extension;
    size_t mpfBase = 0;
    std::vector<MpEntry> mpEntries;
    size_t p = 2;
    while (p + 4 <= fileSize) {
        if (file[p] != 0xFF) break;
        const uint8_t marker = file[p + 1];
        // These markers stand alone without a length field, so only their two bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            p += 2;
            continue;
        }
        // End of image or start of scan: the metadata segments lie before this point and
        // compressed data follows.
        if (marker == 0xD9 || marker == 0xDA) break;
        const size_t length = size_t(file[p + 2]) << 8 | file[p + 3];
        // The length counts its own two bytes, so less than 2 would make payloadSize wrap. The
        // second test keeps the payload inside the file, on which the reads below depend.
        if (length < 2 || p + 2 + length > fileSize) break;
        const uint8_t* payload = file + p + 4;
        const size_t payloadSize = length - 2;
        // Requires at least one byte of text after the 29-byte identifier.
        if (marker == 0xE1 && payloadSize > 29 && startsWith(payload, payloadSize, kXmpId, 29)) {
            xmp.append(reinterpret_cast<const char*>(payload) + 29, payloadSize - 29);
        } else if (marker == 0xE1 && payloadSize > 75 && startsWith(payload, payloadSize, kExtendedXmpId, 35)) {
            // A chunk's place in the extension text comes from the file: it is
            // held to the file's size, so a damaged offset cannot make the
            // text grow beyond what the file could fill.
            const uint64_t offset = be32(payload + 71);
            const size_t dataSize = payloadSize - 75;
            if (offset + dataSize <= fileSize) {
                // Chunks may come in any order: one of 50 bytes at offset 100 grows the text to
                // 150, and NULs hold the gap until earlier chunks fill it.
                if (extension.size() < offset + dataSize) extension.resize(size_t(offset) + dataSize, '\0');
                std::memcpy(extension.data() + offset, payload + 75, dataSize);
            }
        } else if (marker == 0xE2 && payloadSize > 8 && std::memcmp(payload, "MPF\0", 4) == 0) {
            readMpfIndex(payload, payloadSize, p + 4, mpfBase, mpEntries);
        }
        p += 2 + length;
    }
    // Joined into one text so that the lookups below find a property in either part.
    xmp += extension;

    // Google depth: the map as Base64 inside the XMP.
    const std::string gdepth = xmpProperty(xmp, "GDepth:Data");
    if (!gdepth.empty()) {
        const std::vector<uint8_t> bytes = base64Decode(gdepth);
        // Every format other than RangeLinear is inverted, also when the property is absent. If
        // the data does not decode, the search goes on with the next source.
        if (!bytes.empty() && takeMap(bytes.data(), bytes.size(), xmpProperty(xmp, "GDepth:Format") != "RangeLinear",
                                      "Depth map stored in the photo (Google depth)", map))
            return true;
    }

    // Dynamic Depth: the items after the primary image lie one after another
    // at the end of the file.
    const size_t directory = xmp.find("Container:Directory");
    if (xmp.size() > 18 && directory != std::string::npos) {
        const std::vector<DynamicDepthItem> items = directoryItems(xmp, directory);
        uint64_t sum = 0;
        bool overflow = false;
        // Item 0 is the primary image, so its length is left out of the sum.
        for (size_t i = 1; i < items.size(); ++i) {
            if (items[i].length > std::numeric_limits<uint64_t>::max() - sum) overflow = true;
            else sum += items[i].length;
        }
        if (items.size() >= 2 && !overflow && sum != 0 && sum < fileSize) {
            // Positions are counted back from the end: in a file of 1000 bytes with items of 200
            // and 100, the first starts at 700 and the second at 900.
            uint64_t start = fileSize - sum;
            for (size_t i = 1; i < items.size(); ++i) {
                const uint64_t length = items[i].length;
                if (contains(items[i].semantic, "Depth") && length > 0 && start + length <= fileSize &&
                    takeMap(file + start, size_t(length), xmpProperty(xmp, "DepthMap:Format") != "RangeLinear",
                            "Depth map stored in the photo (Dynamic Depth)", map))
                    return true;
                // Items that are not depth, or did not decode, still take up space, so the
                // position moves past them too.
                start += length;
            }
        }
    }

    // Apple portrait: an auxiliary image of the Multi-Picture index.
    for (size_t i = 1; i < mpEntries.size(); ++i) {
        const MpEntry& e = mpEntries[i];
        // Offset and size are 32-bit values added in 64 bits, so the sum cannot wrap before it is
        // compared with the file size.
        if (e.offset == 0 || e.size < 64 || mpfBase + e.offset + e.size > fileSize) continue;
        const uint8_t* image = file + mpfBase + e.offset;
        // Only the first 64 KiB are searched for the words that tell the image's kind; the full
        // image is still passed to the decoder.
        const std::string_view head(reinterpret_cast<const char*>(image), size_t(std::min<uint64_t>(e.size, 65536)));
        // Leaving out the first letter matches both "Disparity" and "disparity".
        const bool disparity = contains(head, "isparity");
        if (!disparity && !contains(head, "depthData") && !contains(head, "apdi:") && !contains(head, "DepthData"))
            continue;
        // Gain maps and portrait mattes are auxiliary images too; they are passed over even if a
        // depth word also occurs in their head.
        if (contains(head, "hdrgainmap") || contains(head, "PortraitEffectsMatte")) continue;
        // Disparity grows towards the camera while depth grows away from it, so only disparity is
        // inverted.
        if (takeMap(image, size_t(e.size), disparity,
                    disparity ? "Disparity map stored in the photo (Apple portrait)"
                              : "Depth map stored in the photo (Apple portrait)",
                    map))
            return true;
    }
    return false;
}
