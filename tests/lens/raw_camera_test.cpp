// The real camera RAW of the test data, opened as the program opens it: its
// body is found in the Debian lens data although the RAW decoder gives the
// model without the maker.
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
    // The RAW names no lens: the search goes by the body's mount and the focal length.
    const int index = matchCameraLens(db, camera, body->mount);
    ASSERT_GE(index, 0);
    const LensRecord& lens = db.lenses[size_t(index)];
    EXPECT_EQ(lens.mount, body->mount);
    EXPECT_LE(lens.focalMin - 0.6f, camera.focal);
    EXPECT_GE(lens.focalMax + 0.6f, camera.focal);
}
