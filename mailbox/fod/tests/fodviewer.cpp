// A stand-in fax viewer for the preview tests: appends its command line, as the system gave
// it, to the file that VLFOD_VIEWER_LOG names, one line per start.
#include <windows.h>

#include <cstdio>

int main()
{
    char log[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("VLFOD_VIEWER_LOG", log, sizeof log))
        return 1;
    FILE* f = fopen(log, "ab");
    if (f == nullptr)
        return 2;
    fprintf(f, "%s\n", GetCommandLineA());
    fclose(f);
    return 0;
}
