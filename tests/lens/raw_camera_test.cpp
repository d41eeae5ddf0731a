// The real camera RAW of the test data, opened as the program opens it: its
// body is found in the Debian lens data although the RAW decoder gives the
// model without the maker, and its lens, named only in the maker's notes, is
// the lens chosen.
#include <gtest/gtest.h>

#include <filesystem>

#include "grade/image_decode.h"
#include "lens/lens_matching.h"

namespace {

const std::string kCr2 = OXTALINE_TEST_RAW;

}  // namespace

TEST(RawCamera, BodyCropFactorAndLensSearchFromTheLensData) {
    if (kCr2.empty() || !std::filesystem::exists(kCr2)) GTEST_SKIP() << "no camera RAW (scripts/setup.sh fetches it)";
    LensDatabase db;
    loadLensDatabaseFrom(db, {kSystemLensfunFolder});
    ASSERT_FALSE(db.cameras.empty()) << "no lens data at " << kSystemLensfunFolder;

    const ImageData image = decodeImage(kCr2, nullptr);
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.cameraModel, "EOS 30D");  // the maker is not part of it
    LensCameraData camera;
    camera.make = image.cameraMake;
    camera.model = image.cameraModel;
    camera.lens = image.lensModel;
    camera.focal = image.focalLength;
    camera.focal35 = image.focalLength35;
    camera.aperture = image.aperture;

    const CameraRecord* body = db.findCamera(camera.make, camera.model);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->model, "Canon EOS 30D");
    EXPECT_FLOAT_EQ(db.cropFactorFor(camera), 1.6f);
    // The plain lens text of the RAW is empty; its maker's notes name the kit zoom.
    EXPECT_EQ(image.lensModel, "EF-S 18-55mm f/3.5-5.6");
    EXPECT_FLOAT_EQ(camera.focal, 22.0f);
    EXPECT_TRUE(lensTextNamesALens(camera.lens));
    const int index = matchCameraLens(db, camera, body->mount);
    ASSERT_GE(index, 0);
    const LensRecord& lens = db.lenses[size_t(index)];
    EXPECT_EQ(lens.displayName(), "Canon EF-S 18-55mm f/3.5-5.6");
    EXPECT_FALSE(lens.distortion.empty());
}
