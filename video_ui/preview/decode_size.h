// The sizes the video editor renders and decodes at.
#pragma once

// A preview dimension: the timeline's size divided by the divisor (0 and 1
// both mean full size), rounded down to even, at least 16.
int previewDimension(int timelineSize, int divisor);
// A decode dimension of a source at a render scale: never above the source's
// own size, rounded down to even, at least 16.
int decodeDimension(int sourceSize, double scale);
