// The files the Film Profile Builder writes: film stock profiles (JSON), 3D
// LUTs in the .cube text form and two-column curve tables. Each writer replaces
// the file whole (temporary file and rename), so a failure leaves an existing
// file as it was and reports "cannot write " + path, then ": " and the
// system's reason when the file itself failed.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "film/builder/trace.h"

// One-space indent, sorted keys, UTF-8 written as is, no trailing newline.
bool writeJsonFile(const std::string& path, const nlohmann::json& doc, std::string& error);
// n^3 entries of red, green, blue, written in table order (red fastest).
bool writeCubeLut(const std::string& path, const std::vector<float>& values, int n, const std::string& title,
                  std::string& error);
// "x,y" and one line a point, numbers as a stream prints a float by default.
bool writeCurveCsv(const std::string& path, const Trace& trace, std::string& error);
// The file name (without ".json") of a stock: lower-case ASCII letters and
// digits, every run of other bytes one "_", "stock" when nothing is left.
std::string stockFileSlug(const std::string& manufacturer, const std::string& name);
