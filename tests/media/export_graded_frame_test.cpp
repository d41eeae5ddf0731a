// A graded picture rendered by the Pipeline and read back from the GPU, rows
// bottom-up as every export frame is, reaches a lossless export upright and unchanged.
#include <gtest/gtest.h>

#include "media/export_job.h"
#include "media/process.h"
#include "tests/media/export_fixtures.h"
#include "tests/media/media_fixtures.h"
#include "tests/pipeline/pipeline_fixture.h"
#include "tests/support/temp_folder.h"

using namespace export_test;

TEST_F(PipelineTest, AGradedFrameExportsUprightAndUnchanged) {
    constexpr int W = 96, H = 64;
    const std::vector<uint8_t> picture = syntheticPicture(W, H);
    pipeline.uploadImage(picture.data(), W, H);
    GradeState warm;
    warm.temp = 40;
    warm.gamma = 1.3f;
    const std::vector<uint8_t> graded = renderGrade(warm, W, H);  // rows top first
    std::vector<uint8_t> readBack = graded;
    export_test::flipRows(readBack, W, H);  // bottom-up, as the GPU delivers it

    test_support::TempFolder folder;
    ExportSettings s;
    s.format = 5;  // PNG: lossless RGB
    s.width = W;
    s.height = H;
    s.rangeEnd = 3;
    s.path = folder.file("graded.png").string();
    runExport(soundTimeline({}, W, H), s, {readBack, readBack, readBack});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(filesIn(folder.path()),
              (std::vector<std::string>{"graded_000001.png", "graded_000002.png", "graded_000003.png"}));

    std::string raw;
    ASSERT_EQ(runCapture({media_test::realFfmpeg(), "-v", "error", "-i", folder.file("graded_000002.png").string(),
                          "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"},
                         raw),
              0);
    ASSERT_EQ(raw.size(), graded.size());
    std::vector<uint8_t> exported(raw.begin(), raw.end());
    std::vector<uint8_t> opaque = graded;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;  // PNG frames carry no alpha
    EXPECT_TRUE(test_support::imagesMatch(exported, opaque, W, H, 4, 0));
    EXPECT_NE(graded, picture);  // the grade did something
}
