/*
 * Exercises the sidecar writer on three points: the path it derives from the picture's path, the
 * text it builds from the metadata, and its treatment of a file already standing at that path.
 * Path and text are checked in memory, while the writing tests use a temporary folder and compare
 * the file on disk with the generated text. An existing sidecar may be replaced only if it is
 * recognised as our own; a refusal leaves its bytes alone and fills the error text.
 */
#include "grade/xmp_sidecar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/support/temp_folder.h"

using test_support::readTextFile;
using test_support::TempFolder;
using test_support::writeTextFile;

namespace {

// A closing newline adds no empty entry, so a count of 15 means 15 lines of text.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(XmpSidecar, PathReplacesTheFileExtension) {
    struct Case {
        const char* image;
        const char* sidecar;
    };
    // Just the last extension of the last path part goes: a.b.jpg keeps its first dot, and the dot
    // in the folder my.shots does not count, so photo simply gains .xmp.
    const Case cases[] = {{"/shots/IMG_1.CR2", "/shots/IMG_1.xmp"},
                          {"/shots/photo", "/shots/photo.xmp"},
                          {"/my.shots/photo", "/my.shots/photo.xmp"},
                          {"a.b.jpg", "a.b.xmp"}};
    for (const Case& c : cases) EXPECT_EQ(xmpSidecarPath(c.image), c.sidecar);
}

TEST(XmpSidecar, FifteenLinesWithEscapedTexts) {
    ImageMetadata m;
    setMetadataText(m.title, "Dawn <1>");
    setMetadataText(m.copyright, "Smith & Jones");
    setMetadataText(m.keywords, "fjord,dawn");
    const std::string text = xmpSidecarText(m);
    const auto l = lines(text);
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(l[0], "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>");
    EXPECT_EQ(l[6], "      <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Dawn &lt;1&gt;</rdf:li></rdf:Alt></dc:title>");
    EXPECT_EQ(l[8], "      <dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>Smith &amp; Jones</rdf:li></rdf:Alt></dc:rights>");
    EXPECT_EQ(l[10], "      <dc:subject><rdf:Bag><rdf:li>fjord,dawn</rdf:li></rdf:Bag></dc:subject>");
    EXPECT_EQ(l[14], "<?xpacket end='w'?>");

    // An empty field keeps its line, so the line positions do not depend on which texts are set.
    const auto empty = lines(xmpSidecarText(ImageMetadata{}));
    EXPECT_EQ(empty[7], "      <dc:creator><rdf:Seq><rdf:li></rdf:li></rdf:Seq></dc:creator>");
}

TEST(XmpSidecar, WritesAndOverwritesItsOwnSidecar) {
    TempFolder dir;
    const std::string image = dir.file("IMG_2.CR2").string();
    ImageMetadata m;
    setMetadataText(m.title, "First");
    std::string error;
    ASSERT_TRUE(writeXmpSidecar(image, m, &error)) << error;
    // The title changes between the writes, so the first sidecar must be recognised as ours
    // although its content differs from the new text.
    setMetadataText(m.title, "Second");
    ASSERT_TRUE(writeXmpSidecar(image, m, &error)) << error;
    EXPECT_EQ(readTextFile(dir.file("IMG_2.xmp")), xmpSidecarText(m));
}

TEST(XmpSidecar, NeverReplacesASidecarAnotherProgramWrote) {
    TempFolder dir;
    const std::string image = dir.file("IMG_3.NEF").string();
    const std::string sidecar = dir.file("IMG_3.xmp").string();
    const std::string foreign =
        "<?xpacket begin='\xef\xbb\xbf' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Other'>\n"
        "<rdf:RDF><rdf:Description crs:Exposure2012='+0.50'/></rdf:RDF>\n"
        "</x:xmpmeta>\n<?xpacket end='w'?>\n";
    // Three files that must not pass as ours: another program's packet, an empty file, and our own
    // text without its first ten characters.
    for (const std::string& existing : {foreign, std::string(), xmpSidecarText(ImageMetadata{}).substr(10)}) {
        writeTextFile(sidecar, existing);
        std::string error;
        EXPECT_FALSE(writeXmpSidecar(image, ImageMetadata{}, &error));
        // Searching from position 0 makes this a test of the beginning; the reason in brackets is
        // left open.
        EXPECT_EQ(error.rfind("Cannot write XMP: " + sidecar + " (", 0), 0u) << error;
        EXPECT_EQ(readTextFile(sidecar), existing);
    }
}

TEST(XmpSidecar, ReportsAFolderItCannotWrite) {
    std::string error;
    EXPECT_FALSE(writeXmpSidecar("/no/such/folder/p.jpg", ImageMetadata{}, &error));
    EXPECT_EQ(error, "Cannot write XMP: /no/such/folder/p.xmp");
}
