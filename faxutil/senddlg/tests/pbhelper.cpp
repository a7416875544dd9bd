// The other program of the send dialogs' tests:
//   pbhelper put READY LINE...  offers a phone-book block of these record lines on the
//                               clipboard (rendered when asked), creates READY, and serves
//                               rendering requests until the clipboard changes hands
//   pbhelper get OUT            writes the record lines of the block on the clipboard to OUT
//                               (nothing when there is none or it does not read)
//   pbhelper add PBK FIRST LAST FAX   adds a contact to the phone book, saves it and moves
//                               the phone books' change counter
#include <windows.h>

#include <fstream>
#include <string>

#include "pbclipblock.h"
#include "phonebook.h"
#include "vlpbui.h"

namespace {

unsigned char* g_block = nullptr;
uint32_t g_size = 0;
UINT g_format = 0;

void Render()
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, g_size);
    memcpy(GlobalLock(h), g_block, g_size);
    GlobalUnlock(h);
    SetClipboardData(g_format, h);
}

LRESULT CALLBACK Owner(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_RENDERFORMAT:
        Render();
        return 0;
    case WM_DESTROYCLIPBOARD:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

int main(int argc, char** argv)
{
    // Standing in for the viewer: the command line it was started with goes to the file the
    // environment names.
    char record[MAX_PATH] = {};
    if (GetEnvironmentVariableA("VL_SENDDLG_RECORD", record, sizeof record)) {
        std::ofstream(record) << GetCommandLineA();
        // A viewer that takes its time (a scan): it works until the test's event says it is
        // done or the time runs out, and tells its end in a file beside the record.
        char wait[32] = {};
        if (GetEnvironmentVariableA("VL_SENDDLG_WAIT", wait, sizeof wait)) {
            HANDLE done = CreateEventA(nullptr, TRUE, FALSE, "VlSendDlgViewerDone");
            WaitForSingleObject(done, (DWORD)atoi(wait));
            CloseHandle(done);
            std::ofstream(std::string(record) + ".end") << "end";
        }
        return 0;
    }
    if (argc < 3)
        return 2;
    std::string verb = argv[1];
    g_format = RegisterClipboardFormatA(PBK_CLIPBOARD_FORMAT_NAME);
    if (verb == "put") {
        CStringArray lines;
        for (int i = 3; i < argc; ++i)
            lines.Add(argv[i]);
        g_block = CPhoneClipBlock::Build(lines, g_size);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Owner;
        wc.lpszClassName = "VlPbHelper";
        wc.hInstance = GetModuleHandleA(nullptr);
        RegisterClassA(&wc);
        HWND w = CreateWindowA("VlPbHelper", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        if (!OpenClipboard(w))
            return 3;
        EmptyClipboard();
        SetClipboardData(g_format, nullptr);
        CloseClipboard();
        std::ofstream(argv[2]) << "ready";
        SetTimer(w, 1, 60000, nullptr);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_TIMER)
                break;
            DispatchMessageA(&msg);
        }
        free(g_block);
        return 0;
    }
    if (verb == "get") {
        std::ofstream out(argv[2]);
        if (!OpenClipboard(nullptr))
            return 3;
        HANDLE h = GetClipboardData(g_format);
        CStringArray lines;
        if (h != nullptr) {
            CPhoneClipBlock::Parse(GlobalLock(h), GlobalSize(h), lines);
            GlobalUnlock(h);
        }
        CloseClipboard();
        for (int i = 0; i < lines.GetSize(); ++i)
            out << (const char*)lines[i] << "\n";
        return 0;
    }
    if (verb == "add" && argc >= 6) {
        CPhoneFile file;
        if (!file.Open(argv[2]))
            return 4;
        CPhoneEntryItem* e = new CPhoneEntryItem;
        e->SetFirstName(argv[3]);
        e->SetLastName(argv[4]);
        e->SetFaxNumber(argv[5]);
        file.AddRecord(e);
        if (!file.Save(nullptr))
            return 5;
        PhoneBookHasChanged();
        return 0;
    }
    return 2;
}
