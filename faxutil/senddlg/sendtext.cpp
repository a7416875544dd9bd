/*
 * Stateless text helpers that join and split person names, estimate the lines a memo fills, and
 * take file names and paths apart. Joining and splitting both ask SendLastNameFirst for the order,
 * so a change there moves both together.
 */
#include "sendtext.h"

BOOL SendLastNameFirst(int language)
{
    return language == 8 || language == 13 || language == 14;
}

CString SendJoinName(const CString& first, const CString& last, int language)
{
    if (first.IsEmpty())
        return last;
    if (last.IsEmpty())
        return first;
    return SendLastNameFirst(language) ? last + " " + first : first + " " + last;
}

void SendSplitName(const CString& name, int language, CString& first, CString& last)
{
    CString text = name;
    text.TrimLeft();
    text.TrimRight();
    // A single word becomes the first name in either order, so a lone last name that was joined
    // does not split back into last.
    if (text.Find(' ') < 0) {
        first = text;
        last.Empty();
        return;
    }
    if (SendLastNameFirst(language)) {
        int blank = text.Find(' ');
        last = text.Left(blank);
        first = text.Mid(blank + 1);
    } else {
        // The last blank divides here, so "Ann Mary Lee" gives "Ann Mary" and "Lee"; the other
        // branch cuts at the first blank.
        int blank = text.ReverseFind(' ');
        first = text.Left(blank);
        last = text.Mid(blank + 1);
    }
    first.TrimRight();
    first.TrimLeft();
    last.TrimLeft();
    last.TrimRight();
}

int SendMemoCoverLines(const char* memo)
{
    int lines = 0;
    int columns = 0;
    for (const char* p = memo ? memo : ""; *p; ++p) {
        if (*p == '\n') {
            // Each line counts at least one, even when empty; 70 columns give 70 / 65 + 1 = 2.
            lines += columns / 65 + 1;
            columns = 0;
        } else if (*p == '\t') {
            columns += 4;
        } else if (*p != '\r') {
            columns += 1;
        }
    }
    return lines + columns / 65 + 1;
}

void SendSplitFileNames(const char* text, CStringArray& names)
{
    names.RemoveAll();
    CString all = text ? text : "";
    all.TrimLeft();
    all.TrimRight();
    if (all.IsEmpty())
        return;
    // Without a leading quote the whole text is one name, blanks included.
    if (all[0] != '"') {
        names.Add(all);
        return;
    }
    int i = 0;
    const int n = all.GetLength();
    while (i < n) {
        int open = all.Find('"', i);
        if (open < 0)
            break;
        int close = all.Find('"', open + 1);
        // An unclosed quote takes the rest of the text as its name.
        CString name = close < 0 ? all.Mid(open + 1) : all.Mid(open + 1, close - open - 1);
        name.TrimLeft();
        name.TrimRight();
        if (!name.IsEmpty())
            names.Add(name);
        if (close < 0)
            break;
        // For "a" "b" the first pass ends at index 2, so the search resumes at 3.
        i = close + 1;
    }
}

CString SendFolderOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash);
}

CString SendNameOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}
