// Opening a file by its extension.
#include "app/app.h"
#include "grade/image_paths.h"

void App::openFile(const std::string& path) {
    statusText = "Unsupported file: " + fileStem(path) + "." + fileExtensionLower(path);
}
