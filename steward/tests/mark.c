/* Started by the line steward's tests in place of a ring program or a launch entry: appends
   its command line as one line to the file named by VLSTWD_MARK. */
#include <windows.h>
#include <stdio.h>

int main(void)
{
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("VLSTWD_MARK", path, sizeof path))
        return 1;
    FILE* f = fopen(path, "a");
    if (!f)
        return 1;
    fprintf(f, "%s\n", GetCommandLineA());
    fclose(f);
    return 0;
}
