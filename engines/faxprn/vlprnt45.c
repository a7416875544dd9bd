/* The fax printer's rendering driver as the printer installer registers it. Under Wine the
 * printer's pages are drawn by Wine's PostScript driver on the printer description that the
 * installer registers as the driver's data file (vlprnl45.dat), and the port hands each job
 * to the driver side (vlfaxprn); this library is the driver file of that registration and
 * carries the driver's version. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
