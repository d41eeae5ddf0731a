// Batch decoding of stack pictures: bounded parallelism, one RAW at a time,
// results in path order.
#include "app/multi_exposure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "grade/image_paths.h"

TEST(StackDecode, BoundedParallelOneRawAtATimeResultsInPathOrder) {
    const std::vector<std::string> paths = {"a.jpg", "b.CR2", "c.png", "d.nef", "e.tif", "f.jpg", "bad.png", "g.dng"};
    std::atomic<int> ordinaryNow{0}, rawNow{0}, ordinaryPeak{0}, rawPeak{0};
    const auto decode = [&](const std::string& path) {
        const bool raw = isRawFile(path);
        std::atomic<int>& now = raw ? rawNow : ordinaryNow;
        std::atomic<int>& peak = raw ? rawPeak : ordinaryPeak;
        const int n = ++now;
        // Raises the peak to n unless another thread has already stored as much; a failed exchange
        // reloads p, so the comparison repeats against the newest value.
        for (int p = peak.load(); n > p && !peak.compare_exchange_weak(p, n);) {
        }
        // Keeps this decode counted long enough for others to overlap it; without the pause, a
        // broken limit could go unnoticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --now;
        ImageData image;
        image.ok = path != "bad.png";
        image.error = image.ok ? "" : "cannot read";
        image.width = static_cast<int>(path.size());
        // Carries the path into the result, so each result can be matched to its input index
        // below.
        image.cameraModel = path;
        return image;
    };
    const std::vector<ImageData> results = decodeStackPictures(paths, 2, decode);
    ASSERT_EQ(results.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(results[i].cameraModel, paths[i]);
    // bad.png, at index 6, fails in its own slot, and g.dng after it still gets its result.
    EXPECT_FALSE(results[6].ok);
    EXPECT_EQ(results[6].error, "cannot read");
    EXPECT_EQ(rawPeak.load(), 1);
    EXPECT_LE(ordinaryPeak.load(), 2);
    // Just one is demanded, since thread timing cannot promise that two overlap.
    EXPECT_GE(ordinaryPeak.load(), 1);
}

TEST(StackDecode, EmptyAndSingleBatches) {
    const auto decode = [](const std::string& p) {
        ImageData image;
        image.ok = true;
        image.cameraModel = p;
        return image;
    };
    EXPECT_TRUE(decodeStackPictures({}, 4, decode).empty());
    // A limit of 0 must still decode the picture.
    const auto one = decodeStackPictures({"x.arw"}, 0, decode);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].cameraModel, "x.arw");
}
