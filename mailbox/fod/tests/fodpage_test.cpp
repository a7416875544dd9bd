// The general page of a fax-on-demand mailbox in its configuration sheet, driven as the user
// drives it: keys and clicks on the file cabinet and the document list, their pop-up menus,
// the option dialogs, and what the page writes on OK.
#include <afxdlgs.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fodfixture.h"
#include "fodpage.h"
#include "cfgpath.h"
#include "cextstr.h"
#include "driverthread.h"
#include "fodres.h"
#include "printverb.h"
#include "resource.h"
#include "smallvolume.h"
#include "guitest.h"
#include "modalscript.h"
#include "mbxcfgsheet.h"
#include "mbxstore.h"
#include "mbxtestdb.h"
#include "uisteps.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

using namespace mbxtest;
using namespace fodtest;

class FodPageTest : public MailboxDbTest
{
protected:
    void SetUp() override
    {
        MailboxDbTest::SetUp();
        if (IsSkipped())
            return;
        docs = folder + "\\docs\\";
        work = folder + "\\work\\";
        CreateDirectoryA(docs.c_str(), nullptr);
        CreateDirectoryA(work.c_str(), nullptr);
        SetConfigString(CFGSTR_DOCUMENT_DIR, docs.c_str(), 0);
        SetConfigString(CFGSTR_WORK_DIR, work.c_str(), 0);
        UpdateConfig();
        MakeFax(docs + "PRECIOS.FAX", 2);
        MakeFax(docs + "HORARIO.FAX");
        Put(PatternRecord(200, 2, "Documentos"));
        store.Initialize(folder.c_str());
    }
    void TearDown() override
    {
        Close();
        MailboxDbTest::TearDown();
    }

    void Open()
    {
        sheet.reset(new CMailboxCfgSheet(store, 200, NULL));
        ASSERT_TRUE(sheet->Create());
        vltest::Pump();
        page = dynamic_cast<CMailboxCfgFaxGeneralPage*>(sheet->GetPage(0));
        ASSERT_TRUE(page);
        pageWnd = page->m_hWnd;
        ASSERT_TRUE(IsWindow(pageWnd));
    }
    void Close()
    {
        if (sheet && IsWindow(sheet->m_hWnd))
            sheet->DestroyWindow();
        sheet.reset();
        page = nullptr;
    }
    HWND Item(int id) { return GetDlgItem(pageWnd, id); }
    int Rows(int id) { return (int)SendMessage(Item(id), LVM_GETITEMCOUNT, 0, 0); }
    void Select(int id, int row)
    {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(Item(id), LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
        vltest::Pump();
    }
    void Focus(int id)
    {
        SendMessage(sheet->m_hWnd, WM_NEXTDLGCTL, (WPARAM)Item(id), TRUE);
        vltest::Pump();
    }

    std::string docs, work;
    CMailboxStore store{MbxVoiceEngine()};
    std::unique_ptr<CMailboxCfgSheet> sheet;
    CMailboxCfgFaxGeneralPage* page = nullptr;
    HWND pageWnd = nullptr;
};

TEST_F(FodPageTest, EachKeyOnTheAddButtonAddsOnce)
{
    Open();
    ASSERT_EQ(Rows(IDC_FOD_CABINET), 2);
    struct Case {
        const char* what;
        const char* keys;
    } cases[] = {{"Enter", "{ENTER}"}, {"Space", "{SPACE}"}};
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(IDC_FOD_CABINET, 0);
        Focus(IDC_FOD_ADD);
        ASSERT_EQ(GetFocus(), Item(IDC_FOD_ADD));
        vltest::SendKeys(sheet->m_hWnd, c.keys);
        vltest::PumpFor(100);
        ++expected;
        EXPECT_EQ(Rows(IDC_FOD_LIST), expected);
        expected = Rows(IDC_FOD_LIST);
    }
}

// Answers every file dialog of this title that opens with the name, once each, from a thread
// timer: the dialogs run their own modal loops inside the page's commands.
class FileDialogAnswerer
{
public:
    FileDialogAnswerer(const char* titleUtf8, std::string name) : title_(Ansi(titleUtf8)), name_(std::move(name))
    {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 40, &FileDialogAnswerer::Tick);
    }
    ~FileDialogAnswerer()
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    size_t Answered() const { return answered_.size(); }
    size_t Extended() const { return extended_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        FileDialogAnswerer* self = current_;
        HWND dialog = self ? vltest::FindTopWindow(self->title_.c_str()) : nullptr;
        if (!dialog || !IsWindowEnabled(dialog) ||
            std::find(self->answered_.begin(), self->answered_.end(), dialog) != self->answered_.end())
            return;
        HWND edit = vltest::Control(dialog, 0x47c);  // the file name combo box
        if (!edit)
            edit = vltest::Control(dialog, 0x480);
        if (!edit)
            return;
        self->answered_.push_back(dialog);
        // The library's extension of the dialog is a child dialog of its own.
        if (FindWindowExA(dialog, nullptr, "#32770", nullptr) != nullptr)
            ++self->extended_;
        SetWindowTextA(edit, self->name_.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
    static inline FileDialogAnswerer* current_ = nullptr;
    std::string title_, name_;
    UINT_PTR timer_ = 0;
    std::vector<HWND> answered_;
    size_t extended_ = 0;
};

// A second press of Examinar that is already queued when the first opens its file dialog
// reaches the button inside that dialog's modal loop: it must not open a second dialog over
// the first, whose files would then be added twice.
TEST_F(FodPageTest, AQueuedPressDuringTheFileDialogAddsNothingMore)
{
    Open();
    Focus(IDC_FOD_BROWSE);
    HWND browse = Item(IDC_FOD_BROWSE);
    ASSERT_EQ(GetFocus(), browse);
    FileDialogAnswerer answer("Adjuntar archivos", docs + "HORARIO.FAX");
    const UINT scan = MapVirtualKeyA(VK_SPACE, 0);
    for (int press = 0; press < 2; ++press) {
        PostMessageA(browse, WM_KEYDOWN, VK_SPACE, 1 | (scan << 16));
        PostMessageA(browse, WM_KEYUP, VK_SPACE, 1 | (scan << 16) | (3u << 30));
    }
    vltest::Pump();
    vltest::PumpFor(300);
    EXPECT_EQ(answer.Answered(), 1u) << "one file dialog";
    EXPECT_EQ(answer.Extended(), 1u) << "the file dialog carries the library's template";
    EXPECT_EQ(Rows(IDC_FOD_LIST), 1);
}

// The pop-up menu this thread shows next: the states of some of its items and its default
// item, read from a thread timer while the menu's own loop runs; the menu is then closed.
class MenuProbe
{
public:
    explicit MenuProbe(std::vector<UINT> ids) : ids_(std::move(ids))
    {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 30, &MenuProbe::Tick);
    }
    ~MenuProbe()
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Seen() const { return seen_; }
    UINT State(UINT id) const
    {
        for (size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] == id)
                return states_[i] & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        return ~0u;
    }
    UINT DefaultItem() const { return default_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        MenuProbe* self = current_;
        HWND menu = FindWindowA("#32768", nullptr);
        if (!self || self->seen_ || !menu || !IsWindowVisible(menu))
            return;
        HMENU shown = (HMENU)SendMessageA(menu, MN_GETHMENU, 0, 0);
        if (!shown)
            return;
        self->seen_ = true;
        for (UINT id : self->ids_)
            self->states_.push_back(GetMenuState(shown, id, MF_BYCOMMAND));
        self->default_ = GetMenuDefaultItem(shown, FALSE, GMDI_USEDISABLED);
        EndMenu();
    }
    static inline MenuProbe* current_ = nullptr;
    std::vector<UINT> ids_;
    std::vector<UINT> states_;
    UINT default_ = ~0u;
    bool seen_ = false;
    UINT_PTR timer_ = 0;
};

// Both lists open their menus from the keyboard (the menu key and Shift+F10), with the
// default item and the enabled items following the selection, and the cabinet's view and
// order checked.
TEST_F(FodPageTest, PopUpMenusFollowTheSelectionFromTheKeyboard)
{
    WriteAll(docs + "NOTAS.TXT", "texto\r\n");
    Open();
    // The document list: nothing selected, then one entry.
    Select(IDC_FOD_CABINET, 0);
    Focus(IDC_FOD_ADD);
    vltest::SendKeys(sheet->m_hWnd, "{SPACE}");
    ASSERT_EQ(Rows(IDC_FOD_LIST), 1);
    const std::vector<UINT> listIds = {ID_FOD_OPEN, ID_FOD_BROWSE, ID_FOD_REMOVE, ID_FOD_PROPERTIES, ID_FOD_OPTIONS};
    {
        SCOPED_TRACE("document list, nothing selected, menu key");
        Focus(IDC_FOD_LIST);
        ListView_SetItemState(Item(IDC_FOD_LIST), -1, 0, LVIS_SELECTED);
        MenuProbe probe(listIds);
        vltest::SendKeys(Item(IDC_FOD_LIST), "{APPS}");
        EXPECT_TRUE(vltest::PumpUntil([&] { return probe.Seen(); }));
        EXPECT_EQ(probe.DefaultItem(), (UINT)ID_FOD_OPEN);
        EXPECT_EQ(probe.State(ID_FOD_BROWSE), 0u);
        for (UINT id : {ID_FOD_OPEN, ID_FOD_REMOVE, ID_FOD_PROPERTIES, ID_FOD_OPTIONS})
            EXPECT_EQ(probe.State(id), (UINT)MF_GRAYED) << id;
    }
    {
        SCOPED_TRACE("document list, one selected, Shift+F10");
        Select(IDC_FOD_LIST, 0);
        Focus(IDC_FOD_LIST);
        MenuProbe probe(listIds);
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        vltest::SendKeys(Item(IDC_FOD_LIST), "{F10}");
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        EXPECT_TRUE(vltest::PumpUntil([&] { return probe.Seen(); }));
        for (UINT id : listIds)
            EXPECT_EQ(probe.State(id), 0u) << id;
    }
    {
        SCOPED_TRACE("file cabinet, two selected, menu key");
        // Small icons from the toolbar, sorted by size, descending, from the menu's commands.
        SendMessage(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_VIEW_TB_SMALL_ICONS, BN_CLICKED),
                    (LPARAM)Item(IDC_FOD_VIEW_TOOLBAR));
        SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_SORT_SIZE, 0);
        SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_SORT_DESCENDING, 0);
        Select(IDC_FOD_CABINET, 0);
        Select(IDC_FOD_CABINET, 1);
        Focus(IDC_FOD_CABINET);
        MenuProbe probe({ID_FOD_ADD_TO_LIST, ID_FOD_VIEW_FAX, ID_FOD_VIEW_SMALL_ICONS, ID_FOD_VIEW_DETAILS,
                         ID_FOD_SORT_NAME, ID_FOD_SORT_SIZE, ID_FOD_SORT_ASCENDING, ID_FOD_SORT_DESCENDING});
        vltest::SendKeys(Item(IDC_FOD_CABINET), "{APPS}");
        EXPECT_TRUE(vltest::PumpUntil([&] { return probe.Seen(); }));
        EXPECT_EQ(probe.DefaultItem(), (UINT)ID_FOD_VIEW_FAX);
        EXPECT_EQ(probe.State(ID_FOD_ADD_TO_LIST), 0u);
        EXPECT_EQ(probe.State(ID_FOD_VIEW_FAX), (UINT)MF_GRAYED) << "one document is viewed at a time";
        EXPECT_EQ(probe.State(ID_FOD_VIEW_SMALL_ICONS), (UINT)MF_CHECKED);
        EXPECT_EQ(probe.State(ID_FOD_VIEW_DETAILS), 0u);
        EXPECT_EQ(probe.State(ID_FOD_SORT_SIZE), (UINT)MF_CHECKED);
        EXPECT_EQ(probe.State(ID_FOD_SORT_NAME), 0u);
        EXPECT_EQ(probe.State(ID_FOD_SORT_DESCENDING), (UINT)(MF_CHECKED | MF_GRAYED));
        EXPECT_EQ(probe.State(ID_FOD_SORT_ASCENDING), 0u);
        // By size, descending: the two-page document first.
        char name[64] = "";
        ListView_GetItemText(Item(IDC_FOD_CABINET), 0, 0, name, sizeof name);
        EXPECT_STREQ(name, "PRECIOS");
    }
    // The menu's Add adds every selected document of the cabinet, in list order.
    SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_ADD_TO_LIST, 0);
    EXPECT_EQ(Rows(IDC_FOD_LIST), 3);
}

// The cabinet's view, sort and column widths and the document list's widths are kept: the
// widths only as they were seen in the details view; the view chosen with the toolbar comes
// back as the cabinet's view.
TEST_F(FodPageTest, ViewsAndColumnWidthsAreKept)
{
    const char* cabinetWidths = "MailboxCfg\\FileCabList\\Widths";
    const char* listWidths = "MailboxCfg\\FAXOnDemandList\\Widths";
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, cabinetWidths, "01", 61);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, listWidths, "03", 77);
    Open();
    HWND cabinet = Item(IDC_FOD_CABINET), list = Item(IDC_FOD_LIST);
    EXPECT_EQ(ListView_GetColumnWidth(cabinet, 0), 100) << "the default";
    EXPECT_EQ(ListView_GetColumnWidth(cabinet, 1), 61);
    EXPECT_EQ(ListView_GetColumnWidth(list, 3), 77);
    EXPECT_EQ(GetWindowLongA(cabinet, GWL_STYLE) & LVS_TYPEMASK, (LONG)LVS_REPORT) << "details by default";
    ListView_SetColumnWidth(cabinet, 2, 55);
    ListView_SetColumnWidth(list, 0, 44);
    Close();
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, cabinetWidths, "02", 0), 55u);
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, listWidths, "00", 0), 44u);
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "MailboxCfg\\FileCabList", "View", 9), 1u);

    // The list view from the toolbar: kept as the state, the button checked; the widths of a
    // list seen in another view than details are not saved.
    Open();
    HWND toolbar = Item(IDC_FOD_VIEW_TOOLBAR);
    ASSERT_TRUE(toolbar);
    EXPECT_TRUE(SendMessage(toolbar, TB_ISBUTTONCHECKED, ID_VIEW_TB_DETAILS, 0));
    SendMessage(sheet->m_hWnd, WM_NEXTDLGCTL, (WPARAM)toolbar, TRUE);
    SendMessage(pageWnd, WM_COMMAND, MAKEWPARAM(ID_VIEW_TB_LIST, BN_CLICKED), (LPARAM)toolbar);
    EXPECT_EQ(GetWindowLongA(Item(IDC_FOD_CABINET), GWL_STYLE) & LVS_TYPEMASK, (LONG)LVS_LIST);
    EXPECT_TRUE(SendMessage(toolbar, TB_ISBUTTONCHECKED, ID_VIEW_TB_LIST, 0));
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, "MailboxCfg\\FAXOnDemandList", "ListCtrlState", 9), 3u);
    ListView_SetColumnWidth(Item(IDC_FOD_CABINET), 2, 99);
    Close();
    EXPECT_EQ(GetPrivateConfigOption(HKEY_LOCAL_MACHINE, cabinetWidths, "02", 0), 55u);
    Open();
    EXPECT_EQ(GetWindowLongA(Item(IDC_FOD_CABINET), GWL_STYLE) & LVS_TYPEMASK, (LONG)LVS_LIST);
    EXPECT_TRUE(SendMessage(Item(IDC_FOD_VIEW_TOOLBAR), TB_ISBUTTONCHECKED, ID_VIEW_TB_LIST, 0));
}

// Adds a file to the page's list as Examinar would.
void AddThroughBrowse(HWND pageWnd, const std::string& path)
{
    FileDialogAnswerer answer("Adjuntar archivos", path);
    PostClick(pageWnd, IDC_FOD_BROWSE);
    vltest::PumpUntil([&] { return answer.Answered() == 1 && !vltest::FindTopWindow(Ansi("Adjuntar archivos").c_str()); });
    vltest::Pump();
}

std::string ListText(HWND list, int row, int column)
{
    char text[128] = "";
    ListView_GetItemText(list, row, column, text, sizeof text);
    return text;
}

// The conversion options of a bitmap: what the entry holds to start with, the fax settings
// only while it is sent as fax, the password row hidden with the buttons in its place, and
// the choices stored on OK.
TEST_F(FodPageTest, ConversionOptionsOfADocumentThatIsNotAFax)
{
    SetConfigOption(CFG_PAGE_SIZE, 2, 0);  // A4
    SetConfigOption(CFG_RESOLUTION, 1, 0);
    SetConfigOption(CFG_ORIENTATION, 0, 0);
    UpdateConfig();
    MakeBitmap(docs + "PLANO.BMP");
    Open();
    AddThroughBrowse(pageWnd, docs + "PLANO.BMP");
    ASSERT_EQ(Rows(IDC_FOD_LIST), 1);
    CFaxOnDemandItem* item = page->GetDocuments().m_items[0];
    Select(IDC_FOD_LIST, 0);
    bool sized = false, faxOnly = false, dataOff = false, shown = false;
    UiScript script({[&] {
        HWND d = vltest::FindTopWindow(Ansi("Opciones para conversión de archivos").c_str());
        if (!d || !IsWindowVisible(d))
            return false;
        shown = vltest::GetText(d, IDC_CVT_FILE_NAME) == "PLANO.BMP" &&
                SendDlgItemMessage(d, IDC_CVT_SEND_AS, CB_GETCURSEL, 0, 0) == 0 &&
                SendDlgItemMessage(d, IDC_CVT_PAGE_SIZE, CB_GETCURSEL, 0, 0) == 2 && vltest::IsChecked(d, IDC_CVT_FINE) &&
                vltest::IsChecked(d, IDC_CVT_PORTRAIT);
        vltest::ModalScript::Shot(d, "convertoptions");
        RECT ok, password, edit, frame;
        GetWindowRect(GetDlgItem(d, IDOK), &ok);
        GetWindowRect(GetDlgItem(d, IDC_OPT_USE_PASSWORD), &password);
        GetWindowRect(GetDlgItem(d, IDC_OPT_PASSWORD), &edit);
        password.top = std::min(password.top, edit.top);
        GetClientRect(d, &frame);
        MapWindowPoints(nullptr, d, (POINT*)&ok, 2);
        MapWindowPoints(nullptr, d, (POINT*)&password, 2);
        sized = !IsWindowVisible(GetDlgItem(d, IDC_OPT_USE_PASSWORD)) && !IsWindowVisible(GetDlgItem(d, IDC_OPT_PASSWORD)) &&
                ok.top == password.top && ok.bottom < frame.bottom && frame.bottom - ok.bottom < 20;
        faxOnly = IsWindowEnabled(GetDlgItem(d, IDC_CVT_PAGE_SIZE)) != FALSE;
        vltest::ChooseIndex(d, IDC_CVT_SEND_AS, 1);  // a data file
        vltest::Pump();
        dataOff = !IsWindowEnabled(GetDlgItem(d, IDC_CVT_PAGE_SIZE)) && !IsWindowEnabled(GetDlgItem(d, IDC_CVT_FINE)) &&
                  !IsWindowEnabled(GetDlgItem(d, IDC_CVT_LANDSCAPE));
        vltest::ChooseIndex(d, IDC_CVT_PAGE_SIZE, 0);  // Letter
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        return true;
    }});
    PostClick(pageWnd, IDC_FOD_OPTIONS);
    EXPECT_TRUE(vltest::PumpUntil([&] { return script.Done() && !vltest::FindTopWindow(Ansi("Opciones para conversión de archivos").c_str()); }, 10000));
    EXPECT_TRUE(shown) << "the entry's settings to start with";
    EXPECT_TRUE(sized) << "the buttons in the password row's place";
    EXPECT_TRUE(faxOnly);
    EXPECT_TRUE(dataOff) << "fax settings off for a data file";
    EXPECT_EQ(item->m_nSendAs, (int)CFaxOnDemandItem::sendData);
    EXPECT_EQ(item->m_nPageSize, 0);
    EXPECT_EQ(item->m_nResolution, 1);
    EXPECT_EQ(ListText(Item(IDC_FOD_LIST), 0, 3), "Archivo de datos");
}

// The page range of a fax document: refused outside the document with the range's messages,
// stored when valid; all pages clears it.
TEST_F(FodPageTest, PageRangeOfAFaxDocument)
{
    Open();
    Select(IDC_FOD_CABINET, 0);
    SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_SORT_NAME, 0);
    Select(IDC_FOD_CABINET, 1);  // PRECIOS, after HORARIO by name
    ListView_SetItemState(Item(IDC_FOD_CABINET), 0, 0, LVIS_SELECTED);
    SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_ADD_TO_LIST, 0);
    ASSERT_EQ(Rows(IDC_FOD_LIST), 1);
    CFaxOnDemandItem* item = page->GetDocuments().m_items[0];
    ASSERT_EQ(item->m_nPageCount, 2);
    Select(IDC_FOD_LIST, 0);
    vltest::MessageBoxRecorder boxes;
    const char* title = "Opciones de archivo de fax";
    struct Try {
        const char* first;
        const char* last;
    };
    std::vector<Try> tries = {{"3", "2"}, {"2", "1"}, {"2", "2"}};
    size_t at = 0;
    bool allAtStart = false, rangeAfterTyping = false;
    UiScript script({[&] {
        HWND d = vltest::FindTopWindow(Ansi(title).c_str());
        if (!d || !IsWindowEnabled(d))
            return false;
        if (at == 0)
            vltest::ModalScript::Shot(d, "faxfileoptions");
        if (at == 0)
            allAtStart = vltest::IsChecked(d, IDC_FAXOPT_ALL) && vltest::GetText(d, IDC_FAXOPT_FIRST) == "1" &&
                         vltest::GetText(d, IDC_FAXOPT_LAST) == "2";
        vltest::SetText(d, IDC_FAXOPT_FIRST, tries[at].first);
        vltest::SetText(d, IDC_FAXOPT_LAST, tries[at].last);
        rangeAfterTyping = vltest::IsChecked(d, IDC_FAXOPT_RANGE);
        SendMessage(d, WM_COMMAND, IDOK, 0);
        return ++at == tries.size();
    }});
    PostClick(pageWnd, IDC_FOD_OPTIONS);
    EXPECT_TRUE(vltest::PumpUntil([&] { return script.Done() && !vltest::FindTopWindow(Ansi(title).c_str()); }, 10000));
    EXPECT_TRUE(allAtStart);
    EXPECT_TRUE(rangeAfterTyping) << "typing a page chooses the range";
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, Ansi("El valor para la primera página no es válido. Escriba un valor entre 1 y 2."));
    EXPECT_EQ(boxes.Boxes()[1].text,
              Ansi("El valor introducido para la última página no es válido. Escriba un valor entre 2 y 2."));
    EXPECT_EQ(boxes.Boxes()[1].caption, Ansi("Error de conversión"));
    EXPECT_EQ(item->m_nFirstPage, 2);
    EXPECT_EQ(item->m_nLastPage, 2);

    UiScript all({[&] {
        HWND d = vltest::FindTopWindow(Ansi(title).c_str());
        if (!d || !IsWindowEnabled(d))
            return false;
        if (!vltest::IsChecked(d, IDC_FAXOPT_RANGE) || vltest::GetText(d, IDC_FAXOPT_FIRST) != "2")
            return false;
        vltest::Click(d, IDC_FAXOPT_ALL);
        SendMessage(d, WM_COMMAND, IDOK, 0);
        return true;
    }});
    PostClick(pageWnd, IDC_FOD_OPTIONS);
    EXPECT_TRUE(vltest::PumpUntil([&] { return all.Done() && !vltest::FindTopWindow(Ansi(title).c_str()); }, 10000));
    EXPECT_EQ(item->m_nFirstPage, 0);
    EXPECT_EQ(item->m_nLastPage, 0);
}

// Open on an entry: a fax document goes to the viewer; a program is never run and a file the
// shell cannot open is reported, both with the file's path; a package is not opened.
TEST_F(FodPageTest, OpenRunsTheViewerForFaxesAndNeverAProgram)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string stand = exe;
    stand = stand.substr(0, stand.find_last_of('\\') + 1) + "fodviewer.exe";
    std::string viewer = folder + "\\VLVIEW32.EXE";
    ASSERT_TRUE(CopyFileA(stand.c_str(), viewer.c_str(), FALSE));
    std::string log = folder + "\\viewer.log";
    SetEnvironmentVariableA("VLFOD_VIEWER_LOG", log.c_str());
    SetConfigString(CFGSTR_VIEWER_PROGRAM, viewer.c_str(), 0);
    UpdateConfig();
    WriteAll(docs + "BORRAR.BAT", "@echo off\r\n");
    WriteAll(docs + "DATOS.XQZ", "nada\r\n");
    WriteAll(docs + "PAQUETE.BFT", "BFT");
    Open();
    for (const char* name : {"BORRAR.BAT", "DATOS.XQZ", "PAQUETE.BFT"})
        AddThroughBrowse(pageWnd, docs + name);
    Select(IDC_FOD_CABINET, 0);
    SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_ADD_TO_LIST, 0);
    ASSERT_EQ(Rows(IDC_FOD_LIST), 4);
    HWND list = Item(IDC_FOD_LIST);
    vltest::ModalScript::Shot(sheet->m_hWnd, "fodpage");
    vltest::MessageBoxRecorder boxes;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(ListText(list, row, 0));
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        Select(IDC_FOD_LIST, row);
        boxes.Clear();
        DeleteFileA(log.c_str());
        SendMessage(list, WM_COMMAND, ID_FOD_OPEN, 0);
        vltest::Pump();
        std::string name = ListText(list, row, 0);
        CFaxOnDemandItem* item = nullptr;
        for (CFaxOnDemandItem* i : page->GetDocuments().m_items)
            if (CPathString(i->GetPath()).GetBaseName() == name.c_str())
                item = i;
        ASSERT_TRUE(item);
        std::string path = (const char*)item->GetPath();
        if (item->IsFax()) {
            EXPECT_TRUE(vltest::PumpUntil([&] { return GetFileAttributesA(log.c_str()) != INVALID_FILE_ATTRIBUTES; }));
            EXPECT_TRUE(boxes.Boxes().empty());
        } else if (item->IsPackage()) {
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, "No se puede cargar " + path + ".");
            EXPECT_EQ(boxes.Boxes()[0].caption, "Error al cargar el programa");
        }
    }
    EXPECT_TRUE(FodIsProgramFile("C:\\x\\setup.exe"));
    EXPECT_TRUE(FodIsProgramFile("C:\\x\\run.Cmd"));
    EXPECT_FALSE(FodIsProgramFile("C:\\x\\carta.txt"));
    EXPECT_FALSE(FodIsProgramFile("C:\\x\\exe"));
}

// OK of the page: the mailbox record names the list file, which holds the documents; a list
// file that cannot be written is told and keeps the page open, the old file as it was.
TEST_F(FodPageTest, OkWritesTheListFileAndNamesItInTheRecord)
{
    const std::string list = std::string((const char*)MbxDataFolder()) + "000000C8.TTL";
    const int kApply = 0x3021;
    for (bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "writable" : "a folder where the list file goes");
        if (!writable)
            ASSERT_TRUE(CreateDirectoryA(list.c_str(), nullptr));
        Open();
        Select(IDC_FOD_CABINET, 0);
        std::string name = ListText(Item(IDC_FOD_CABINET), 0, 0);
        SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_ADD_TO_LIST, 0);
        ASSERT_EQ(Rows(IDC_FOD_LIST), 1);
        vltest::MessageBoxRecorder boxes;
        vltest::Click(sheet->m_hWnd, kApply);
        vltest::Pump();
        EXPECT_EQ(vltest::FindTopWindow("Preparando fax"), nullptr) << "the progress window is gone";
        Bytes record = Get(200);
        ASSERT_GE(record.size(), 642u + 256u);
        EXPECT_EQ(record[640] | record[641] << 8, 1);
        EXPECT_EQ(std::string((const char*)&record[642]), list);
        if (!writable) {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Error de buz\xF3n de fax inmediatos");
            EXPECT_EQ(boxes.Boxes()[0].text.find(list + "\nNo se puede crear:  "), 0u) << boxes.Boxes()[0].text;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet->m_hWnd, kApply))) << "still to be saved";
            Close();
            ASSERT_TRUE(RemoveDirectoryA(list.c_str()));
            continue;
        }
        EXPECT_TRUE(boxes.Boxes().empty());
        std::string bytes = ReadAll(list);
        ASSERT_EQ(bytes.size(), 260u);
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(Lower(std::string(bytes.c_str() + 4)), Lower(docs + name + ".FAX"));
        Close();
    }
}

// A document that cannot be prepared on OK (here a fax spoilt after it was listed; a print the
// user cancels takes the same way) is left out of the list file, and out of the page, which
// shows what the file holds.
TEST_F(FodPageTest, ADocumentLeftOutOfTheListFileLeavesThePage)
{
    const std::string list = std::string((const char*)MbxDataFolder()) + "000000C8.TTL";
    const int kApply = 0x3021;
    Open();
    for (int row : {0, 1}) {
        LVITEMA none = {};
        none.stateMask = LVIS_SELECTED;
        SendMessage(Item(IDC_FOD_CABINET), LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
        Select(IDC_FOD_CABINET, row);
        SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_ADD_TO_LIST, 0);
    }
    ASSERT_EQ(Rows(IDC_FOD_LIST), 2);
    const std::string spoilt = ListText(Item(IDC_FOD_LIST), 0, 0);
    const std::string kept = ListText(Item(IDC_FOD_LIST), 1, 0);
    WriteAll(docs + spoilt + ".FAX", "no fax at all");

    vltest::MessageBoxRecorder boxes;
    vltest::Click(sheet->m_hWnd, kApply);
    vltest::Pump();
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "the user is told of the document left out";
    std::string bytes = ReadAll(list);
    ASSERT_EQ(bytes.size(), 260u);
    EXPECT_EQ(Lower(std::string(bytes.c_str() + 4)), Lower(docs + kept + ".FAX"));
    ASSERT_EQ(Rows(IDC_FOD_LIST), 1);
    EXPECT_EQ(ListText(Item(IDC_FOD_LIST), 0, 0), kept);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_FOD_REMOVE))) << "nothing selected is left";

    // Opened again, the page reads the same list.
    Close();
    Open();
    ASSERT_EQ(Rows(IDC_FOD_LIST), 1);
    EXPECT_EQ(ListText(Item(IDC_FOD_LIST), 0, 0), kept);
}

// While the documents are prepared the progress window holds the whole sheet: OK, Apply and
// Cancel cannot run under the preparation's message loop. Its Cancel ends a print that never
// comes back, and the document it was for is left out.
TEST_F(FodPageTest, ThePreparationDisablesTheSheetAndCanBeCancelled)
{
    vltest::PrintVerb verb(".vlhang", "notepad.exe \"%1\"", "VlFodTest.Document");
    WriteAll(docs + "espera.vlhang", "texto");
    const std::string list = std::string((const char*)MbxDataFolder()) + "000000C8.TTL";
    WriteAll(list, std::string("\x05\0\0\0", 4) + docs + "espera.vlhang" + std::string(256 - (docs.size() + 13), '\0'));
    Open();
    ASSERT_EQ(Rows(IDC_FOD_LIST), 1);
    const int kApply = 0x3021;
    bool sheetEnabled = true, buttonsEnabled = true, seen = false;
    std::string text;
    vltest::MessageBoxRecorder boxes;
    {
        // The preparation's wait runs none of this thread's timers: its Cancel is pressed
        // from a thread of its own.
        vltest::DriverThread script({[&] {
            HWND status = vltest::FindTopWindow("Preparando fax");
            if (status == nullptr || !IsWindowVisible(status) || vltest::GetText(status, IDC_FOD_PREPARING_TEXT).empty())
                return false;
            seen = true;
            text = vltest::GetText(status, IDC_FOD_PREPARING_TEXT);
            sheetEnabled = IsWindowEnabled(sheet->m_hWnd) != FALSE;
            buttonsEnabled = IsWindowEnabled(GetDlgItem(sheet->m_hWnd, IDOK)) && IsWindowEnabled(sheet->m_hWnd);
            vltest::Click(status, IDCANCEL);
            return true;
        }});
        vltest::Click(sheet->m_hWnd, kApply);
        vltest::Pump();
    }
    ASSERT_TRUE(seen) << "the progress window showed";
    EXPECT_EQ(text, "Convirtiendo espera.vlhang");
    EXPECT_FALSE(sheetEnabled) << "the sheet is disabled while the documents are prepared";
    EXPECT_FALSE(buttonsEnabled);
    EXPECT_TRUE(IsWindowEnabled(sheet->m_hWnd)) << "and enabled again after";
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the user learns which document was not converted";
    EXPECT_NE(boxes.Boxes()[0].text.find("espera.vlhang"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_NE(boxes.Boxes()[0].text.find("cancelada por el usuario"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_EQ(Rows(IDC_FOD_LIST), 0) << "the cancelled document is left out";
    EXPECT_EQ(ReadAll(list), "");
    // The program started for the print is asked to close, and closes in its own time.
    int left = vltest::NotepadsShowing("espera.vlhang");
    for (const DWORD start = GetTickCount(); left > 0 && GetTickCount() - start < 120000; Sleep(100))
        left = vltest::NotepadsShowing("espera.vlhang");
    EXPECT_EQ(left, 0) << "the program started for the print is closed";
}

// OK while another program holds the mailbox database: the record cannot be written, the
// user is told why, the sheet stays open and nothing is prepared; once the database is free
// the same OK saves.
TEST_F(FodPageTest, ABusyDatabaseIsToldAndKeepsTheSheetOpen)
{
    const std::string list = std::string((const char*)MbxDataFolder()) + "000000C8.TTL";
    const int kApply = 0x3021;
    store.SetBusyTimeout(300);
    Open();
    Select(IDC_FOD_CABINET, 0);
    SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_ADD_TO_LIST, 0);
    ASSERT_EQ(Rows(IDC_FOD_LIST), 1);

    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, "vlmbox32_fod_hold.open");
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "vlmbox32_fod_hold.release");
    ResetEvent(opened);
    ResetEvent(release);
    HANDLE holder = StartPeer({db, "hold", "vlmbox32_fod_hold", "60000"});
    ASSERT_TRUE(holder);
    ASSERT_TRUE(WaitUntilHeld(opened, holder));
    std::vector<vltest::MessageBoxRecorder::Box> shown;
    {
        vltest::MessageBoxRecorder boxes;
        vltest::Click(sheet->m_hWnd, IDOK);
        vltest::Pump();
        shown = boxes.Boxes();
    }
    const bool stillOpen = IsWindow(sheet->m_hWnd) && IsWindowVisible(sheet->m_hWnd);
    SetEvent(release);
    WaitForSingleObject(holder, INFINITE);
    CloseHandle(holder);
    CloseHandle(opened);
    CloseHandle(release);
    ASSERT_EQ(shown.size(), 1u) << "the user is told";
    EXPECT_EQ(shown[0].caption, Ansi("Error de buzón de fax inmediatos"));
    EXPECT_EQ(shown[0].text.find(Ansi("No se pueden guardar los datos del buzón 200: ")), 0u) << shown[0].text;
    EXPECT_TRUE(stillOpen) << "the sheet stays for another try";
    EXPECT_EQ(GetFileAttributesA(list.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing was prepared or written";

    vltest::MessageBoxRecorder boxes;
    vltest::Click(sheet->m_hWnd, kApply);
    vltest::Pump();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ReadAll(list).size(), 260u) << "the database free again, the same sheet saves";
}

// OK with the data folder's disk full: the message names the full disk (not a busy
// database), the sheet stays and nothing is prepared; with room again the same sheet saves.
TEST_F(FodPageTest, AFullDiskIsNamedAndTheSheetSavesOnceThereIsRoom)
{
    vltest::SmallVolume volume(folder);
    VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
    MoveDataFolder(volume.Path());
    Put(PatternRecord(200, 2, "Documentos"));
    store.Initialize(volume.Path().c_str());
    const std::string list = volume.File("000000C8.TTL");
    const int kApply = 0x3021;
    Open();
    Select(IDC_FOD_CABINET, 0);
    SendMessage(Item(IDC_FOD_CABINET), WM_COMMAND, ID_FOD_ADD_TO_LIST, 0);
    ASSERT_EQ(Rows(IDC_FOD_LIST), 1);
    ASSERT_TRUE(volume.Fill()) << volume.FreeBytes();

    std::vector<vltest::MessageBoxRecorder::Box> shown;
    {
        vltest::MessageBoxRecorder boxes;
        vltest::Click(sheet->m_hWnd, IDOK);
        vltest::Pump();
        shown = boxes.Boxes();
    }
    ASSERT_EQ(shown.size(), 1u) << "the user is told";
    EXPECT_EQ(shown[0].caption, Ansi("Error de buzón de fax inmediatos"));
    EXPECT_EQ(shown[0].text, Ansi("No se pueden guardar los datos del buzón 200: el disco de la carpeta de datos está "
                                  "lleno. Libere espacio en el disco y vuelva a intentarlo."));
    EXPECT_TRUE(IsWindow(sheet->m_hWnd) && IsWindowVisible(sheet->m_hWnd)) << "the sheet stays for another try";
    EXPECT_EQ(GetFileAttributesA(list.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing was prepared or written";

    volume.Unfill();
    vltest::MessageBoxRecorder boxes;
    vltest::Click(sheet->m_hWnd, kApply);
    vltest::Pump();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ReadAll(list).size(), 260u) << "with room again, the same sheet saves";
}

} // namespace
