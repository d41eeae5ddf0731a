// One traced or computed curve of the Film Profile Builder (wavelengths in nm
// against sensitivity or dye density, or log10 exposure against density), the
// operations on it, and the import of numeric tables.
#pragma once

#include <string>
#include <vector>

struct Trace {
    std::vector<float> xs; // abscissae, ascending once tidied
    std::vector<float> ys; // ordinates, as many as xs
};

// A trace counts as present once it has two points.
inline bool tracePresent(const Trace& t) { return t.xs.size() >= 2 && t.ys.size() >= 2; }

// Sorts by x; points whose x lie within 1e-6 of the last kept one merge into it
// (its y becomes the mean of the two).
void tidyTrace(Trace& trace);
// Linear interpolation, held flat beyond the ends. 0 for an empty trace.
float traceValueAt(const Trace& trace, float x);
// The 81 values of the spectral grid (380 to 780 nm in 5 nm steps); beyond the
// traced ends the end values fade linearly to zero within `taper` nm.
std::vector<float> resampleSpectrum(const Trace& trace, float taper);
// The two first numeric columns of a text table (",", ";" or tab between
// fields); rows of text, rows of one field and rows that are not finite numbers
// are skipped. "cannot open " or "no numeric data in " + path on failure.
bool readNumericTable(const std::string& path, Trace& trace, std::string& error);
