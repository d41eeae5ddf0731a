// Decoded pictures: ImageData (8-bit RGBA for grading, with the camera data
// that lens correction and the metadata display use) and Image16 (16-bit RGB
// for the film profile tools). Both are moved between threads, never shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImageData {
    std::vector<uint8_t> pixels;  // RGBA8, rows top first, width * height * 4 bytes when ok
    int width = 0;
    int height = 0;
    bool ok = false;    // true only after a complete, successful decode
    std::string error;  // reason of failure; empty on success
    std::string cameraMake;
    std::string cameraModel;
    std::string lensModel;
    float focalLength = 0;      // mm, 0 = unknown
    float focalLength35 = 0;    // 35 mm equivalent, mm, 0 = unknown
    float aperture = 0;         // f-number, 0 = unknown
    float subjectDistance = 0;  // metres, 0 = unknown
};

struct Image16 {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;  // RGB, 3 samples a pixel, rows top first
    bool linear = false;           // the samples are linear light
    bool ok = false;
    std::string error;
};
