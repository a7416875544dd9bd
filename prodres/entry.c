/* Entry point of the resource-only product identity library: it succeeds for every reason
   it is called with and does nothing else. The library links no runtime at all. */
#include <windows.h>

BOOL WINAPI ProdEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance; (void)reason; (void)reserved;
    return TRUE;
}
