#include "pipeline/sky_detect.h"

#include <algorithm>
#include <cmath>

#include "pipeline/mask_raster.h"

namespace {

float ramp(float z) {
    const float c = std::clamp(z, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

struct Band {
    int count = 0;
    double mean[3] = {0, 0, 0};
    double spread = 0;
};

} // namespace

void boxBlurFloat(std::vector<float>& plane, int w, int h, int radius) {
    if (radius < 1 || w < 1 || h < 1) return;
    std::vector<float> scratch(plane.size());
    for (int y = 0; y < h; ++y) {
        const float* row = &plane[static_cast<size_t>(y) * w];
        float* out = &scratch[static_cast<size_t>(y) * w];
        double sum = 0;
        int n = 0;
        for (int x = 0; x <= std::min(radius, w - 1); ++x, ++n) sum += row[x];
        for (int x = 0; x < w; ++x) {
            out[x] = static_cast<float>(sum / n);
            const int leave = x - radius, enter = x + radius + 1;
            if (leave >= 0) { sum -= row[leave]; --n; }
            if (enter < w) { sum += row[enter]; ++n; }
        }
    }
    for (int x = 0; x < w; ++x) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y <= std::min(radius, h - 1); ++y, ++n) sum += scratch[static_cast<size_t>(y) * w + x];
        for (int y = 0; y < h; ++y) {
            plane[static_cast<size_t>(y) * w + x] = static_cast<float>(sum / n);
            const int leave = y - radius, enter = y + radius + 1;
            if (leave >= 0) { sum -= scratch[static_cast<size_t>(leave) * w + x]; --n; }
            if (enter < h) { sum += scratch[static_cast<size_t>(enter) * w + x]; ++n; }
        }
    }
}

void guidedFilter(const std::vector<float>& I, std::vector<float>& p, int w, int h, int radius, float eps) {
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<float> meanI = I, meanP = p, meanIP(n), meanII(n);
    for (size_t k = 0; k < n; ++k) {
        meanIP[k] = I[k] * p[k];
        meanII[k] = I[k] * I[k];
    }
    boxBlurFloat(meanI, w, h, radius);
    boxBlurFloat(meanP, w, h, radius);
    boxBlurFloat(meanIP, w, h, radius);
    boxBlurFloat(meanII, w, h, radius);
    std::vector<float> a(n), b(n);
    for (size_t k = 0; k < n; ++k) {
        a[k] = (meanIP[k] - meanI[k] * meanP[k]) / (meanII[k] - meanI[k] * meanI[k] + eps);
        b[k] = meanP[k] - a[k] * meanI[k];
    }
    boxBlurFloat(a, w, h, radius);
    boxBlurFloat(b, w, h, radius);
    for (size_t k = 0; k < n; ++k) p[k] = std::clamp(a[k] * I[k] + b[k], 0.0f, 1.0f);
}

bool detectSky(MaskPart& part, const std::vector<uint8_t>& picture, int w, int h, int fullWidth, int fullHeight) {
    const float sens = std::clamp(part.skySens, 0.0f, 1.0f);
    if (w < 16 || h < 16 || picture.size() < static_cast<size_t>(w) * h * 4) return false;
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<float> R(n), G(n), B(n), Y(n);
    for (size_t k = 0; k < n; ++k) {
        R[k] = picture[k * 4] / 255.0f;
        G[k] = picture[k * 4 + 1] / 255.0f;
        B[k] = picture[k * 4 + 2] / 255.0f;
        Y[k] = 0.2126f * R[k] + 0.7152f * G[k] + 0.0722f * B[k];
    }
    auto at = [w](int x, int y) { return static_cast<size_t>(y) * w + x; };

    std::vector<float> texture(n, 0.0f);
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            const float gx = Y[at(x + 1, y)] - Y[at(x - 1, y)], gy = Y[at(x, y + 1)] - Y[at(x, y - 1)];
            texture[at(x, y)] = std::sqrt(gx * gx + gy * gy);
        }
    boxBlurFloat(texture, w, h, 2);

    std::vector<float> score(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t k = at(x, y);
            const float r = R[k], g = G[k], b = B[k];
            const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
            const float blue = std::clamp((b - r) * 4.0f + 0.3f, 0.0f, 1.0f);
            const float overcast = (1.0f - ramp((mx - mn - 0.08f) / 0.17f)) * ramp((Y[k] - 0.55f) / 0.3f);
            const float sunset = ramp((Y[k] - 0.5f) / 0.3f) * ramp((r - b) / 0.15f) * 0.8f;
            const float colour = std::max({blue, overcast, sunset});
            const float smooth = 1.0f - smoothStep(0.015f, 0.06f + 0.05f * sens, texture[k]);
            const float notGreen = 1.0f - ramp((g - std::max(r, b) - 0.03f) / 0.09f);
            const float position = 1.0f - 0.6f * y / h;
            score[k] = std::clamp(smooth * colour * position * notGreen, 0.0f, 1.0f);
        }

    const float grow = 0.42f - 0.25f * sens, seed = grow + 0.1f;
    std::vector<uint8_t> flag(n, 0);
    std::vector<int> stack;
    const int seedRows = std::max(2, h / 12);
    for (int y = 0; y < seedRows; ++y)
        for (int x = 0; x < w; ++x)
            if (score[at(x, y)] > seed) {
                flag[at(x, y)] = 1;
                stack.push_back(static_cast<int>(at(x, y)));
            }
    if (stack.empty()) return false;

    const float step = 0.05f + 0.07f * sens;
    size_t count = 0;
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        ++count;
        const int px = p % w, py = p / w;
        const int nx[4] = {px - 1, px + 1, px, px}, ny[4] = {py, py, py - 1, py + 1};
        for (int i = 0; i < 4; ++i) {
            if (nx[i] < 0 || nx[i] >= w || ny[i] < 0 || ny[i] >= h) continue;
            const size_t q = at(nx[i], ny[i]);
            if (flag[q] || score[q] < grow) continue;
            if (std::fabs(G[q] - G[p]) + std::fabs(R[q] - R[p]) + std::fabs(B[q] - B[p]) > step) continue;
            flag[q] = 1;
            stack.push_back(static_cast<int>(q));
        }
    }
    if (count < n / 200) return false;

    auto bandOf = [h](int y) { return std::min(7, 8 * y / h); };
    Band bands[8];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (flag[at(x, y)]) {
                Band& b = bands[bandOf(y)];
                ++b.count;
                b.mean[0] += R[at(x, y)];
                b.mean[1] += G[at(x, y)];
                b.mean[2] += B[at(x, y)];
            }
    for (Band& b : bands)
        if (b.count)
            for (double& m : b.mean) m /= b.count;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (flag[at(x, y)]) {
                Band& b = bands[bandOf(y)];
                const size_t k = at(x, y);
                b.spread += (R[k] - b.mean[0]) * (R[k] - b.mean[0]) + (G[k] - b.mean[1]) * (G[k] - b.mean[1]) +
                            (B[k] - b.mean[2]) * (B[k] - b.mean[2]);
            }
    for (Band& b : bands) b.spread = b.count ? std::sqrt(b.spread / b.count) : 0.0;

    std::vector<float> mask(n, 0.0f);
    for (int y = 0; y < h; ++y) {
        int band = bandOf(y);
        while (band > 0 && bands[band].count < 20) --band;
        const Band& b = bands[band];
        const float T = static_cast<float>(2.0 * b.spread + 0.04 + 0.08 * sens);
        const float T18 = static_cast<float>(1.8 * static_cast<double>(T));
        for (int x = 0; x < w; ++x) {
            const size_t k = at(x, y);
            if (flag[k]) {
                mask[k] = 1.0f;
            } else if (b.count >= 20 && score[k] >= 0.8f * grow) {
                const double dr = R[k] - b.mean[0], dg = G[k] - b.mean[1], db = B[k] - b.mean[2];
                const float dist = static_cast<float>(std::sqrt(dr * dr + dg * dg + db * db));
                mask[k] = 1.0f - smoothStep(T, T18, dist);
            }
        }
    }

    const int radius = std::max(2, static_cast<int>(std::lround(std::max(w, h) / 160.0 * (part.skySoft + 0.5))));
    guidedFilter(Y, mask, w, h, radius, 0.01f * part.skySoft + 0.001f);

    const double scale = std::min(1.0, 2048.0 / std::max({1, fullWidth, fullHeight}));
    const int W = std::max(8, static_cast<int>(std::lround(fullWidth * scale)));
    const int H = std::max(8, static_cast<int>(std::lround(fullHeight * scale)));
    BrushDataPtr out = makeBrushData();
    out->w = W;
    out->h = H;
    out->pixels.resize(static_cast<size_t>(W) * H);
    for (int l = 0; l < H; ++l) {
        const float sy = std::clamp((l + 0.5f) * h / H - 0.5f, 0.0f, h - 1.001f);
        const int y0 = static_cast<int>(sy);
        const float fy = sy - y0;
        for (int c = 0; c < W; ++c) {
            const float sx = std::clamp((c + 0.5f) * w / W - 0.5f, 0.0f, w - 1.001f);
            const int x0 = static_cast<int>(sx);
            const float fx = sx - x0;
            const float top = mask[at(x0, y0)] * (1 - fx) + mask[at(x0 + 1, y0)] * fx;
            const float bottom = mask[at(x0, y0 + 1)] * (1 - fx) + mask[at(x0 + 1, y0 + 1)] * fx;
            const float v = top * (1 - fy) + bottom * fy;
            out->pixels[static_cast<size_t>(l) * W + c] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        }
    }
    out->serial = part.brush ? part.brush->serial + 1 : 1;
    part.brush = out;
    part.warp = {1, 0, 0, 0, 1, 0, 0, 0};
    return true;
}
