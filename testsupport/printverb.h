// The shell's print verb for one extension, as a test needs it, and the windows of the
// programs it starts.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

namespace vltest {

// A print association for one extension under a document class of its own, removed again
// at the end.
class PrintVerb {
public:
    PrintVerb(const char* extension, const std::string& command, const char* documentClass = "VlPrintTest.Document")
        : ext_(extension), class_(documentClass)
    {
        RegSetValueA(HKEY_CLASSES_ROOT, ext_.c_str(), REG_SZ, class_.c_str(), 0);
        RegSetValueA(HKEY_CLASSES_ROOT, (class_ + "\\shell\\print\\command").c_str(), REG_SZ, command.c_str(), 0);
    }
    ~PrintVerb()
    {
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ext_.c_str());
        for (const char* key : {"\\shell\\print\\command", "\\shell\\print", "\\shell", ""})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, (class_ + key).c_str());
    }
    PrintVerb(const PrintVerb&) = delete;
    PrintVerb& operator=(const PrintVerb&) = delete;

private:
    std::string ext_, class_;
};

struct NotepadFind { const char* name; int count; };

// Counts a Notepad window whose title names the file (lParam: the NotepadFind).
inline BOOL CALLBACK CountNotepadShowing(HWND w, LPARAM lp)
{
    NotepadFind* f = reinterpret_cast<NotepadFind*>(lp);
    char cls[32] = {}, text[256] = {};
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, text, sizeof text);
    CharLowerA(text);
    if (lstrcmpiA(cls, "Notepad") == 0 && strstr(text, f->name) != nullptr)
        ++f->count;
    return TRUE;
}

// The Notepad windows whose title names the file: the programs that still show it.
inline int NotepadsShowing(const std::string& fileName)
{
    std::string lower = fileName;
    CharLowerA(&lower[0]);
    NotepadFind find = {lower.c_str(), 0};
    EnumWindows(CountNotepadShowing, reinterpret_cast<LPARAM>(&find));
    return find.count;
}

}  // namespace vltest
