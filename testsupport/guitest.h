// Helpers for tests that drive real windows under Wine: find windows and controls, type,
// click, choose items, send keys, pump messages until a condition holds, and record message
// boxes instead of leaving them on screen.
#pragma once
#include <windows.h>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace vltest {

// Runs every message queued for this thread.
void Pump();
// Pumps until cond() holds or timeoutMs passes; returns cond()'s last answer.
bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs = 5000);
// Pumps for the given time.
void PumpFor(DWORD ms);

// Waits until the session's desktop window is up and shown (the first program of a cold
// session starts the desktop's process, which may take long on a slow machine); false when
// it is not there within maxMs.
bool WaitForDesktop(DWORD maxMs = 120000);

// A visible top-level window of this process with the given title (and class, when given).
HWND FindTopWindow(const char* title, const char* className = nullptr);
// The same, pumping until it appears or timeoutMs passes.
HWND WaitForWindow(const char* title, DWORD timeoutMs = 5000, const char* className = nullptr);
// A descendant control by id (searching nested child dialogs as well).
HWND Control(HWND parent, int id);

// The controls that Tab visits in a dialog, in order, from its first tab stop.
std::vector<HWND> TabStops(HWND dialog);

std::string GetText(HWND wnd);
std::string GetText(HWND parent, int id);
// Sets an edit control's text as typing would: WM_SETTEXT, then EN_CHANGE to the parent.
void SetText(HWND parent, int id, const char* text);
// Clicks a button (BM_CLICK), which notifies the parent as a user's click does.
void Click(HWND parent, int id);
// Selects the item with this text in a combo box or list box and notifies the parent.
bool ChooseItem(HWND parent, int id, const char* text);
// Selects the item at index in a combo box or list box and notifies the parent.
bool ChooseIndex(HWND parent, int id, int index);
bool IsChecked(HWND parent, int id);
// Puts the text on the clipboard (CF_TEXT), the window owning it; false when it cannot.
bool SetClipboardText(HWND owner, const char* text);

// Posts key strokes to a window (its focused child when it has the focus) and pumps them.
// Plain characters are typed; {ENTER} {TAB} {ESC} {F1} {UP} {DOWN} {LEFT} {RIGHT} {HOME}
// {END} {DEL} {BACK} {SPACE} {F10} {APPS} name keys (key-down and key-up, as a real key).
void SendKeys(HWND target, const char* keys);

// Records every message box this thread opens while the recorder lives and answers it at
// once, with the next queued answer or IDOK (IDYES for a Yes/No box).
class MessageBoxRecorder {
public:
    struct Box {
        std::string caption, text;
        std::wstring wideCaption, wideText;  // as the box holds them (any language)
    };
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void Answer(int id) { answers_.push_back(id); }
    // Boxes with this caption are neither recorded nor answered: the test answers them.
    void Leave(const std::string& caption) { left_.push_back(caption); }
    const std::vector<Box>& Boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp);
    void OnActivate(HWND box);
    HHOOK hook_ = nullptr;
    MessageBoxRecorder* previous_ = nullptr;
    std::vector<Box> boxes_;
    std::vector<int> answers_;
    std::vector<HWND> answered_;  // a box activated again is not a new box
    std::vector<std::string> left_;
};

// The mnemonic characters (after a single '&') that two or more visible controls of the
// dialog share, upper-cased, in UTF-8; empty when every mnemonic is unique.
std::vector<std::string> DuplicateMnemonics(HWND dialog);

// The mnemonics that clash in a window with a menu bar: a letter that two items of one menu
// share (the bar or any of its menus, at any depth: the key then only moves between them),
// and a letter of the bar that a visible control of the window also has (Alt+letter reaches
// the control, so the menu cannot be opened by it). One line per clash, in UTF-8; empty
// when there is none.
std::vector<std::string> MenuMnemonicClashes(HWND window);
// The clashes inside one menu and its submenus (a pop-up menu loaded from resources).
std::vector<std::string> MenuMnemonicClashes(HMENU menu);

// Watches this thread's menus while it lives: a menu mode seen (the menu bar's or a pop-up
// menu's) is recorded with the menu shown and ended at once, so that input that opens a menu
// does not leave the test in the menu's loop.
class MenuWatch {
public:
    MenuWatch();
    ~MenuWatch();
    MenuWatch(const MenuWatch&) = delete;
    MenuWatch& operator=(const MenuWatch&) = delete;

    bool Seen() const { return seen_; }
    // The first pop-up menu shown (null when only the bar was active).
    HMENU Popup() const { return popup_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    UINT_PTR timer_ = 0;
    bool seen_ = false;
    HMENU popup_ = nullptr;
    int ticks_ = 0;
};

// Whether the window's caption is drawn in the active colours on the screen (sampled at
// three quarters of its width, where no text or button lies in a window of dialog width):
// the frame is redrawn first, as it is drawn for the window's present activation state.
bool CaptionDrawnActive(HWND wnd);

// Presses the keys as the keyboard does (SendInput): each key goes down in order, then all
// come up in reverse order, e.g. {VK_MENU, 'M'} for Alt+M. The input goes to the window
// with the keyboard focus in the foreground.
void PressChord(std::initializer_list<WORD> keys);

// Writes a PNG-ready bitmap file (BMP) of a window's client and non-client area.
bool CaptureWindow(HWND wnd, const char* bmpPath);

} // namespace vltest
