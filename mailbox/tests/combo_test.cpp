// The mailbox combo box: entry texts in both forms, the bitmap of each type, both sort orders,
// and filling it from the stand-in engine's database.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgtest_res.h"
#include "mbxcfgres.h"
#include "mbxcombo.h"
#include "mbxstore.h"
#include "mbxtestdb.h"

namespace {

using namespace mbxtest;

// Runs the combo box against a real control. A host creates a dialog from a test template, and the
// combo object subclasses the control in it before mailboxes are added. Texts then reads the
// entries in list order, so one comparison checks both the sorting and the wording. The entry test
// needs no window, and the database test has the combo filled from a store instead of adding
// mailboxes by hand.
class CComboHost : public CDialog
{
public:
    CComboHost() { Create(IDD_CFGTEST_HOST, NULL); }
    // Takes the child combo box down too. Where a test has already destroyed the window, the
    // handle is NULL and this call does nothing.
    ~CComboHost() { DestroyWindow(); }
};

std::vector<std::string> Texts(CMailboxCombo& combo)
{
    std::vector<std::string> out;
    // Uses the combo's current text format, so the expected strings must match the last
    // SetTextFormat.
    for (int i = 0; i < combo.GetCount(); ++i)
        out.push_back((const char*)combo.GetEntry(i)->GetItemText(combo.GetTextFormat()));
    return out;
}

TEST(MailboxCombo, EntryTextsAndBitmaps)
{
    CMailboxComboEntry entry(1234567, "Ventas", MAILBOX_TYPE_VOICE);
    EXPECT_STREQ(entry.GetItemText(MBXCOMBO_NAME_FIRST), "Ventas  (1234567)");
    EXPECT_STREQ(entry.GetItemText(MBXCOMBO_NUMBER_FIRST), "1234567  (Ventas)");

    struct Case { int type; WORD bitmap; };
    // The default type shares the voice bitmap; types without a bitmap, here 0 and 5, must give ID
    // 0 and width 0.
    const Case cases[] = {{MAILBOX_TYPE_VOICE, IDB_MBXCOMBO_VOICE},
                          {MAILBOX_TYPE_DEFAULT, IDB_MBXCOMBO_VOICE},
                          {MAILBOX_TYPE_FAX_ON_DEMAND, IDB_MBXCOMBO_FAX_ON_DEMAND},
                          {MAILBOX_TYPE_DATA, IDB_MBXCOMBO_DATA},
                          {0, 0},
                          {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CMailboxComboEntry e(10, "x", c.type);
        EXPECT_EQ(e.GetBitmapID(), c.bitmap);
        // The bitmap is there and fits the combo box's bitmap column and item height.
        EXPECT_EQ(e.GetBitmapWidth() > 0, c.bitmap != 0);
        EXPECT_LE(e.GetBitmapWidth(), 13);
        EXPECT_LE(e.GetBitmapHeight(), 13);
    }
}

TEST(MailboxCombo, SortsByTextWithoutCaseOrByNumber)
{
    {
        CComboHost host;
        CMailboxCombo combo;
        ASSERT_TRUE(combo.SubclassDlgItem(IDC_CFGTEST_COMBO, &host));
        EXPECT_EQ(combo.GetTextIndentation(), 13);
        EXPECT_GE(combo.GetItemHeight(0), 13);
        combo.AddMailbox(30, "beta", MAILBOX_TYPE_VOICE);
        combo.AddMailbox(200, "Alfa", MAILBOX_TYPE_DATA);
        combo.AddMailbox(5, "gamma", MAILBOX_TYPE_FAX_ON_DEMAND);
        combo.AddMailbox(40, "ALFA", MAILBOX_TYPE_VOICE);
        // The two names are equal without case, so the digits decide as text: "2" sorts before
        // "4", which puts 200 ahead of 40.
        EXPECT_EQ(Texts(combo), (std::vector<std::string>{"Alfa  (200)", "ALFA  (40)", "beta  (30)",
                                                          "gamma  (5)"}));
    }
    CComboHost host;
    CMailboxCombo byNumber(TRUE);
    ASSERT_TRUE(byNumber.SubclassDlgItem(IDC_CFGTEST_COMBO, &host));
    byNumber.SetTextFormat(MBXCOMBO_NUMBER_FIRST);
    byNumber.AddMailbox(30, "beta", MAILBOX_TYPE_VOICE);
    byNumber.AddMailbox(200, "Alfa", MAILBOX_TYPE_DATA);
    byNumber.AddMailbox(5, "gamma", MAILBOX_TYPE_FAX_ON_DEMAND);
    // Numeric order: as text, "200" would come before "30" and "5".
    EXPECT_EQ(Texts(byNumber), (std::vector<std::string>{"5  (gamma)", "30  (beta)", "200  (Alfa)"}));

    EXPECT_EQ(byNumber.SelectMailbox(200), 2);
    EXPECT_EQ(byNumber.GetMailbox(), 200u);
    EXPECT_EQ(byNumber.GetMailbox(0), 5u);
    // An unlisted number also clears the earlier selection of 200, after which GetMailbox without
    // an index returns 0.
    EXPECT_EQ(byNumber.SelectMailbox(77), -1);
    EXPECT_EQ(byNumber.GetCurSel(), -1);
    EXPECT_EQ(byNumber.GetMailbox(), 0u);
    host.DestroyWindow();  // the entries go with the window
    EXPECT_EQ(byNumber.m_hWnd, nullptr);
}

class MailboxComboDbTest : public MailboxDbTest
{
};

TEST_F(MailboxComboDbTest, FilledWithEveryMailboxOfTheStore)
{
    SeedThree();
    CMailboxStore store(MbxVoiceEngine());
    store.Initialize(folder.c_str());
    CComboHost host;
    CMailboxCombo combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_CFGTEST_COMBO, &host));
    combo.Fill(store);
    // Sorted by name, so mailbox 300 is at index 0 and the default mailbox 100 at index 2; the
    // checks below rely on these positions.
    ASSERT_EQ(Texts(combo),
              (std::vector<std::string>{"Datos  (300)", "Documentos  (200)", "Ventas  (100)"}));
    // The default mailbox shows the voice/fax bitmap.
    EXPECT_EQ(combo.GetEntry(2)->GetType(), MAILBOX_TYPE_DEFAULT);
    EXPECT_EQ(combo.GetEntry(2)->GetBitmapID(), IDB_MBXCOMBO_VOICE);
    EXPECT_EQ(combo.GetEntry(0)->GetBitmapID(), IDB_MBXCOMBO_DATA);
    EXPECT_EQ(combo.GetEntry(1)->GetBitmapID(), IDB_MBXCOMBO_FAX_ON_DEMAND);
    EXPECT_EQ(combo.SelectMailbox(200), 1);
}

}  // namespace
