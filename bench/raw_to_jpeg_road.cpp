// A photographer's whole road in a process of its own, as the App runs it:
// open a camera RAW, wait for the full picture, and export it as a JPEG with
// the default grade. The RawToJpegRoad benchmarks run this as a child process
// and read its time and peak memory.
//
// Usage: raw_to_jpeg_road <picture> <output.jpg> [<stages file>]
// With a stages file, the wall and processor seconds of each stage are
// written to it, one "name wall cpu" a line: start (the App up), load (open
// to the full picture in the Pipeline), frames (the two frames after it) and
// export (read-back, encode and write) and shutdown (the App shut down).
#include <cstdio>
#include <string>

#include "bench/cpu_clocks.h"
#include "tests/ui/ui_driver.h"

namespace {

struct Stages {
    std::string text;
    double wall = wallSeconds(), cpu = processCpuSeconds();
    void mark(const char* name) {
        const double w = wallSeconds(), c = processCpuSeconds();
        char line[96];
        std::snprintf(line, sizeof line, "%s %.4f %.4f\n", name, w - wall, c - cpu);
        text += line;
        wall = w;
        cpu = c;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: raw_to_jpeg_road <picture> <output.jpg> [<stages file>]\n");
        return 2;
    }
    Stages stages;
    {
        ui_test::AppSession session;  // a private preference folder
        if (!session.started) return 3;
        App& app = session.app;
        ui_test::UiDriver ui(app);
        stages.mark("start");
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
        stages.mark("load");
        ui.step(2);  // the graded render of the full picture
        stages.mark("frames");
        app.exportFormat = 1;
        app.exportImage(argv[2]);
        stages.mark("export");
        if (app.statusText.rfind("Exported", 0) != 0) {
            std::fprintf(stderr, "%s\n", app.statusText.c_str());
            return 5;
        }
    }
    stages.mark("shutdown");
    if (argc == 4) {
        FILE* f = std::fopen(argv[3], "w");
        if (!f) return 6;
        std::fputs(stages.text.c_str(), f);
        std::fclose(f);
    }
    return 0;
}
