// The text-fit check of dialog templates.
#include "textfit.h"

#include <stdio.h>
#include <string.h>

#include <commctrl.h>

namespace vltest {

namespace {

// ---- Reading a template -----------------------------------------------------------------

struct Reader {
    // The next unread byte; it may run past end, since the reads below advance even when nothing
    // is left.
    const BYTE* at;
    const BYTE* end;

    bool Ok(size_t n) const { return at + n <= end; }
    // Gives 0 when fewer than two bytes are left but still moves on, so a truncated template shows
    // up in Parse's check before the next item.
    WORD Word()
    {
        WORD v = 0;
        if (Ok(2))
            memcpy(&v, at, 2);
        at += 2;
        return v;
    }
    DWORD Dword()
    {
        DWORD v = 0;
        if (Ok(4))
            memcpy(&v, at, 4);
        at += 4;
        return v;
    }
    BYTE Byte()
    {
        BYTE v = Ok(1) ? *at : 0;
        at += 1;
        return v;
    }
    // A zero-terminated UTF-16 string.
    std::wstring String()
    {
        // Ends at the zero or at the end of the data, whichever comes first, so an unterminated
        // string cannot run on.
        std::wstring s;
        while (Ok(2)) {
            WORD c = Word();
            if (c == 0)
                break;
            s += (wchar_t)c;
        }
        return s;
    }
    // A name or an ordinal (0xFFFF, then the number); ordinal is -1 for a name.
    std::wstring NameOrOrdinal(int& ordinal)
    {
        // The bytes FF FF 82 00 give ordinal 0x82 and an empty string; a lone zero word gives an
        // empty name and ordinal -1.
        ordinal = -1;
        if (Ok(2) && at[0] == 0xFF && at[1] == 0xFF) {
            at += 2;
            ordinal = Word();
            return std::wstring();
        }
        return String();
    }
    void AlignDword(const BYTE* base)
    {
        // Counts from the template's start, not from the address: offset 18 moves on by 2, offset
        // 20 stays.
        size_t off = (size_t)(at - base);
        at += (4 - off % 4) % 4;
    }
};

// One control as the template stores it, its place in dialog units. A class or text ordinal of 0
// or more means the string beside it is empty.
struct Item {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;
    int classOrdinal = -1;
    std::wstring className;
    int textOrdinal = -1;
    std::wstring text;
};

// The font fields count only when hasFont is set; weight, italic and charset keep these defaults
// for a standard template, which does not store them.
struct Template {
    DWORD style = 0;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charset = DEFAULT_CHARSET;
    std::wstring face;
    std::vector<Item> items;
};

// Reads both the standard and the extended template form. False when the data is shorter than the
// smallest header or when an item starts or ends beyond it; t may then be partly filled.
bool Parse(const BYTE* data, DWORD size, Template& t)
{
    Reader r{data, data + size};
    if (size < 18)
        return false;
    // An extended template opens with version 1 and 0xFFFF, where a standard one has its style.
    // The size check above has to come first, as this reads the data directly.
    bool ex = ((const WORD*)data)[0] == 1 && ((const WORD*)data)[1] == 0xFFFF;
    WORD count;
    if (ex) {
        r.Word();  // version
        r.Word();  // signature
        r.Dword(); // help id
        r.Dword(); // extended style
        t.style = r.Dword();
    } else {
        t.style = r.Dword();
        r.Dword(); // extended style
    }
    count = r.Word();
    for (int i = 0; i < 4; ++i)
        r.Word();  // x, y, cx, cy
    // Menu, class and title have no fixed length, so they are read just to reach the fields behind
    // them; the ordinal is thrown away.
    int ordinal;
    r.NameOrOrdinal(ordinal);  // menu
    r.NameOrOrdinal(ordinal);  // window class
    r.String();                // title
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        t.hasFont = true;
        t.pointSize = r.Word();
        if (ex) {
            t.weight = r.Word();
            t.italic = r.Byte();
            t.charset = r.Byte();
        }
        t.face = r.String();
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword(data);
        // The fixed part of an item: extended 4+4+4 bytes, four words and a 4-byte ID make 24;
        // standard 4+4 bytes, four words and a 2-byte ID make 18.
        if (!r.Ok(ex ? 24 : 18))
            return false;
        Item item;
        if (ex) {
            r.Dword();  // help id
            r.Dword();  // extended style
            item.style = r.Dword();
        } else {
            item.style = r.Dword();
            r.Dword();  // extended style
        }
        // The casts keep the sign, so a control placed left of or above the dialog's origin stays
        // negative.
        item.x = (short)r.Word();
        item.y = (short)r.Word();
        item.cx = (short)r.Word();
        item.cy = (short)r.Word();
        // The ID is 4 bytes wide in the extended form and 2 in the standard one; sign extension
        // makes 0xFFFF come out as -1 in both usual spellings.
        item.id = ex ? (int)r.Dword() : (short)r.Word();
        item.className = r.NameOrOrdinal(item.classOrdinal);
        item.text = r.NameOrOrdinal(item.textOrdinal);
        // Creation data is passed over unread. Ending exactly at the end of the data is allowed,
        // as the last item does.
        WORD extra = r.Word();
        r.at += extra;
        if (r.at > r.end)
            return false;
        t.items.push_back(item);
    }
    return true;
}

// ---- A window that has the template's font and base units -------------------------------

void PutWord(std::vector<BYTE>& b, WORD v) { b.insert(b.end(), (BYTE*)&v, (BYTE*)&v + 2); }
// Appends without padding; the caller has to keep the field order and alignment of the template
// format.
void PutDword(std::vector<BYTE>& b, DWORD v) { b.insert(b.end(), (BYTE*)&v, (BYTE*)&v + 4); }

// Answers FALSE to the rest, so default dialog handling takes over, also for the WM_GETFONT that
// CheckTemplate sends.
INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A hidden top-level dialog with the template's font and no controls: the dialog manager
// gives it the font and the base units the template's own dialog gets.
HWND CreateMeasuringWindow(const Template& t)
{
    // Builds an extended template in memory, with its fields in the order in which Parse reads
    // them. The caller destroys the window; null means it could not be created.
    std::vector<BYTE> b;
    // Only the font bits are taken over. Without WS_VISIBLE the window stays hidden, and without
    // WS_CHILD it needs no parent.
    DWORD style = WS_POPUP | (t.style & (DS_SETFONT | DS_SHELLFONT | DS_FIXEDSYS));
    PutWord(b, 1);
    PutWord(b, 0xFFFF);
    PutDword(b, 0);  // help id
    PutDword(b, 0);  // extended style
    PutDword(b, style);
    PutWord(b, 0);   // no controls
    for (int i = 0; i < 4; ++i)
        PutWord(b, i < 2 ? 0 : 100);
    PutWord(b, 0);  // no menu
    PutWord(b, 0);  // the dialog class
    PutWord(b, 0);  // no title
    if (t.hasFont) {
        PutWord(b, t.pointSize);
        PutWord(b, t.weight);
        b.push_back(t.italic);
        b.push_back(t.charset);
        for (wchar_t c : t.face)
            PutWord(b, (WORD)c);
        PutWord(b, 0);
    }
    // Rounds up to whole DWORDs: the 32 bytes of the header and 18 for the font "Arial" make 50,
    // padded to 52.
    while (b.size() % 4)
        b.push_back(0);
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), (const DLGTEMPLATE*)b.data(), nullptr,
                                      QuietProc, 0);
}

// ---- Measuring --------------------------------------------------------------------------

std::string Utf8(const std::wstring& w)
{
    // WideCharToMultiByte treats a length of 0 as an error, so the empty text is answered here.
    if (w.empty())
        return std::string();
    // The first call only counts bytes: "Número" has 6 characters and needs 7. The length is
    // passed explicitly, so no terminator is counted or written.
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
    return s;
}

// Templates name a class either by ordinal or by name, so 0x82 and "STATIC" both match; the name
// counts only when there is no ordinal.
bool IsClass(const Item& item, int ordinal, const wchar_t* name)
{
    return item.classOrdinal == ordinal ||
           (item.classOrdinal < 0 && lstrcmpiW(item.className.c_str(), name) == 0);
}

// How a control draws its text: what it is called, the room it leaves the text, and
// whether the text wraps. False for a control whose text is not measured.
struct Layout {
    const char* kind;
    int left, right, top, bottom;  // pixels of the control not given to the text
    bool wraps;
    UINT flags;                    // further DrawText flags
};

bool LayoutOf(const Item& item, Layout& out)
{
    // With a check mark 13 pixels wide, 17 pixels are lost to the text.
    const int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the box or circle and its gap
    if (IsClass(item, 0x82, L"Static")) {
        DWORD type = item.style & SS_TYPEMASK;
        if (item.style & SS_ELLIPSISMASK)
            return false;  // cut with an ellipsis on purpose (paths)
        // Without SS_NOPREFIX an ampersand only underlines the next letter and takes no width, so
        // DrawText has to be told which case holds.
        UINT prefix = (item.style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        switch (type) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
            // These types break lines, so too long a text mostly shows as too much height, not
            // width.
            out = {"static", 0, 0, 0, 0, true, prefix};
            return true;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP:
            out = {"static", 0, 0, 0, 0, false, prefix};
            return true;
        default:
            return false;  // pictures, frames, owner-drawn
        }
    }
    if (IsClass(item, 0x80, L"Button")) {
        if (item.style & (BS_BITMAP | BS_ICON))
            return false;
        bool multi = (item.style & BS_MULTILINE) != 0;
        // The box moves to the other side of the text; the room stays the same, since
        // CheckTemplate subtracts both sides.
        bool leftText = (item.style & BS_LEFTTEXT) != 0;
        switch (item.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            // A button of 75x23 pixels leaves its text 69x19.
            out = {"push button", 3, 3, 2, 2, multi, 0};
            return true;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            out = {"check box", leftText ? 0 : check, leftText ? check : 0, 0, 0, multi, 0};
            return true;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            out = {"radio button", leftText ? 0 : check, leftText ? check : 0, 0, 0, multi, 0};
            return true;
        case BS_GROUPBOX:
            // The caption sits in the top line of the frame, inset from both of its ends.
            out = {"group box", 7, 7, 0, 0, false, 0};
            return true;
        default:
            return false;  // owner-drawn and the like
        }
    }
    // Edit fields, lists and other classes are not measured from the template; list views and
    // combo boxes are checked in a live window by ShownCheck.
    return false;
}

// Measures each caption with the template's own font in a hidden window and adds one misfit for
// each that needs more than its control's room.
void CheckTemplate(const std::string& name, LANGID language, const Template& t,
                   std::vector<TextMisfit>& out)
{
    HWND window = CreateMeasuringWindow(t);
    // A template that cannot be measured is reported as a misfit, so it does not pass for one
    // whose texts fit.
    if (window == nullptr) {
        TextMisfit m;
        m.dialog = name;
        m.language = language;
        m.kind = "dialog";
        m.text = "(the template's font could not be set up)";
        out.push_back(m);
        return;
    }
    HDC dc = GetDC(window);
    HFONT font = (HFONT)SendMessageW(window, WM_GETFONT, 0, 0);
    // A fresh DC holds the system font, not the dialog's. A null answer to WM_GETFONT means that
    // the window uses the system font.
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    for (const Item& item : t.items) {
        Layout layout;
        // A text ordinal refers to a resource, such as a static control's icon, so there is no
        // caption to measure.
        if (item.textOrdinal >= 0 || item.text.empty() || !LayoutOf(item, layout))
            continue;
        RECT box = {item.x, item.y, item.x + item.cx, item.y + item.cy};
        // Turns dialog units into pixels: with base units of 6x13, a control of 50x8 at the origin
        // becomes 75x13. The corners are mapped, not the size, so rounding can depend on the
        // position.
        MapDialogRect(window, &box);
        SIZE room = {box.right - box.left - layout.left - layout.right,
                     box.bottom - box.top - layout.top - layout.bottom};
        // DrawText gets a width of at least 1 to wrap in, while room keeps its real value, even a
        // negative one, for the comparison.
        RECT need = {0, 0, room.cx > 0 ? room.cx : 1, 0};
        // DT_CALCRECT draws nothing and resizes need. Wrapped text grows downwards: at a line
        // height of 13, two lines need 26. A single word wider than the room widens the rectangle
        // instead.
        UINT flags = DT_CALCRECT | DT_EXPANDTABS | layout.flags | (layout.wraps ? DT_WORDBREAK : DT_SINGLELINE);
        DrawTextW(dc, item.text.c_str(), (int)item.text.size(), &need, flags);
        SIZE needed = {need.right - need.left, need.bottom - need.top};
        // A text that fills its room exactly still fits.
        if (needed.cx > room.cx || needed.cy > room.cy) {
            TextMisfit m;
            m.dialog = name;
            m.language = language;
            m.control = item.id;
            m.kind = layout.kind;
            m.text = Utf8(item.text);
            m.needed = needed;
            m.room = room;
            out.push_back(m);
        }
    }
    // The font belongs to the dialog, so it has to leave the DC before the window goes.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    DestroyWindow(window);
}

// One dialog resource: name is the spelling for reports, resourceName or number the key to look it
// up again, languages its versions.
struct Found {
    std::string name;
    std::wstring resourceName;  // empty for a number
    WORD number = 0;
    std::vector<LANGID> languages;
};

BOOL CALLBACK OnLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param)
{
    ((Found*)param)->languages.push_back(language);
    return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    Found found;
    // A numbered resource carries its number in the pointer itself, which must not be read as a
    // string. Quotes in the report keep a dialog named "300" apart from number 300.
    if (IS_INTRESOURCE(name)) {
        found.number = (WORD)(ULONG_PTR)name;
        found.name = std::to_string(found.number);
    } else {
        found.resourceName = name;
        found.name = "\"" + Utf8(name) + "\"";
    }
    // The languages have to be collected before the push below, which stores a copy of found.
    EnumResourceLanguagesW(module, (LPCWSTR)RT_DIALOG, name, OnLanguage, (LONG_PTR)&found);
    ((std::vector<Found>*)param)->push_back(found);
    return TRUE;
}

// Stays empty when the module has no dialog resources, as the kernel32.dll test expects.
std::vector<Found> Templates(HMODULE module)
{
    std::vector<Found> found;
    EnumResourceNamesW(module, (LPCWSTR)RT_DIALOG, OnName, (LONG_PTR)&found);
    return found;
}

} // namespace

// Checks each language version of each dialog separately, since translated texts differ in length.
// The module has to stay loaded during the call, because the template data is read in place.
std::vector<TextMisfit> FindTextMisfits(HMODULE module)
{
    std::vector<TextMisfit> out;
    for (const Found& f : Templates(module)) {
        LPCWSTR name = f.resourceName.empty() ? MAKEINTRESOURCEW(f.number) : f.resourceName.c_str();
        for (LANGID language : f.languages) {
            HRSRC res = FindResourceExW(module, (LPCWSTR)RT_DIALOG, name, language);
            HGLOBAL loaded = res ? LoadResource(module, res) : nullptr;
            const BYTE* data = loaded ? (const BYTE*)LockResource(loaded) : nullptr;
            Template t;
            // SizeofResource is reached only when data was found, so res is not null there.
            if (data == nullptr || !Parse(data, SizeofResource(module, res), t)) {
                TextMisfit m;
                m.dialog = f.name;
                m.language = language;
                m.kind = "dialog";
                m.text = "(the template cannot be read)";
                out.push_back(m);
                continue;
            }
            CheckTemplate(f.name, language, t, out);
        }
    }
    return out;
}

// A null file means the running program. A module that cannot be loaded gives one entry of kind
// "module", so the result is not mistaken for a good one.
std::vector<TextMisfit> FindTextMisfits(const char* file)
{
    if (file == nullptr)
        return FindTextMisfits(GetModuleHandleA(nullptr));
    // Loading as a data file gives access to the resources without running the library's code.
    HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        TextMisfit m;
        m.dialog = file;
        m.kind = "module";
        m.text = "(the module cannot be loaded)";
        return {m};
    }
    std::vector<TextMisfit> out = FindTextMisfits(module);
    // The misfits hold copies of their texts, so they outlive the module.
    FreeLibrary(module);
    return out;
}

// An empty report means that no misfit was found.
std::string TextMisfitReport(const char* file) { return DescribeMisfits(FindTextMisfits(file)); }

std::string LibraryTextReport(const char* file)
{
    HMODULE library = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!library)
        return std::string(file) + " cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    std::string report;
    // A library without dialogs gets a message of its own; an empty report would read as if its
    // texts had been checked and fit.
    if (CountDialogTemplates(library) == 0)
        report = std::string(file) + " holds no dialog templates";
    else
        report = DescribeMisfits(FindTextMisfits(library));
    FreeLibrary(library);
    return report;
}

// Counts language versions: one dialog in two languages counts as 2.
int CountDialogTemplates(HMODULE module)
{
    int n = 0;
    for (const Found& f : Templates(module))
        n += (int)f.languages.size();
    return n;
}

// ---- Texts filled at run time -----------------------------------------------------------

namespace {

// The space a list view leaves between a cell's edges and its text, and a combo box between
// its field's edges and the text.
const int kCellPadding = 12;
// Like the cell padding, this is the total for both sides, since it is subtracted once from a
// width.
const int kFieldPadding = 4;

std::wstring ClassOf(HWND wnd)
{
    wchar_t name[64] = L"";
    GetClassNameW(wnd, name, 64);
    return name;
}

std::wstring TitleOf(HWND wnd)
{
    wchar_t text[256] = L"";
    // Reads the title without sending the window a message, so a program that does not answer
    // cannot block the check. Longer titles are cut at 255 characters.
    InternalGetWindowText(wnd, text, 256);
    return text;
}

// Holds the control's DC with its font selected for as long as the object lives. Pass it by
// reference: a copy would release the same DC twice.
struct Measurer {
    HWND control;
    HDC dc;
    HGDIOBJ old;
    explicit Measurer(HWND c) : control(c), dc(GetDC(c))
    {
        HFONT font = (HFONT)SendMessageW(c, WM_GETFONT, 0, 0);
        old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    }
    ~Measurer()
    {
        SelectObject(dc, old);
        ReleaseDC(control, dc);
    }
    SIZE Extent(const std::wstring& text) const
    {
        SIZE size = {0, 0};
        GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
        return size;
    }
};

// Collects the misfits of one window; out belongs to the caller and has to outlive the
// enumeration.
struct ShownCheck {
    std::string dialog;
    std::vector<TextMisfit>* out;

    void Report(HWND control, const char* kind, const std::wstring& text, SIZE needed, int room)
    {
        TextMisfit m;
        m.dialog = dialog;
        m.control = GetDlgCtrlID(control);
        m.kind = kind;
        m.text = Utf8(text);
        m.needed = needed;
        // Only widths are compared here, so the room gets the needed height and no lack of height
        // is reported.
        m.room = {room, needed.cy};
        out->push_back(m);
    }
    void Fits(HWND control, const Measurer& measure, const char* kind, const std::wstring& text, int room)
    {
        if (text.empty())
            return;
        SIZE needed = measure.Extent(text);
        if (needed.cx > room)
            Report(control, kind, text, needed, room);
    }

    void ListView(HWND list)
    {
        // Only the report view lays its texts out in columns.
        if ((GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_REPORT)
            return;
        Measurer measure(list);
        HWND header = (HWND)SendMessageW(list, LVM_GETHEADER, 0, 0);
        const int columns = header ? (int)SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) : 0;
        const int rows = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        for (int c = 0; c < columns; ++c) {
            wchar_t text[260] = L"";
            LVCOLUMNW column = {};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = text;
            column.cchTextMax = 260;
            if (!SendMessageW(list, LVM_GETCOLUMNW, c, (LPARAM)&column))
                continue;
            // A column of 60 pixels leaves 48 for its title.
            Fits(list, measure, "list-view title", text, column.cx - kCellPadding);
            for (int r = 0; r < rows; ++r) {
                wchar_t cell[260] = L"";
                LVITEMW item = {};
                item.iSubItem = c;
                item.pszText = cell;
                item.cchTextMax = 260;
                SendMessageW(list, LVM_GETITEMTEXTW, r, (LPARAM)&item);
                RECT label = {};
                // The message takes its input from the rectangle it fills: top holds the column
                // index and left the part wanted. Both have to be set again for each cell.
                label.top = c;
                label.left = LVIR_LABEL;
                if (!SendMessageW(list, LVM_GETSUBITEMRECT, r, (LPARAM)&label))
                    continue;
                // The first column's label rectangle starts after its icon.
                Fits(list, measure, "list-view cell", cell, label.right - label.left - kCellPadding);
            }
        }
    }

    void ComboBox(HWND combo)
    {
        const LONG style = GetWindowLongW(combo, GWL_STYLE);
        const bool owner = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
        if (owner && !(style & CBS_HASSTRINGS))
            return;  // its items are drawn from data the box does not know as text
        // The structure's size has to be set before the call, or the call fails.
        COMBOBOXINFO info = {sizeof info};
        if (!GetComboBoxInfo(combo, &info)) {
            // A box of another program does not lend its parts' places: its edit box still
            // tells where its text lies.
            if (HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr))
                EditField(combo, edit, 0);
            return;
        }
        Measurer measure(combo);
        const int field = info.rcItem.right - info.rcItem.left - kFieldPadding;
        const int count = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
        RECT listRect = {};
        GetWindowRect(combo, &listRect);
        int listWidth = (int)SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0);
        // Falls back on the width of the box itself when no dropped width is given.
        if (listWidth <= 0)
            listWidth = listRect.right - listRect.left;
        int shown = (int)SendMessageW(combo, CB_GETMINVISIBLE, 0, 0);
        if (shown <= 0)
            shown = 30;
        // The scroll bar takes room only when there are more items than the list shows. A width of
        // 200 with 1-pixel borders leaves 194, or 177 beside a 17-pixel scroll bar.
        const int list = listWidth - 2 * GetSystemMetrics(SM_CXBORDER) - kFieldPadding -
                         (count > shown ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        for (int i = 0; i < count; ++i) {
            const int length = (int)SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
            // Skips empty items and the negative error value, which must not become a buffer size.
            if (length <= 0)
                continue;
            std::wstring text((size_t)length + 1, L'\0');
            SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)&text[0]);
            // The reported length may exceed the real one, so the text is cut at its terminator,
            // which would otherwise be measured too.
            text.resize(wcslen(text.c_str()));
            // Each item can be the one shown in the closed box, so it has to fit there as well as
            // in the list, and may be reported twice.
            Fits(combo, measure, "combo box field", text, field);
            Fits(combo, measure, "combo box list", text, list);
        }
        // A box with an edit part can show text that is not among its items, so that text is
        // checked on its own.
        if (info.hwndItem && info.hwndItem != combo)
            EditField(combo, info.hwndItem, field);
    }

    // The edit box of a combo box. The box itself tells where its characters lie, in its own
    // font and scrolled as it is shown: that also holds for a window of another program, whose
    // font this program cannot select. The last character ends as far past its start as the
    // point where the box starts counting the place after it lies past that start, twice over
    // (within a pixel); when that point lies beyond the box's field, the character is cut.
    void EditField(HWND combo, HWND edit, int field)
    {
        wchar_t shown[256] = L"";
        SendMessageW(edit, WM_GETTEXT, 256, (LPARAM)shown);  // an edit box keeps its text itself
        const std::wstring text = shown;
        if (text.empty())
            return;
        const int count = (int)text.size();
        const LRESULT first = SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
        const LRESULT last = SendMessageW(edit, EM_POSFROMCHAR, count - 1, 0);
        RECT format = {};
        SendMessageW(edit, EM_GETRECT, 0, (LPARAM)&format);
        // Without usable positions or a field rectangle, the text is measured in the edit's own
        // font against field below.
        if (first != -1 && last != -1 && format.right > format.left) {
            // The casts keep the sign: in a scrolled field the first character can lie left of the
            // edge, at a negative x.
            const int start = (short)LOWORD(first), left = (short)LOWORD(last), y = (short)HIWORD(last);
            // With the text starting at the field's left edge this makes needed equal to room + 2,
            // just above the room + 1 tolerated below.
            int end = format.right + 2;  // cut unless the place after it is found inside the field
            for (int x = left; x <= format.right; ++x) {
                const LRESULT at = SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(x, y));
                // The index reaches count once x passes the middle of the last character. If that
                // starts at 50 and is 7 wide, x = 54 is the first hit and end becomes 58 instead
                // of 57, hence the pixel of tolerance.
                if (at != -1 && (int)LOWORD(at) >= count) {
                    end = left + 2 * (x - left);
                    break;
                }
            }
            const int needed = end - start, room = format.right - format.left;
            if (needed > room + 1)
                Report(combo, "combo box field", text, {needed, 0}, room);
            return;
        }
        Measurer editMeasure(edit);
        Fits(combo, editMeasure, "combo box field", text, field);
    }
};

// The enumeration also visits children of children, so controls on nested pages are reached;
// hidden ones are passed over with everything but their own visible children excluded by
// IsWindowVisible.
BOOL CALLBACK OnShownChild(HWND child, LPARAM param)
{
    ShownCheck* check = (ShownCheck*)param;
    if (!IsWindowVisible(child))
        return TRUE;
    const std::wstring name = ClassOf(child);
    if (lstrcmpiW(name.c_str(), WC_LISTVIEWW) == 0)
        check->ListView(child);
    else if (lstrcmpiW(name.c_str(), L"ComboBox") == 0)
        check->ComboBox(child);
    return TRUE;
}

} // namespace

// Checks the controls inside the window as they are filled at the time of the call; the window's
// title stands as the dialog name in each misfit.
std::vector<TextMisfit> FindShownTextMisfits(HWND window)
{
    std::vector<TextMisfit> out;
    ShownCheck check{Utf8(TitleOf(window)), &out};
    EnumChildWindows(window, OnShownChild, (LPARAM)&check);
    return out;
}

std::string DescribeMisfits(const std::vector<TextMisfit>& misfits)
{
    std::string out;
    for (const TextMisfit& m : misfits) {
        // Limits only the part before the text: a very long name is cut here, while the text is
        // appended whole. A language of 0x0c0a prints as 0c0a.
        char line[200];
        snprintf(line, sizeof line, "dialog %s (language %04x) %s %d: needs %ldx%ld px, has %ldx%ld: ",
                 m.dialog.c_str(), m.language, m.kind.c_str(), m.control, (long)m.needed.cx,
                 (long)m.needed.cy, (long)m.room.cx, (long)m.room.cy);
        out += line;
        out += "\"" + m.text + "\"\n";
    }
    return out;
}

} // namespace vltest
