// The hue disc of the colour wheels: its pixels, and a cache of textures by
// pixel size. The textures are made and deleted through hooks the App
// installs, so GL stays in the App and the discs go before the context does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// n x n RGBA8 hue disc (n at least 8), colour premultiplied by coverage.
std::vector<uint8_t> hueWheelPixels(int n);

struct HueWheelTextures {
    // Makes an RGBA8 texture with linear filtering from n x n pixels.
    std::function<unsigned(const std::vector<uint8_t>& rgba, int n)> upload;
    // Deletes a texture made by upload.
    std::function<void(unsigned texture)> release;
};
HueWheelTextures& hueWheelTextureHooks();

// The cached texture of the disc of that pixel size (at least 8); 0 without an upload hook.
unsigned hueWheelTexture(int pixels);
// Deletes every cached disc through the release hook and empties the cache.
void releaseHueWheelTextures();
// Number of cached discs.
int hueWheelTextureCount();
