// The records of the multi-exposure stack: the layers with their own grades
// and placements, and the stack block the App owns and the MULTI-EXPOSURE
// panel edits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grade/records/grade_state.h"

struct StackImage {
    std::string path;
    std::string name;  // file stem, shown in the panel
    GradeState grade;
    float moveX = 0, moveY = 0;  // shift in composite texture units
    float scale = 1;
    float rotate = 0;  // degrees
    bool flipH = false, flipV = false;
    std::vector<uint8_t> pixels;  // RGBA8, rows top first
    int width = 0, height = 0;
    bool visible = true;
};

struct StackLayerTargets {
    unsigned gradedFbo = 0, gradedTex = 0;        // the layer graded at the composite size
    unsigned transformFbo = 0, transformTex = 0;  // the layer after its placement
    unsigned sourceTex = 0;                       // the layer's picture
    int width = 0, height = 0;                    // size the two pairs were made for
};

struct MultiExposure {
    bool enabled = false;
    int blendMode = 0;  // 0 average, 1 additive, 2 bright, 3 dark
    int selected = -1;  // -1 the master grade, else the layer the panels edit
    std::vector<StackImage> images;
    std::vector<StackLayerTargets> targets;
};
