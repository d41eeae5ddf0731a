// A film stock digitised from a manufacturer's datasheet (traced or imported
// graphs, generic curves where the datasheet has none) and the writer that
// turns it into an "oxtaline-filmstock" document.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "film/builder/trace.h"

enum TraceSlot {
    SensitivityR = 0,
    SensitivityG,
    SensitivityB,
    CurveR,      // black-and-white: the one curve
    CurveG,
    CurveB,
    DyeCyan,
    DyeMagenta,
    DyeYellow,
    DyeMinimum,
    SilverTone,  // black-and-white only
};
constexpr int kTraceSlots = 11;

// The slot's display name, "?" outside 0..10.
const char* traceName(int slot);

struct DatasheetDraft {
    std::string name;                  // required
    std::string manufacturer;
    std::string category;
    std::string type = "negative";     // "negative", "print" or "reversal"
    bool blackAndWhite = false;
    std::string document;              // source: datasheet name or number
    std::string year;
    std::string pages;
    std::string digitizedBy;
    std::string method;
    std::string referenceIlluminant = "D55";  // exposing light
    std::string viewingIlluminant;
    bool sensitivityIsLog = true;      // sensitivity slots hold log10 values
    bool dyesNormalized = true;
    std::array<Trace, kTraceSlots> traces;
    std::array<bool, kTraceSlots> genericData = {};  // slot filled by fillGenericData
    float interlayer = 0.25f;
    float mask = 0.0f;
    bool hasMidgray = false;
    float midgrayLogE = -1.5f;

    // Fills the slots that are not present with generic curves for the stock's
    // kind and type; a present slot is never touched.
    void fillGenericData();
};

// Each value rounded to five decimals, stored as a floating-point number.
nlohmann::json jsonRoundedArray(const std::vector<float>& values);

// Builds the profile document into `out`. False with the reason in `error`
// (then `out` is not to be saved; with "name is required" it is untouched).
bool writeDatasheetProfile(const DatasheetDraft& draft, nlohmann::json& out, std::string& error);
