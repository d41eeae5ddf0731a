// Program entry: one App for the whole run.
#include <cstdio>

#include <SDL.h>

#include "app/app.h"

int main(int, char**) {
    App app;
    if (!app.init()) {
        std::fputs("Init failed\n", stderr);
        return 1;
    }
    app.run();
    app.shutdown();
    return 0;
}
