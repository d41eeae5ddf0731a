// Depth maps inside portrait photos (GDepth, Dynamic Depth, Multi-Picture
// Format), separate depth files, and the EXIF camera data, on JPEG files the
// tests assemble segment by segment; damaged photos end where an inaccessible
// page begins, so a read past them stops the test.
#include "grade/depth_map.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "grade/base64.h"
#include "grade/exif_reader.h"
#include "tests/grade/photo_fixture.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/temp_folder.h"

namespace pf = photo_fixture;
using pf::Bytes;
using test_support::TempFolder;

namespace {

// Carries no depth data of its own, which the tests that expect a refusal rely on; depth is added
// to it as segments, trailing bytes or further pictures.
Bytes primaryJpeg() { return pf::jpeg(32, 24, pf::flatRgb(32, 24, 200, 120, 40)); }
// A depth picture: 16 x 8 grey ramp, stored as PNG.
Bytes depthPng() { return pf::png(16, 8, 1, pf::greyRamp(16, 8)); }

// Returns the path as a string, the form the readers take. The loops below save under one name
// again and again, each time replacing the earlier bytes.
std::string saved(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const auto path = folder.file(name);
    test_support::writeFile(path, bytes);
    return path.string();
}

// The first row of a decoded depth map: 0 at the left for the ramp, 255 when inverted.
int leftValue(const DepthMap& map) { return map.pixels.empty() ? -1 : map.pixels[0]; }

// The MIME type says image/png whatever data holds; one test passes JPEG bytes. An empty format
// still writes the attribute, with an empty value.
std::string gdepthXmp(const std::string& format, const std::string& data) {
    return "<x:xmpmeta><rdf:RDF><rdf:Description GDepth:Format=\"" + format + "\" GDepth:Mime=\"image/png\" "
           "GDepth:Data=\"" + data + "\"/></rdf:RDF></x:xmpmeta>";
}

}  // namespace

TEST(DepthFromPhoto, GoogleDepthIsInvertedUnlessRangeLinear) {
    TempFolder folder;
    const std::string data = base64Encode(depthPng());
    struct Case {
        const char* format;
        int left;
    };
    // The ramp is 0 at its left edge, so 255 there means the map was inverted (255 - 0). An empty
    // format is handled like RangeInverse; of the three, only RangeLinear keeps the values as
    // stored.
    for (const Case& c : {Case{"RangeInverse", 255}, Case{"RangeLinear", 0}, Case{"", 255}}) {
        const std::string path = saved(folder, "g.jpg", pf::withSegments(primaryJpeg(), {pf::xmpSegment(gdepthXmp(c.format, data))}));
        DepthMap map;
        ASSERT_TRUE(readDepthFromPhoto(path, map)) << c.format;
        EXPECT_EQ(map.width, 16);
        EXPECT_EQ(map.height, 8);
        EXPECT_EQ(leftValue(map), c.left) << c.format;
        EXPECT_EQ(map.source, "Depth map stored in the photo (Google depth)");
    }
}

TEST(DepthFromPhoto, GoogleDepthSplitOverExtendedXmpInAnyOrder) {
    TempFolder folder;
    // The format stands in the main packet and the data in the extended one, so neither is enough
    // alone and the reader has to combine them.
    const std::string main = "<rdf:Description GDepth:Format=\"RangeLinear\"/>";
    const std::string extended = "<rdf:Description GDepth:Data=\"" + base64Encode(depthPng()) + "\"/>";
    std::vector<Bytes> segments = {pf::xmpSegment(main)};
    for (auto& s : pf::extendedXmpSegments(extended, 40, true)) segments.push_back(s);
    // A damaged chunk whose offset lies far beyond the file is ignored, not allocated.
    Bytes wild = pf::extendedXmpSegments("<junk/>", 100, false)[0];
    // In an extended XMP segment the chunk offset comes after the marker and segment length (4
    // bytes), the namespace name with its zero byte (35), the GUID (32) and the full length (4),
    // so it starts at byte 75. The bytes written there are big-endian and make 0xFFFFFF00, or
    // 4,294,967,040.
    const size_t offsetAt = 4 + 35 + 32 + 4;
    wild[offsetAt] = 0xFF;
    wild[offsetAt + 1] = 0xFF;
    wild[offsetAt + 2] = 0xFF;
    wild[offsetAt + 3] = 0x00;
    segments.push_back(wild);
    const std::string path = saved(folder, "ext.jpg", pf::withSegments(primaryJpeg(), segments));
    DepthMap map;
    ASSERT_TRUE(readDepthFromPhoto(path, map));
    // A 0 at the left means that RangeLinear from the main packet was applied to the data joined
    // from the chunks, and that the wild chunk did not disturb the joining.
    EXPECT_EQ(leftValue(map), 0);
    EXPECT_EQ(map.width, 16);
}

TEST(DepthFromPhoto, DynamicDepthItemsAreReadFromTheEndOfTheFile) {
    TempFolder folder;
    // Depth 20,000 bytes and Confidence 10,000 bytes after the primary picture:
    // the depth is read from size - 30,000 to size - 10,000.
    Bytes depth = depthPng();
    // Zero bytes after the end of the PNG bring the item up to the length its directory entry
    // states, so the decoder has to accept bytes behind the picture.
    depth.resize(20000, 0);
    // This picture is 4 pixels wide, so taking the wrong item would fail the check for a width of
    // 16.
    Bytes confidence = pf::png(4, 4, 1, Bytes(16, 77));
    confidence.resize(10000, 0);
    const std::string attributes =
        "<Container:Directory><rdf:Seq>"
        "<rdf:li><Container:Item Item:Mime=\"image/jpeg\" Item:Semantic=\"Primary\"/></rdf:li>"
        "<rdf:li><Container:Item Item:Semantic=\"Depth\" Item:Mime=\"image/png\" Item:Length=\"20000\"/></rdf:li>"
        "<rdf:li><Container:Item Item:Mime=\"image/png\" Item:Semantic=\"Confidence\" Item:Length=\"10000\"/></rdf:li>"
        "</rdf:Seq></Container:Directory><DepthMap:Format>RangeInverse</DepthMap:Format>";
    // The same directory written with child elements; the primary item has a
    // Semantic only, so the depth item's Length must not be taken for it.
    const std::string elements =
        "<Container:Directory><rdf:Seq>"
        "<rdf:li><Container:Item><Item:Mime>image/jpeg</Item:Mime><Item:Semantic>Primary</Item:Semantic></Container:Item></rdf:li>"
        "<rdf:li><Container:Item><Item:Semantic>Depth</Item:Semantic><Item:Mime>image/png</Item:Mime><Item:Length>20000</Item:Length></Container:Item></rdf:li>"
        "<rdf:li><Container:Item><Item:Length>10000</Item:Length><Item:Mime>image/png</Item:Mime><Item:Semantic>Confidence</Item:Semantic></Container:Item></rdf:li>"
        "</rdf:Seq></Container:Directory><DepthMap:Format>RangeLinear</DepthMap:Format>";
    struct Case {
        const std::string* xmp;
        int left;
    };
    // Both directories describe the same trailing bytes. Their formats differ, so the left value,
    // 255 or 0, also shows that the format was read in each case.
    for (const Case& c : {Case{&attributes, 255}, Case{&elements, 0}}) {
        Bytes file = pf::withSegments(primaryJpeg(), {pf::xmpSegment(*c.xmp)});
        // The items must follow in directory order with nothing behind them, because their
        // positions are counted back from the end of the file: the depth ends where the 10,000
        // confidence bytes start.
        file.insert(file.end(), depth.begin(), depth.end());
        file.insert(file.end(), confidence.begin(), confidence.end());
        const std::string path = saved(folder, "dd.jpg", file);
        DepthMap map;
        ASSERT_TRUE(readDepthFromPhoto(path, map));
        EXPECT_EQ(map.source, "Depth map stored in the photo (Dynamic Depth)");
        EXPECT_EQ(map.width, 16);
        EXPECT_EQ(leftValue(map), c.left);
    }
}

TEST(DepthFromPhoto, DynamicDepthLengthsThatOverflowAreRefused) {
    TempFolder folder;
    // Added in 64 bits, the two lengths wrap: 18446744073709551000 + 1000 - 2^64 = 384. Comparing
    // only that sum with the file size could make the items look as if they fit, so the refusal
    // has to come from a check that the wrap cannot fool.
    const std::string xmp =
        "<Container:Directory>"
        "<Container:Item Item:Mime=\"image/jpeg\" Item:Semantic=\"Primary\"/>"
        "<Container:Item Item:Mime=\"image/png\" Item:Semantic=\"Depth\" Item:Length=\"18446744073709551000\"/>"
        "<Container:Item Item:Mime=\"image/png\" Item:Semantic=\"Confidence\" Item:Length=\"1000\"/>"
        "</Container:Directory>";
    Bytes file = pf::withSegments(primaryJpeg(), {pf::xmpSegment(xmp)});
    const Bytes depth = depthPng();
    file.insert(file.end(), depth.begin(), depth.end());
    const std::string path = saved(folder, "wrap.jpg", file);
    DepthMap map;
    // A value to recognise later: a failed read has to leave the caller's map as it was.
    map.source = "before";
    EXPECT_FALSE(readDepthFromPhoto(path, map));
    EXPECT_EQ(map.source, "before");
}

TEST(DepthFromPhoto, PortraitAuxiliaryImagesByTheirFirstBytes) {
    TempFolder folder;
    // Builds a picture of a single grey with the marker text in a JPEG comment segment (0xFE). The
    // grey tells afterwards which picture was decoded.
    const auto aux = [](const std::string& marker, uint8_t value) {
        Bytes comment(marker.begin(), marker.end());
        return pf::withSegments(pf::jpeg(16, 8, pf::flatRgb(16, 8, value, value, value)), {pf::segment(0xFE, comment)});
    };
    // This marker also contains the word depthData, so a plain search for that word would pick the
    // matte. Its grey of 10 would then show up as 10 or 245 instead of the 195 expected below.
    const Bytes matte = aux("urn:com:apple:photo:2019:aux:portraiteffectsmatte PortraitEffectsMatte depthData", 10);
    const Bytes disparity = aux("urn:com:apple:photo:2018:aux:disparity", 60);
    const Bytes depth = aux("apdi:DepthData", 60);

    DepthMap map;
    ASSERT_TRUE(readDepthFromPhoto(saved(folder, "p1.jpg", pf::withMultiPicture(primaryJpeg(), {matte, disparity})), map));
    EXPECT_EQ(map.source, "Disparity map stored in the photo (Apple portrait)");
    EXPECT_NEAR(leftValue(map), 255 - 60, 3);  // disparity is inverted; the matte was never taken

    // The map from the read above is used again, so success has to replace its source and pixels.
    // Depth, unlike disparity, keeps its values: 60 stays 60, give or take the JPEG loss of up to
    // 3 levels.
    ASSERT_TRUE(readDepthFromPhoto(saved(folder, "p2.jpg", pf::withMultiPicture(primaryJpeg(), {depth})), map));
    EXPECT_EQ(map.source, "Depth map stored in the photo (Apple portrait)");
    EXPECT_NEAR(leftValue(map), 60, 3);

    DepthMap untouched;
    untouched.source = "before";
    // A matte on its own does not count as a depth map, so the read fails rather than falling back
    // to it.
    EXPECT_FALSE(readDepthFromPhoto(saved(folder, "p3.jpg", pf::withMultiPicture(primaryJpeg(), {matte})), untouched));
    EXPECT_EQ(untouched.source, "before");
}

// Covers a JPEG without depth, a picture that is no JPEG and a missing file. The PNG is the same
// one that serves as a good depth map elsewhere, so it is refused here for not being a photo with
// depth inside, not for being unreadable.
TEST(DepthFromPhoto, PhotosWithoutDepthLeaveTheMapAlone) {
    TempFolder folder;
    DepthMap map;
    map.width = 3;
    map.source = "before";
    EXPECT_FALSE(readDepthFromPhoto(saved(folder, "plain.jpg", primaryJpeg()), map));
    EXPECT_FALSE(readDepthFromPhoto(saved(folder, "a.png", depthPng()), map));
    EXPECT_FALSE(readDepthFromPhoto(folder.file("missing.jpg").string(), map));
    EXPECT_EQ(map.width, 3);
    EXPECT_EQ(map.source, "before");
}

// A photo whose depth map is a JPEG frame no scan writes (its pixels would be
// whatever the decoding library's memory held) carries no depth map; the
// same photo with a sound depth map, and the depth map file itself, as before.
TEST(DepthFromPhoto, ADepthMapNoScanWritesIsLeftOut) {
    const std::filesystem::path hostile = std::filesystem::path(OXTALINE_TEST_FIXTURES) / "hostile";
    const Bytes unwritten = test_support::readFile(hostile / "decode_stb/jpeg-progressive-frame-without-scan-no-dqt-17-bytes.jpg");
    // Only the embedded map is bad; the photo around it is the usual primary picture, so the
    // refusal has to come from decoding the map.
    const Bytes carrying = pf::withSegments(primaryJpeg(), {pf::xmpSegment(gdepthXmp("RangeInverse", base64Encode(unwritten)))});
    const Bytes sound = pf::withSegments(primaryJpeg(), {pf::xmpSegment(gdepthXmp("RangeInverse", base64Encode(depthPng())))});
    // One photo is assembled here and the other comes whole from the fixtures. Width 3 and the
    // empty pixels show that nothing of the half-described map reached the caller.
    for (const Bytes& photo : {carrying, test_support::readFile(hostile / "depth_map/photo-gdepth-map-progressive-frame-without-scan-497-bytes.jpg")}) {
        const test_support::GuardedBytes guarded = test_support::bytesBeforeGuardPage(photo);
        DepthMap map;
        map.width = 3;
        EXPECT_FALSE(readDepthFromPhotoBytes(guarded.data, guarded.size, map));
        EXPECT_EQ(map.width, 3);
        EXPECT_TRUE(map.pixels.empty());
    }
    // The counterpart with a good PNG shows that the refusals above come from the map and not from
    // the way the photo is built or guarded.
    const test_support::GuardedBytes guarded = test_support::bytesBeforeGuardPage(sound);
    DepthMap map;
    ASSERT_TRUE(readDepthFromPhotoBytes(guarded.data, guarded.size, map));
    EXPECT_EQ(map.width, 16);
    TempFolder folder;
    DepthMap file;
    // The same bytes are refused when opened directly as a depth file, so both ways in reject a
    // frame without a scan.
    EXPECT_FALSE(readDepthMapFile(saved(folder, "unwritten.jpg", unwritten), file));
    EXPECT_TRUE(file.pixels.empty());
}

TEST(DepthMapFile, ColourPicturesBecomeGrey) {
    TempFolder folder;
    DepthMap map;
    ASSERT_TRUE(readDepthMapFile(saved(folder, "d.png", pf::png(8, 4, 3, pf::flatRgb(8, 4, 255, 255, 255))), map));
    EXPECT_EQ(map.source, "Depth map file");
    // 8 x 4 pixels of three channels become 32 single bytes. White stays 255, which also shows
    // that a separate depth file is not inverted.
    EXPECT_EQ(map.pixels, Bytes(32, 255));
    EXPECT_FALSE(readDepthMapFile(saved(folder, "junk.png", Bytes(100, 7)), map));
}

TEST(XmpProperty, AttributeOrElementWhicheverComesFirst) {
    // Positions in this string: the attribute name starts at 3 and the element's opening bracket
    // at 14. The x:Q element is never closed.
    const std::string xmp = "<a x:P=\"one\"/><x:P>two</x:P><x:Q>open";
    size_t at = 0;
    EXPECT_EQ(xmpProperty(xmp, "x:P", 0, &at), "one");
    EXPECT_EQ(at, 3u);
    // Starting at 5 skips the attribute at 3 and finds the element. The reported position is that
    // of the bracket for an element, but of the name itself for an attribute.
    EXPECT_EQ(xmpProperty(xmp, "x:P", 5, &at), "two");
    EXPECT_EQ(at, 14u);
    // An element without its closing tag gives an empty string, the same result as a name that
    // does not occur.
    EXPECT_EQ(xmpProperty(xmp, "x:Q"), "");
    EXPECT_EQ(xmpProperty(xmp, "x:R"), "");
}

TEST(ExifStrings, CameraDataFromIfd0AndTheExifIfd) {
    TempFolder folder;
    // An entry gives either a text or a fraction: 28 over 10 is read back as 2.8 and 7 over 2 as
    // 3.5. The last field, when true, puts the entry in the Exif IFD instead of IFD0.
    const std::vector<pf::ExifTag> tags = {
        {271, 2, "Canon  ", 0, 1, false},
        {272, 2, "EOS 30D", 0, 1, false},
        {33437, 5, "", 28, 10, true},
        {37386, 5, "", 50, 1, true},
        {37382, 5, "", 7, 2, true},
        {41989, 3, "", 80, 1, true},
        {42036, 2, "EF50mm f/1.8 II", 0, 1, true},
    };
    ImageData image;
    image.pixels = {1, 2, 3};
    ASSERT_TRUE(readExifStrings(saved(folder, "e.jpg", pf::withSegments(primaryJpeg(), {pf::exifSegment(tags)})), image));
    // The stored text ends in two spaces, which the reader trims.
    EXPECT_EQ(image.cameraMake, "Canon");
    EXPECT_EQ(image.cameraModel, "EOS 30D");
    EXPECT_EQ(image.lensModel, "EF50mm f/1.8 II");
    EXPECT_FLOAT_EQ(image.aperture, 2.8f);
    EXPECT_FLOAT_EQ(image.focalLength, 50.0f);
    EXPECT_FLOAT_EQ(image.focalLength35, 80.0f);
    EXPECT_FLOAT_EQ(image.subjectDistance, 3.5f);
    // The pixels were filled before the read: reading camera data into a loaded image must not
    // touch them.
    EXPECT_EQ(image.pixels, (Bytes{1, 2, 3}));

    // Only the Exif IFD: focal length and aperture are still found.
    ASSERT_TRUE(readExifStrings(saved(folder, "f.jpg", pf::withSegments(primaryJpeg(), {pf::exifSegment({tags[2], tags[3]})})), image));
    // The make from the first read is gone, so an image can be read into again without carrying
    // old camera data over.
    EXPECT_EQ(image.cameraMake, "");
    EXPECT_FLOAT_EQ(image.focalLength, 50.0f);

    // A zero denominator reads as 0; a PNG has no TIFF header at its start.
    EXPECT_FALSE(readExifStrings(saved(folder, "z.jpg", pf::withSegments(primaryJpeg(), {pf::exifSegment({{37386, 5, "", 50, 0, true}})})), image));
    // The field held 50 from the read before. The depth readers leave the map alone on failure,
    // but this one has reset the field although it returned false.
    EXPECT_EQ(image.focalLength, 0.0f);
    EXPECT_FALSE(readExifStrings(saved(folder, "p.png", depthPng()), image));
    // Three bytes end inside a marker, before there is any segment length to read.
    EXPECT_FALSE(readExifStrings(saved(folder, "tiny.jpg", Bytes{0xFF, 0xD8, 0xFF}), image));
}

// Photos with every form of depth data and an EXIF block, cut at every
// length and with every offset field pointing at the end: the readers stay
// within the bytes they were given.
TEST(DepthFromPhoto, DamagedPhotosAreReadWithinTheirBytes) {
    const std::vector<pf::ExifTag> tags = {
        {271, 2, "Canon", 0, 1, false},
        {37386, 5, "", 50, 1, true},
        {42036, 2, "EF50mm f/1.8 II", 0, 1, true},
    };
    const Bytes depth = depthPng();
    // The stated length is the exact size of the PNG, which is appended last and found by counting
    // back from the end of the file.
    const std::string directory =
        "<Container:Directory><Container:Item Item:Mime=\"image/jpeg\" Item:Semantic=\"Primary\"/>"
        "<Container:Item Item:Mime=\"image/png\" Item:Semantic=\"Depth\" Item:Length=\"" +
        std::to_string(depth.size()) + "\"/></Container:Directory>";
    Bytes dynamicDepth = pf::withSegments(primaryJpeg(), {pf::exifSegment(tags), pf::xmpSegment(directory)});
    dynamicDepth.insert(dynamicDepth.end(), depth.begin(), depth.end());
    // The short marker is enough for this picture to count as depth; the check of found after the
    // loops depends on that.
    const Bytes aux = pf::withSegments(pf::jpeg(16, 8, pf::flatRgb(16, 8, 60, 60, 60)),
                                       {pf::segment(0xFE, Bytes{'a', 'p', 'd', 'i', ':'})});
    const std::vector<Bytes> photos = {
        dynamicDepth,
        pf::withSegments(primaryJpeg(), {pf::xmpSegment(gdepthXmp("RangeInverse", base64Encode(depth)))}),
        pf::withMultiPicture(primaryJpeg(), {aux}),
    };
    // Counts the undamaged photos that give a depth map. All three must, or the damage below would
    // be done to photos whose depth the reader never reaches.
    size_t found = 0;
    for (const Bytes& photo : photos) {
        {
            const test_support::GuardedBytes whole = test_support::bytesBeforeGuardPage(photo);
            DepthMap map;
            found += readDepthFromPhotoBytes(whole.data, whole.size, map) ? 1 : 0;
        }
        // Lengths run from 0, an empty file, to one byte short of the whole. Each cut is copied so
        // that the guard page follows its last byte directly. The results are ignored, since a
        // damaged photo may or may not still give a map; the test fails by crashing.
        for (size_t keep = 0; keep < photo.size(); ++keep) {
            const test_support::GuardedBytes cut =
                test_support::bytesBeforeGuardPage(Bytes(photo.begin(), photo.begin() + long(keep)));
            DepthMap map;
            readDepthFromPhotoBytes(cut.data, cut.size, map);
            ImageData image;
            readExifBytes(cut.data, cut.size, image);
        }
        // Every 32-bit field read as an offset pointing one byte short of the end.
        for (size_t at = 2; at + 4 <= photo.size(); ++at) {
            // A fresh copy each time means one damaged place per pass. Copying the whole photo for
            // every position makes the time grow with the square of its size, so the pictures used
            // here should stay small.
            Bytes bent = photo;
            const uint32_t end = uint32_t(photo.size() - 1);
            // Big-endian, highest byte first: for a photo of 1000 bytes the field becomes 999, or
            // 00 00 03 E7. One byte can be read there, but a value of two or more would run into
            // the guard page.
            bent[at] = uint8_t(end >> 24);
            bent[at + 1] = uint8_t(end >> 16);
            bent[at + 2] = uint8_t(end >> 8);
            bent[at + 3] = uint8_t(end);
            const test_support::GuardedBytes guarded = test_support::bytesBeforeGuardPage(bent);
            DepthMap map;
            readDepthFromPhotoBytes(guarded.data, guarded.size, map);
            ImageData image;
            readExifBytes(guarded.data, guarded.size, image);
        }
    }
    EXPECT_EQ(found, photos.size());
    ImageData image;
    const test_support::GuardedBytes whole = test_support::bytesBeforeGuardPage(dynamicDepth);
    // Confirms that the EXIF block in the first photo is readable when whole, so the damage loops
    // did exercise the EXIF reader.
    ASSERT_TRUE(readExifBytes(whole.data, whole.size, image));
    EXPECT_EQ(image.cameraMake, "Canon");
    EXPECT_EQ(image.lensModel, "EF50mm f/1.8 II");
}
