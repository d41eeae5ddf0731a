#include "grade/image_paths.h"

#include <gtest/gtest.h>

struct PathCase {
    const char* path;
    const char* stem;
    const char* extension;
};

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
