// A stand-in host program for the tests: writes the number of words of its command line and
// the line itself to the file named by VL_CMDECHO_OUT, then ends.
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
  const char* out = getenv("VL_CMDECHO_OUT");
  if (out == NULL) return 2;
  FILE* f = fopen(out, "w");
  if (f == NULL) return 1;
  fprintf(f, "%d\n%s\n", argc, GetCommandLineA());
  fclose(f);
  return 0;
}
