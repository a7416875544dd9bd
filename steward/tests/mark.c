/* Started by the line steward's tests in place of a ring program or a launch entry: appends
   its command line as one line to the file named by VLSTWD_MARK.

   "/tips FIRST SECOND": stands for another program showing two tip windows (tracking tips
   with those texts) until it is ended; each message WM_APP posted to its thread appends
   "FIRST=v SECOND=v" to the marker, v 1 when that tip was told to pop (TTM_POP), else 0. */
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

static WNDPROC tipProc;
static HWND tips[2];
static int popped[2];

static LRESULT CALLBACK CountPops(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == TTM_POP)
        popped[w == tips[1]] = 1;
    return CallWindowProcA(tipProc, w, msg, wp, lp);
}

static HWND ShowTip(const char* text, int y)
{
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, NULL, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                               0, NULL, NULL, GetModuleHandleA(NULL), NULL);
    TOOLINFOA ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.uId = 1;
    ti.lpszText = (char*)text;
    SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&ti);
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(100, y));
    SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
    tipProc = (WNDPROC)SetWindowLongPtrA(tip, GWLP_WNDPROC, (LONG_PTR)CountPops);
    return tip;
}

int main(int argc, char** argv)
{
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("VLSTWD_MARK", path, sizeof path))
        return 1;
    if (argc == 4 && strcmp(argv[1], "/tips") == 0) {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        tips[0] = ShowTip(argv[2], 100);
        tips[1] = ShowTip(argv[3], 200);
        MSG msg;
        while (GetMessageA(&msg, NULL, 0, 0) > 0) {
            if (msg.hwnd == NULL && msg.message == WM_APP) {
                FILE* f = fopen(path, "ab");
                if (f) {
                    fprintf(f, "%s=%d %s=%d\n", argv[2], popped[0], argv[3], popped[1]);
                    fclose(f);
                }
                continue;
            }
            DispatchMessageA(&msg);
        }
        return 0;
    }
    FILE* f = fopen(path, "a");
    if (!f)
        return 1;
    fprintf(f, "%s\n", GetCommandLineA());
    fclose(f);
    return 0;
}
