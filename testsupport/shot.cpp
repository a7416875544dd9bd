// vlshot TITLE FILE.bmp: writes a picture of the top-level window with that title, as the
// screen shows it. Runs under Wine on the desktop of the programs it looks at.
#include <windows.h>
#include <stdio.h>
#include "guitest.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: vlshot TITLE FILE.bmp\n");
        return 2;
    }
    HWND wnd = FindWindowA(nullptr, argv[1]);
    if (!wnd) {
        fprintf(stderr, "vlshot: no window titled \"%s\"\n", argv[1]);
        return 1;
    }
    if (!vltest::CaptureWindow(wnd, argv[2])) {
        fprintf(stderr, "vlshot: the picture could not be written\n");
        return 1;
    }
    return 0;
}
