// The multi-exposure stack: several pictures, each with its own grade and
// placement, blended into the source that the master grade is rendered on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grade/image_data.h"
#include "photo_ui/panels/multi_exposure_stack.h"

// Decodes the pictures on parallel threads: at most `maxParallel` ordinary
// pictures at once and one camera RAW at a time (each RAW decode already
// spreads over the machine). Results come back in path order; a picture whose
// thread could not start fails with the system's reason.
std::vector<ImageData> decodeStackPictures(const std::vector<std::string>& paths, int maxParallel,
                                           const std::function<ImageData(const std::string&)>& decode);
