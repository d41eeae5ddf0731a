// A photographer's whole road in a process of its own, as the App runs it:
// open a camera RAW, wait for the full picture, and export it as a JPEG with
// the default grade. The RawToJpegRoad benchmark runs this as a child process
// and reads its time and peak memory.
//
// Usage: raw_to_jpeg_road <picture> <output.jpg>
#include <cstdio>
#include <string>

#include "tests/ui/ui_driver.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: raw_to_jpeg_road <picture> <output.jpg>\n");
        return 2;
    }
    ui_test::AppSession session;  // a private preference folder
    if (!session.started) return 3;
    App& app = session.app;
    ui_test::UiDriver ui(app);
    // The RAW question answered once and remembered: open the original.
    app.rememberRawChoice = true;
    app.rawChoiceCopy = false;
    app.openFile(argv[1]);
    // The embedded preview comes first; the export needs the full picture.
    while (app.loader.busy || app.sourceIsPreview || app.pipeline.sourceWidth == 0) {
        ui.step();
        if (!app.loader.busy && (app.sourceIsPreview || app.pipeline.sourceWidth == 0)) {
            std::fprintf(stderr, "the picture did not load: %s\n", app.statusText.c_str());
            return 4;
        }
    }
    ui.step(2);  // the graded render of the full picture
    app.exportFormat = 1;
    app.exportImage(argv[2]);
    if (app.statusText.rfind("Exported", 0) != 0) {
        std::fprintf(stderr, "%s\n", app.statusText.c_str());
        return 5;
    }
    return 0;
}
