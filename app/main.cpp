// Program entry: one App for the whole run.
#include <cstdio>

#include <SDL.h>

#include "app/app.h"
#include "media/process.h"

int main(int, char**) {
    ignoreBrokenPipeSignal();  // a child that exits while we write gives an error, not a dead program
    App app;
    if (!app.init()) {
        std::fputs("Init failed\n", stderr);
        return 1;
    }
    app.run();
    app.shutdown();
    return 0;
}
