#include "pipeline/lens_uniforms.h"

#include <algorithm>
#include <cmath>

// Until the lens geometry model is part of the build, the pass gets the
// identity: no correction, every flag off.
LensUniforms lensUniformsFor(const LensCorrection&, double width, double height) {
    LensUniforms u;
    const double w = std::max(width, 1.0), h = std::max(height, 1.0);
    u.halfDiagonal = std::sqrt(w * w + h * h) / 2;
    return u;
}
