// A stand-in for the send dialog, loaded into the fax printer's driver process by a test: a
// small window "Invia fax (prova)" with a fax number field and a button "Invia". Sending adds
// the typed number as the transaction's recipient; closing the window is Cancel.
#include <windows.h>

#include "transact.h"

namespace {

const int kNumber = 100;
HINSTANCE g_module;

struct State
{
    HWND number = NULL;
    int result = -1;   // -1 while the window is open
    char text[64] = {};
};

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    State* s = reinterpret_cast<State*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    switch (msg) {
    case WM_COMMAND:
        if (s && LOWORD(wp) == IDOK) {
            GetWindowTextA(s->number, s->text, sizeof s->text);
            s->result = 1;
            DestroyWindow(wnd);
        }
        return 0;
    case WM_CLOSE:
        if (s)
            s->result = 0;
        DestroyWindow(wnd);
        return 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

int StandIn(CFaxTransaction* t, HWND parent, int, int)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = g_module;
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = "VlSendDialogStandIn";
    RegisterClassA(&wc);
    State s;
    HWND wnd = CreateWindowExA(0, wc.lpszClassName, "Invia fax (prova)", WS_CAPTION | WS_SYSMENU,
                               200, 200, 300, 120, parent, NULL, g_module, NULL);
    if (!wnd)
        return 0;
    SetWindowLongPtrA(wnd, GWLP_USERDATA, (LONG_PTR)&s);
    s.number = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 160, 24, wnd,
                               (HMENU)(INT_PTR)kNumber, g_module, NULL);
    CreateWindowExA(0, "BUTTON", "Invia", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 180, 10, 90, 24, wnd,
                    (HMENU)(INT_PTR)IDOK, g_module, NULL);
    ShowWindow(wnd, SW_SHOW);
    SetFocus(s.number);
    MSG msg;
    while (s.result < 0 && GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (s.result == 1 && s.text[0])
        TransAddRecipient(t, s.text);
    return s.result == 1;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = module;
        TransSetSendDialog(StandIn);
    }
    return TRUE;
}
