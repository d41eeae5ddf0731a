// One traced or computed curve of the Film Profile Builder: wavelengths in nm
// against sensitivity or dye density, or log10 exposure against density.
#pragma once

#include <vector>

struct Trace {
    std::vector<float> xs; // abscissae
    std::vector<float> ys; // ordinates, as many as xs
};

// A trace counts as present once it has two points.
inline bool tracePresent(const Trace& t) { return t.xs.size() >= 2 && t.ys.size() >= 2; }
