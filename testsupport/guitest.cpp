/*
 * Finds, fills, clicks and reads windows on the test's own thread, and checks what they draw and
 * which mnemonics they share. The input functions look a control up with Control, send it a
 * message, add the notification a user's action would have caused where the control sends none,
 * and run Pump so that posted consequences are handled before they return. PumpUntil is the wait
 * beneath WaitForWindow and PumpFor. MessageBoxRecorder and MenuWatch act while a modal loop holds
 * the thread, one through a hook and one through a thread timer, so both must be made and
 * destroyed on the thread they watch.
 */
#include "guitest.h"
#include <cstring>
#include <vector>

namespace vltest {

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessage has taken the quit request off the queue, so it is posted again for the
        // message loop outside. Returning at once matters: another turn here would fetch the same
        // request again without end.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // The root window gets the first look, so that Tab, Enter, Esc and mnemonics work in
        // modeless dialogs. A message it handled is already dispatched and must not go out twice.
        // A thread message has no window and goes straight to DispatchMessage, which runs the
        // callbacks of thread timers.
        HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (top && IsDialogMessageA(top, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool SetClipboardText(HWND owner, const char* text)
{
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    // CF_TEXT data ends with a zero, so the size counts it.
    size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    bool done = false;
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), text, size);
        GlobalUnlock(block);
        done = SetClipboardData(CF_TEXT, block) != nullptr;
        // Once SetClipboardData succeeds the system owns the block; it is freed here only when the
        // call failed.
        if (!done)
            GlobalFree(block);
    }
    CloseClipboard();
    return done;
}

// Follows the dialog's own Tab order from its first stop until it comes round to that stop again.
// A dialog with one stop gives one entry, and one without stops gives an empty list.
std::vector<HWND> TabStops(HWND dialog)
{
    std::vector<HWND> out;
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    for (HWND at = first; at != nullptr;) {
        out.push_back(at);
        at = GetNextDlgTabItem(dialog, at, FALSE);
        if (at == first)
            break;
    }
    return out;
}

// Ready means that the desktop window exists, belongs to a process and is visible. The check comes
// before the time limit, so even maxMs 0 looks once. Messages are not pumped meanwhile.
bool WaitForDesktop(DWORD maxMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        HWND desktop = GetDesktopWindow();
        DWORD process = 0;
        if (desktop != nullptr)
            GetWindowThreadProcessId(desktop, &process);
        if (desktop != nullptr && process != 0 && IsWindowVisible(desktop))
            return true;
        if (GetTickCount() - start > maxMs)
            return false;
        Sleep(50);
    }
}

// The condition is tested after each Pump, and once more when the time is up, so it runs at least
// once even with a timeout of 0. It must bear being called repeatedly.
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (cond())
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return cond();
        // Wakes on new input or after 10 ms, so a condition that changes without a message, such
        // as one set by another thread, is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    DWORD start = GetTickCount();
    // The condition itself ends the wait; the extra second keeps the timeout from ending it first.
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

namespace {
// A null cls accepts a window of whatever class; found stays null when nothing matches.
struct FindData { const char* title; const char* cls; DWORD pid; HWND found; };

// Returning FALSE ends the enumeration, so the first visible window of the process with exactly
// this title wins.
BOOL CALLBACK FindProc(HWND wnd, LPARAM lp)
{
    auto* fd = reinterpret_cast<FindData*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid != fd->pid || !IsWindowVisible(wnd))
        return TRUE;
    char buf[512];
    GetWindowTextA(wnd, buf, sizeof buf);
    if (std::strcmp(buf, fd->title) != 0)
        return TRUE;
    if (fd->cls) {
        GetClassNameA(wnd, buf, sizeof buf);
        if (std::strcmp(buf, fd->cls) != 0)
            return TRUE;
    }
    fd->found = wnd;
    return FALSE;
}

struct ChildData { int id; HWND found; };

BOOL CALLBACK ChildProc(HWND wnd, LPARAM lp)
{
    auto* cd = reinterpret_cast<ChildData*>(lp);
    if (GetDlgCtrlID(wnd) == cd->id) {
        cd->found = wnd;
        return FALSE;
    }
    return TRUE;
}
} // namespace

HWND FindTopWindow(const char* title, const char* className)
{
    FindData fd{title, className, GetCurrentProcessId(), nullptr};
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&fd));
    return fd.found;
}

HWND WaitForWindow(const char* title, DWORD timeoutMs, const char* className)
{
    HWND found = nullptr;
    PumpUntil([&] { return (found = FindTopWindow(title, className)) != nullptr; }, timeoutMs);
    return found;
}

// A direct child wins over a deeper one with the same id. EnumChildWindows then visits descendants
// at every depth, which reaches controls on nested pages.
HWND Control(HWND parent, int id)
{
    if (HWND direct = GetDlgItem(parent, id))
        return direct;
    ChildData cd{id, nullptr};
    EnumChildWindows(parent, ChildProc, reinterpret_cast<LPARAM>(&cd));
    return cd.found;
}

std::string GetText(HWND wnd)
{
    if (!wnd)
        return {};
    int n = GetWindowTextLengthA(wnd);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    // The length asked for beforehand may exceed what is copied, so the string is cut to the count
    // GetWindowText returns. The extra character leaves room for the terminating zero.
    n = GetWindowTextA(wnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

std::string GetText(HWND parent, int id) { return GetText(Control(parent, id)); }

namespace {
// Sent, not posted, so the parent's handler has finished when this returns.
void Notify(HWND ctl, WORD code)
{
    SendMessageA(GetParent(ctl), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ctl), code),
                 reinterpret_cast<LPARAM>(ctl));
}

bool IsClass(HWND wnd, const char* cls)
{
    char buf[64];
    GetClassNameA(wnd, buf, sizeof buf);
    return lstrcmpiA(buf, cls) == 0;
}
} // namespace

// An id that matches no control is passed over silently; a test that depends on the text should
// read it back with GetText.
void SetText(HWND parent, int id, const char* text)
{
    HWND ctl = Control(parent, id);
    if (!ctl)
        return;
    SendMessageA(ctl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    // Edit controls send EN_CHANGE themselves; other controls get it from us.
    if (!IsClass(ctl, "Edit"))
        Notify(ctl, EN_CHANGE);
    Pump();
}

// The click is sent, so the parent's handler runs inside this call. If it opens a modal dialog,
// the call returns only after that dialog ends, and its answer must be arranged beforehand, for
// instance with a MessageBoxRecorder.
void Click(HWND parent, int id)
{
    if (HWND ctl = Control(parent, id))
        SendMessageA(ctl, BM_CLICK, 0, 0);
    Pump();
}

// Selecting by message does not notify the parent, hence the Notify calls. A control that is no
// ComboBox is treated as a list box. With a combo box or single-selection list, index -1 clears
// the selection but returns false, because the control answers it with its error value.
bool ChooseIndex(HWND parent, int id, int index)
{
    HWND ctl = Control(parent, id);
    if (!ctl)
        return false;
    if (IsClass(ctl, "ComboBox")) {
        if (SendMessageA(ctl, CB_SETCURSEL, index, 0) == CB_ERR)
            return false;
        Notify(ctl, CBN_SELCHANGE);
    } else {
        LONG style = GetWindowLongA(ctl, GWL_STYLE);
        // LB_SETCURSEL serves single-selection lists only. Here index -1 with FALSE first
        // deselects everything, so that just the wanted item ends up selected.
        if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
            SendMessageA(ctl, LB_SETSEL, FALSE, -1);
            if (SendMessageA(ctl, LB_SETSEL, TRUE, index) == LB_ERR)
                return false;
            SendMessageA(ctl, LB_SETCARETINDEX, index, 0);
        } else if (SendMessageA(ctl, LB_SETCURSEL, index, 0) == LB_ERR) {
            return false;
        }
        Notify(ctl, LBN_SELCHANGE);
    }
    Pump();
    return true;
}

// Matches the item's whole text without regard to case, searching from the top of the list (-1),
// then selects it through ChooseIndex so that the parent is notified.
bool ChooseItem(HWND parent, int id, const char* text)
{
    HWND ctl = Control(parent, id);
    if (!ctl)
        return false;
    bool combo = IsClass(ctl, "ComboBox");
    LRESULT index = SendMessageA(ctl, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                 static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (index < 0)
        return false;
    return ChooseIndex(parent, id, static_cast<int>(index));
}

bool IsChecked(HWND parent, int id)
{
    HWND ctl = Control(parent, id);
    // The third, indeterminate state counts as not checked, as does a missing control.
    return ctl && SendMessageA(ctl, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

namespace {
// Names are matched with their case; 0 means an unknown name.
UINT NamedKey(const char* name)
{
    static const struct { const char* name; UINT vk; } keys[] = {
        {"ENTER", VK_RETURN}, {"TAB", VK_TAB}, {"ESC", VK_ESCAPE}, {"F1", VK_F1},
        {"UP", VK_UP}, {"DOWN", VK_DOWN}, {"LEFT", VK_LEFT}, {"RIGHT", VK_RIGHT},
        {"HOME", VK_HOME}, {"END", VK_END}, {"DEL", VK_DELETE}, {"BACK", VK_BACK},
        {"SPACE", VK_SPACE}, {"F10", VK_F10}, {"APPS", VK_APPS},
    };
    for (const auto& k : keys)
        if (std::strcmp(k.name, name) == 0)
            return k.vk;
    return 0;
}

// A named key goes in as key-down and key-up, so the dialog manager and TranslateMessage
// see it as they would a real key; a character goes in as WM_CHAR alone.
void PostKey(HWND wnd, UINT vk)
{
    // The key data follows the keyboard's layout: repeat count 1 in the low word and the scan code
    // from bit 16. The release adds bit 30 (was down) and bit 31 (going up). Enter, scan code
    // 0x1C, gives 0x001C0001 and then 0xC01C0001.
    UINT scan = MapVirtualKeyA(vk, 0);
    LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
    LPARAM up = down | (1u << 30) | (1u << 31);
    PostMessageA(wnd, WM_KEYDOWN, vk, down);
    PostMessageA(wnd, WM_KEYUP, vk, up);
    Pump();
}

void PostChar(HWND wnd, char ch)
{
    UINT scan = MapVirtualKeyA(LOBYTE(VkKeyScanA(ch)), 0);
    // The cast keeps a character above 0x7F from being sign-extended: 0xE0 must arrive as 0xE0,
    // not as 0xFFFFFFE0.
    PostMessageA(wnd, WM_CHAR, static_cast<unsigned char>(ch), 1 | (static_cast<LPARAM>(scan) << 16));
    Pump();
}
} // namespace

// Keys go to the focused window when that is the target or lies inside it, else to the target.
// "ab{TAB}c" posts a and b, then Tab down and up, and c goes to the control that Tab moved the
// focus to.
void SendKeys(HWND target, const char* keys)
{
    HWND focus = GetFocus();
    HWND wnd = (focus && (focus == target || IsChild(target, focus))) ? focus : target;
    for (const char* p = keys; *p; ++p) {
        if (*p == '{') {
            const char* end = std::strchr(p, '}');
            // A closed brace group with an unknown name is skipped; a brace that is not closed is
            // typed as a character. Setting p to the closing brace lets the loop step past it.
            if (end) {
                std::string name(p + 1, end);
                if (UINT vk = NamedKey(name.c_str()))
                    PostKey(wnd, vk);
                p = end;
            } else {
                PostChar(wnd, *p);
            }
        } else {
            PostChar(wnd, *p);
        }
        // A key stroke may move the focus; later keys follow it.
        HWND now = GetFocus();
        if (now && (now == target || IsChild(target, now)))
            wnd = now;
    }
}

namespace {
// A hook procedure receives no pointer of the caller's, so Hook finds its recorder here. It is
// kept per thread, as the hook is.
thread_local MessageBoxRecorder* t_recorder = nullptr;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    // Recorders may be nested: the inner one takes over until its destructor puts the outer one
    // back, so they must be destroyed in reverse order.
    previous_ = t_recorder;
    t_recorder = this;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
    t_recorder = previous_;
}

LRESULT CALLBACK MessageBoxRecorder::Hook(int code, WPARAM wp, LPARAM lp)
{
    // With nested recorders both hooks call this function and both reach the inner recorder. The
    // second call finds the box in answered_ and does nothing, so the box is recorded once.
    MessageBoxRecorder* self = t_recorder;
    if (code == HCBT_ACTIVATE && self)
        self->OnActivate(reinterpret_cast<HWND>(wp));
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wp, lp);
}

void MessageBoxRecorder::OnActivate(HWND box)
{
    char cls[32];
    GetClassNameA(box, cls, sizeof cls);
    // A message box is a system dialog whose text is the static control 0xFFFF.
    if (std::strcmp(cls, "#32770") != 0 || !GetDlgItem(box, 0xFFFF))
        return;
    // A box is activated again when another window took the activation meanwhile; it was
    // recorded and answered the first time.
    for (HWND seen : answered_)
        if (seen == box && IsWindow(box))
            return;
    // Entered before the captions in left_ are compared; a box with one of those captions is
    // neither recorded nor answered and stays open until something else closes it.
    answered_.push_back(box);
    for (const std::string& caption : left_)
        if (GetText(box) == caption)
            return;
    wchar_t caption[256] = L"", text[1024] = L"";
    // InternalGetWindowText reads the text as Unicode, so the record also keeps characters that
    // the ANSI copy cannot hold.
    InternalGetWindowText(box, caption, 256);
    InternalGetWindowText(GetDlgItem(box, 0xFFFF), text, 1024);
    Box rec{GetText(box), GetText(GetDlgItem(box, 0xFFFF)), caption, text};
    boxes_.push_back(rec);
    // Queued answers come first, in order, and each is used up. Without one, Yes/No gets Yes,
    // OK/Cancel gets OK and Retry/Cancel gets Retry.
    int answer = IDOK;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.erase(answers_.begin());
    } else if (GetDlgItem(box, IDYES)) {
        answer = IDYES;
    } else if (!GetDlgItem(box, IDOK) && GetDlgItem(box, IDRETRY)) {
        answer = IDRETRY;
    }
    // Posted because the hook runs while the box is still being activated; the box takes the
    // answer from the queue once its own loop runs.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
}

bool CaptionDrawnActive(HWND wnd)
{
    // The pixel is read from the screen, so the frame is redrawn first, and the window must be
    // uncovered at the sampled point.
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    RECT r;
    WINDOWINFO info = {sizeof info};
    if (!GetWindowRect(wnd, &r) || !GetWindowInfo(wnd, &info))
        return false;
    const int width = r.right - r.left;
    const int x = width * 3 / 4;
    const int y = (int)info.cyWindowBorders + GetSystemMetrics(SM_CYCAPTION) / 2;
    HDC screen = GetDC(nullptr);
    const COLORREF seen = GetPixel(screen, r.left + x, r.top + y);
    ReleaseDC(nullptr, screen);
    // The caption's colour at x, plain or as a gradient from the left to the right end.
    auto at = [&](int from, int to) {
        const COLORREF a = GetSysColor(from), b = GetSysColor(to);
        BOOL gradient = FALSE;
        SystemParametersInfoA(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
        if (!gradient)
            return a;
        // Blends in proportion to x, the same point the pixel came from: 300 across a width of
        // 400, from 0 to 200, gives 150. A width of 0 would otherwise divide by zero.
        auto mix = [&](int ca, int cb) { return ca + (cb - ca) * x / (width ? width : 1); };
        return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
    };
    auto distance = [&](COLORREF c) {
        return abs(GetRValue(c) - GetRValue(seen)) + abs(GetGValue(c) - GetGValue(seen)) + abs(GetBValue(c) - GetBValue(seen));
    };
    // Compares summed differences of red, green and blue; a tie, as when both states share their
    // colours, counts as inactive.
    return distance(at(COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION)) <
           distance(at(COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION));
}

void PressChord(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> input;
    for (WORD k : keys) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        input.push_back(i);
    }
    // Releases in reverse order: Ctrl and S give Ctrl down, S down, S up, Ctrl up. Unlike
    // SendKeys, this is system input and goes to whichever window has the keyboard.
    for (auto k = keys.end(); k != keys.begin();) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = *--k;
        i.ki.dwFlags = KEYEVENTF_KEYUP;
        input.push_back(i);
    }
    SendInput((UINT)input.size(), input.data(), sizeof(INPUT));
    PumpFor(100);
}

bool CaptureWindow(HWND wnd, const char* bmpPath)
{
    RECT r;
    if (!GetWindowRect(wnd, &r))
        return false;
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Copies from the screen, so whatever covers the window is in the picture too.
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(mem, old);
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16.
    DWORD stride = ((w * 3 + 3) & ~3u);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + stride * h;
    bool ok = false;
    HANDLE f = CreateFileA(bmpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD n;
        ok = WriteFile(f, &fh, sizeof fh, &n, nullptr) && WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &n, nullptr) &&
             WriteFile(f, bits, stride * h, &n, nullptr) && n == stride * h;
        CloseHandle(f);
    }
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

} // namespace vltest

namespace vltest {

namespace {

// Takes at most one letter from each visible descendant. A doubled ampersand is a literal one, so
// "Save && &Print" gives P and "A && B" gives nothing.
BOOL CALLBACK CollectMnemonic(HWND child, LPARAM param)
{
    auto* seen = reinterpret_cast<std::vector<std::wstring>*>(param);
    if (!IsWindowVisible(child))
        return TRUE;
    wchar_t text[512] = L"";
    InternalGetWindowText(child, text, 512);
    for (const wchar_t* at = text; *at; ++at) {
        if (*at != L'&')
            continue;
        if (at[1] == L'&') {
            ++at;
            continue;
        }
        if (at[1]) {
            wchar_t c[2] = {at[1], 0};
            CharUpperW(c);
            seen->push_back(c);
        }
        break;
    }
    return TRUE;
}

// The upper-cased mnemonic of a text ("" without one).
std::wstring MnemonicOf(const wchar_t* text)
{
    for (const wchar_t* at = text; *at; ++at) {
        if (*at != L'&')
            continue;
        if (at[1] == L'&') {
            ++at;
            continue;
        }
        if (!at[1])
            break;
        wchar_t c[2] = {at[1], 0};
        CharUpperW(c);
        return c;
    }
    return std::wstring();
}

std::string Utf8Of(const std::wstring& w)
{
    char out[512] = "";
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out, sizeof out, nullptr, nullptr);
    return out;
}

// Compares each item with those before it in the same menu; a submenu starts a list of its own,
// since its letters compete only among themselves. Three items sharing a letter give three lines,
// one per pair. Separators have no letter and cannot clash.
void MenuClashes(HMENU menu, const std::wstring& name, std::vector<std::string>& out)
{
    std::vector<std::pair<std::wstring, std::wstring>> items;  // letter, text
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = L"";
        GetMenuStringW(menu, i, text, 256, MF_BYPOSITION);
        const std::wstring letter = MnemonicOf(text);
        for (const auto& item : items)
            if (!letter.empty() && item.first == letter)
                out.push_back("menu \"" + Utf8Of(name) + "\": \"" + Utf8Of(item.second) + "\" and \"" + Utf8Of(text) +
                              "\" share " + Utf8Of(letter));
        items.push_back({letter, text});
        if (HMENU sub = GetSubMenu(menu, i))
            MenuClashes(sub, text, out);
    }
}

}  // namespace

std::vector<std::string> MenuMnemonicClashes(HMENU menu)
{
    std::vector<std::string> out;
    MenuClashes(menu, L"(menu)", out);
    return out;
}

// Checks the bar's menus, then the bar's letters against the visible controls, since Alt with the
// letter would address both. A bar item is reported once however many controls share its letter. A
// window without a menu bar yields an empty list.
std::vector<std::string> MenuMnemonicClashes(HWND window)
{
    std::vector<std::string> out;
    HMENU bar = GetMenu(window);
    if (!bar)
        return out;
    MenuClashes(bar, L"(bar)", out);
    std::vector<std::wstring> controls;
    EnumChildWindows(window, CollectMnemonic, reinterpret_cast<LPARAM>(&controls));
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        wchar_t text[256] = L"";
        GetMenuStringW(bar, i, text, 256, MF_BYPOSITION);
        const std::wstring letter = MnemonicOf(text);
        for (const std::wstring& c : controls)
            if (!letter.empty() && c == letter) {
                out.push_back("menu \"" + Utf8Of(text) + "\" and a control share " + Utf8Of(letter));
                break;
            }
    }
    return out;
}

namespace {
thread_local MenuWatch* t_menuWatch = nullptr;
}

MenuWatch::MenuWatch()
{
    t_menuWatch = this;
    // A timer without a window is dispatched by whichever message loop the thread is running, the
    // menu's own included, so Tick runs while the menu holds the thread.
    timer_ = SetTimer(nullptr, 0, 50, Tick);
}

MenuWatch::~MenuWatch()
{
    // A tick already queued can still arrive after KillTimer, which is why Tick checks for a null
    // pointer.
    KillTimer(nullptr, timer_);
    t_menuWatch = nullptr;
}

void CALLBACK MenuWatch::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    MenuWatch* self = t_menuWatch;
    GUITHREADINFO info = {sizeof info};
    if (!self || !GetGUIThreadInfo(GetCurrentThreadId(), &info))
        return;
    if (!(info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)))
        return;
    self->seen_ = true;
    // Counts only ticks with a menu open. At 50 ms apart, a bar that drops no menu is closed about
    // 200 ms after it was first seen.
    ++self->ticks_;
    if (!self->popup_) {
        HWND shown = nullptr;
        while ((shown = FindWindowExA(nullptr, shown, "#32768", nullptr)) != nullptr)
            if (IsWindowVisible(shown)) {
                // The handle is asked of the visible popup window and kept from the first one
                // found; later ticks do not replace it.
                self->popup_ = reinterpret_cast<HMENU>(SendMessageA(shown, MN_GETHMENU, 0, 0));
                break;
            }
    }
    // The bar alone is given a few ticks to drop the menu its key opens.
    if (self->popup_ || self->ticks_ >= 5)
        EndMenu();
}

// Compares every pair but lists a letter once: three controls with S give a single "S".
std::vector<std::string> DuplicateMnemonics(HWND dialog)
{
    std::vector<std::wstring> seen;
    EnumChildWindows(dialog, CollectMnemonic, reinterpret_cast<LPARAM>(&seen));
    std::vector<std::string> twice;
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j)
            if (seen[i] == seen[j]) {
                // Large enough for one UTF-16 unit, at most three bytes in UTF-8, and the
                // terminating zero.
                char utf8[8] = "";
                WideCharToMultiByte(CP_UTF8, 0, seen[i].c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
                bool listed = false;
                for (const std::string& t : twice)
                    listed = listed || t == utf8;
                if (!listed)
                    twice.push_back(utf8);
            }
    return twice;
}

}  // namespace vltest
