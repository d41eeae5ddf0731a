// The colour of an adjustment layer's links: successive track ids get
// well-spread hues by the golden-ratio step.
#pragma once

#include <cstdint>

uint32_t linkColour(int id, int alpha);
