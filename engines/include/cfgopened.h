// Settings as a page of a configuration dialog read them when it opened, for the page's OK.
//
// A page reads its settings when it is made and writes them in its OK, which may come much
// later: meanwhile another program or window (the main window's auto-answer button, the line
// steward's menu, the line simulator) may have stored a newer value. The OK writes what the
// page holds, except a value the user left as the page first showed it while the store now
// holds another value than the page read: that newer value stays. Each write reads the
// store's value right before it.
#pragma once

#include <map>

#include "vlpcfg.h"

class CConfigOpened
{
public:
    // Reads an option and keeps what was read; the page shows it as it is (see Shows).
    unsigned long Option(int id)
    {
        const unsigned long stored = GetConfigOption(id, 0);
        m_options[id] = {stored, stored};
        return stored;
    }
    // Reads an on/off option (any nonzero value is on): 0 or 1.
    int Flag(int id)
    {
        const int shown = Option(id) != 0 ? 1 : 0;
        Shows(id, (unsigned long)shown);
        return shown;
    }
    CString String(int id)
    {
        const CString stored = GetConfigString(id, 0);
        m_strings[id] = {stored, stored};
        return stored;
    }
    // What the page shows for an option or string it read, where that is not the stored
    // value itself (a default for a value out of range, a list's entry).
    void Shows(int id, unsigned long shown)
    {
        auto found = m_options.find(id);
        if (found != m_options.end())
            found->second.shown = shown;
    }
    void ShowsText(int id, const CString& shown)
    {
        auto found = m_strings.find(id);
        if (found != m_strings.end())
            found->second.shown = shown;
    }

    // Writes the page's value unless the user left it as shown and the store meanwhile took
    // another value than the page read; TRUE when written. A written value is the page's
    // starting point from then on (a second Apply compares with it).
    BOOL WriteOption(int id, unsigned long value)
    {
        return Write(m_options, id, value, [](int key) { return GetConfigOption(key, 0); },
                     [](int key, unsigned long v) { SetConfigOption(key, v, 0); });
    }
    BOOL WriteFlag(int id, int value) { return WriteOption(id, value ? 1 : 0); }
    BOOL WriteString(int id, const char* text)
    {
        return Write(m_strings, id, CString(text != nullptr ? text : ""), [](int key) { return GetConfigString(key, 0); },
                     [](int key, const CString& v) { SetConfigString(key, v, 0); });
    }

private:
    template <class T>
    struct Read
    {
        T stored;   // what the store held when the page read it
        T shown;    // what the page made of it
    };

    // WriteOption and WriteString: get reads the store's value, set stores one.
    template <class T, class Get, class Set>
    static BOOL Write(std::map<int, Read<T>>& reads, int id, const T& value, Get get, Set set)
    {
        auto found = reads.find(id);
        if (found != reads.end() && value == found->second.shown && get(id) != found->second.stored)
            return FALSE;
        set(id, value);
        reads[id] = {value, value};
        return TRUE;
    }

    std::map<int, Read<unsigned long>> m_options;
    std::map<int, Read<CString>> m_strings;
};
