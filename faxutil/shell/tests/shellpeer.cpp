// A second process for the shell's tests: "bump KIND COUNT" raises a shared counter COUNT
// times; "unique FOLDER COUNT OUTFILE" takes COUNT unique names and lists them in OUTFILE.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "utilshell.h"

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "bump") == 0) {
    int kind = atoi(argv[2]), count = atoi(argv[3]), last = 0;
    for (int i = 0; i < count; ++i) last = FaxUpdateStatus(kind);
    return last > 0 ? 0 : 1;
  }
  if (argc == 5 && strcmp(argv[1], "unique") == 0) {
    FILE* out = fopen(argv[4], "w");
    if (out == NULL) return 2;
    int count = atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
      CString name = UtilMakeUniqueName(argv[2], "QX000000", "SCH");
      fprintf(out, "%s\n", (const char*)name);
    }
    fclose(out);
    return 0;
  }
  return 3;
}
