// Temperature and tint that make a sampled colour neutral.
#pragma once

struct WhiteBalance {
    float temp = 0, tint = 0;  // each -100..100
};

// r, g, b are 0..1 display values of the picked point (ungraded picture).
WhiteBalance whiteBalanceFromColour(float r, float g, float b);
