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
#include "fodres.h"
#include "guitest.h"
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
        SetWindowTextA(edit, self->name_.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
    static inline FileDialogAnswerer* current_ = nullptr;
    std::string title_, name_;
    UINT_PTR timer_ = 0;
    std::vector<HWND> answered_;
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
    EXPECT_EQ(Rows(IDC_FOD_LIST), 1);
}

} // namespace

