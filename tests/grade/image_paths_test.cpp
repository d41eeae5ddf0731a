/*
 * Runs the path helpers over tables of literal paths, none of which is created on disk first. The
 * first test fixes how a path is cut into stem and extension. The second uses that last extension
 * to sort paths into raw, picture or neither, and pins the extension lists.
 */
#include "grade/image_paths.h"

#include <gtest/gtest.h>

struct PathCase {
    const char* path;
    const char* stem;
    const char* extension;
};

// The stem ends at the last dot after the last slash or backslash, so .hidden has an empty stem.
TEST(ImagePaths, StemAndLowerCaseExtension) {
    const PathCase cases[] = {
        {"/shots/IMG_1.CR2", "IMG_1", "cr2"},
        {"C:\\shots\\frame.Tiff", "frame", "tiff"},
        {"C:/docs/notes", "notes", ""},
        {"/a/archive.tar.GZ", "archive.tar", "gz"},
        {"/home/user/.hidden", "", "hidden"},
        {"plain", "plain", ""},
        {"/folder.d/noext", "noext", "d/noext"},  // the last "." anywhere in the path
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileStem(c.path), c.stem) << c.path;
        EXPECT_EQ(fileExtensionLower(c.path), c.extension) << c.path;
    }
}

TEST(ImagePaths, RawAndPictureTablesByLowerCasedExtension) {
    struct Case {
        const char* path;
        bool raw, image;
    };
    // Only the last extension counts: a.cr2.txt is not raw, and look.cube.png is a picture.
    const Case cases[] = {
        {"photo.DNG", true, false},   {"photo.Cr3", true, false},  {"x.erf", true, false},
        {"scan.TIF", false, true},    {"a.jpeg", false, true},     {"a.pgm", false, true},
        {"picture.webp", false, false}, {"noext", false, false},   {"/my.dir/file", false, false},
        {"look.cube.png", false, true}, {"a.cr2.txt", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isRawFile(c.path), c.raw) << c.path;
        EXPECT_EQ(isImageFile(c.path), c.image) << c.path;
    }
    // Compared as whole strings, so reordering entries fails too.
    EXPECT_EQ(rawExtensionList(), "cr2,cr3,nef,nrw,arw,srf,sr2,dng,orf,rw2,raf,pef,srw,x3f,mrw,3fr,fff,mef,mos,dcr,kdc,erf");
    EXPECT_EQ(imageExtensionList(), "jpg,jpeg,png,tif,tiff,bmp,tga,hdr,psd,gif,pic,pnm,ppm,pgm");
    EXPECT_EQ(allImageExtensionList(), imageExtensionList() + "," + rawExtensionList());
}
