/*
 * Runs the four-step send wizard (recipients, cover page, attachments, schedule) on a
 * CFaxTransaction that the caller passes in. The pages share two places: the transaction, which
 * takes recipients, cover data and attachments as the user works, and the sheet, which holds the
 * recipient still being typed, the schedule mode and the send time. The cover and attachment pages
 * edit copies of their own and copy them back after a change. Finish on the last page does the
 * final checks, adds the typed recipient and marks the transaction modified. The Advanced button
 * ends the wizard early, and RunSendDialog then carries the typed fields over to CAdvancedFax.
 * RunSendDialog is reached through a hook that a static object registers at load time.
 */
#include "wizard.h"

#include <vector>

#include "advfax.h"
#include "attachdlg.h"
#include "faxfile.h"
#include "senddlgres.h"
#include "sendtext.h"
#include "shellstate.h"
#include "utilshell.h"
#include "vlpbui.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

// Id of the schedule page's one-second timer. OnTimer passes any other id to the base class.
const UINT kScheduleTimer = 3;

// The same recipient as typed: fax number, display name and company all equal.
BOOL SameContact(CPhoneEntryItem* a, CPhoneEntryItem* b)
{
    // The comparison is exact: the same number written with different spacing counts as another
    // recipient.
    return a->GetFaxNumber() == b->GetFaxNumber() && a->GetName(0) == b->GetName(0) && a->GetCompany() == b->GetCompany();
}

// Used before a typed contact is added, by the Add button and again by Finish, so that the same
// entry does not go in twice.
BOOL HoldsContact(CRecipientList& list, CPhoneEntryItem* contact)
{
    // A fresh position starts the walk, and GetNextEntry ends it by returning null, so an empty
    // list gives FALSE.
    CRecipientList::EntryPos pos;
    while (CPhoneEntryItem* e = list.GetNextEntry(pos))
        if (SameContact(e, contact))
            return TRUE;
    return FALSE;
}

// Copies the sheet's strings, not the edit boxes. They are as fresh as the last UpdateData(TRUE)
// on the recipients page.
void FillTyped(CWizardFaxSendDialog1* sheet, CPhoneEntryItem& contact)
{
    contact.SetFaxNumber(sheet->m_strFaxNumber);
    contact.SetCompany(sheet->m_strCompany);
    contact.SetFirstName(sheet->m_strFirstName);
    contact.SetLastName(sheet->m_strLastName);
}

}  // namespace

// ---------------------------------------------------------------- recipient list box

int CRecipientListBox::Measure(CRecipientItem* item)
{
    // The text as the list draws it: a group's label in its own characters.
    const std::wstring text = item->GetItemTextW(0);
    // A screen DC starts with the system font, so the list's own font has to be selected or the
    // width would not match what is drawn. The old font goes back before the DC is released.
    HDC dc = ::GetDC(NULL);
    HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ)SendMessage(WM_GETFONT));
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(NULL, dc);
    // 8 pixels of slack, so the end of the text does not touch the edge when scrolled fully right.
    return size.cx + 8;
}

// Use this rather than AddItem for recipients: a list box does not widen its scroll range by
// itself. A first row 100 wide sets the extent to 100, a second one 150 wide raises it to 150 and
// keeps 100 as the previous width.
int CRecipientListBox::AddRecipient(CRecipientItem* item)
{
    int width = Measure(item);
    if (width > m_nWidest) {
        m_nPreviousWidest = m_nWidest;
        m_nWidest = width;
        SetHorizontalExtent(m_nWidest);
    }
    return AddItem(item);
}

void CRecipientListBox::RemoveAt(int index)
{
    // The item is fetched and measured while its row still exists. Only the row is removed here;
    // OnRemove still needs the item afterwards to take it out of the transaction.
    CRecipientItem* item = reinterpret_cast<CRecipientItem*>(GetItem(index));
    int width = item ? Measure(item) : 0;
    DeleteItem(index);
    if (width >= m_nWidest) {
        m_nWidest = m_nPreviousWidest;
        SetHorizontalExtent(m_nWidest);
    }
}

// ---------------------------------------------------------------- sheet

CWizardFaxSendDialog1::CWizardFaxSendDialog1(CFaxTransaction* transaction, CWnd* parent, int editFlag)
    : CPropertySheet(UtilLoadString(IDS_SD_SEND_TITLE), parent), m_bEditFlag(editFlag), m_nScheduleMode(0),
      m_pTransaction(transaction)
{
    // A starting value only. The schedule page replaces it when a dated send is chosen and both
    // fields can be read.
    m_SendTime = CTime::GetCurrentTime();
    // The order of these calls is the order of the wizard's steps. The pages are members of the
    // sheet, so they live as long as it does and keep their state while the user moves back and
    // forth.
    AddPage(&m_RecipientPage);
    AddPage(&m_CoverPage);
    AddPage(&m_AttachPage);
    AddPage(&m_SchedulePage);
}

CWizardFaxSendDialog1::~CWizardFaxSendDialog1() = default;

BOOL CWizardFaxSendDialog1::OnInitDialog()
{
    // The base class has to run first: the buttons looked up below exist only after it.
    BOOL r = CPropertySheet::OnInitDialog();
    // The header setting is taken from the configuration on each run and replaces what the
    // transaction held.
    m_pTransaction->m_bHeader = GetConfigOption(CFG_SEND_HEADER, 0) ? 1 : 0;
    m_pTransaction->SetPollingMode(CFaxTransaction::pollNone);
    // The button row: Help goes, Cancel takes its place at the right end, Next and Finish
    // the old place of Cancel, and Back ends where Next begins.
    CWnd* help = GetDlgItem(IDHELP);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* back = GetDlgItem(ID_WIZBACK);
    CWnd* next = GetDlgItem(ID_WIZNEXT);
    CWnd* finish = GetDlgItem(ID_WIZFINISH);
    CRect helpRect, cancelRect, nextRect, backRect;
    if (cancel && next && back) {
        // GetWindowRect gives screen coordinates while MoveWindow wants those of the parent's
        // client area, so each rectangle is converted.
        cancel->GetWindowRect(&cancelRect);
        ScreenToClient(&cancelRect);
        next->GetWindowRect(&nextRect);
        ScreenToClient(&nextRect);
        back->GetWindowRect(&backRect);
        ScreenToClient(&backRect);
        int gap = cancelRect.left - nextRect.right;
        // A shown Help button goes; the buttons close up to the right end.
        if (help && help->IsWindowVisible()) {
            help->GetWindowRect(&helpRect);
            ScreenToClient(&helpRect);
            help->ShowWindow(SW_HIDE);
            // The moves work from rectangles measured beforehand, so no button is placed by the
            // new position of another. With Back 100-175, Next 175-250, Cancel 260-335 and Help
            // 345-420, Cancel goes to 345-420, Next to 260-335 and Back to 185-260.
            cancel->MoveWindow(&helpRect);
            next->MoveWindow(&cancelRect);
            // Finish gets the same place as Next, because the wizard shows one instead of the
            // other.
            if (finish)
                finish->MoveWindow(&cancelRect);
            CRect b(cancelRect.left - backRect.Width(), backRect.top, cancelRect.left, backRect.bottom);
            back->MoveWindow(&b);
            // The rectangles are brought up to date, since the Advanced button below takes its
            // height and margin from them. In the example above the gap becomes 345 - 335 = 10.
            nextRect = cancelRect;
            cancelRect = helpRect;
            gap = cancelRect.left - nextRect.right;
        }
        // "&Fax avanzato" at the left end, as far from the edge as Next is from Cancel.
        CString text = UtilLoadString(IDS_SD_ADVANCED);
        // The new button borrows Cancel's font, and the text is measured in that font; otherwise
        // the width could be wrong for the label.
        CFont* font = cancel->GetFont();
        CClientDC dc(this);
        CFont* old = dc.SelectObject(font);
        CSize extent = dc.GetTextExtent(text);
        dc.SelectObject(old);
        // When Next and Cancel touch or overlap, the margin falls back to 7 pixels.
        int left = gap > 0 ? gap : 7;
        // The extra 16 pixels leave room around the label: a text 80 wide with a gap of 10 gives a
        // button from 10 to 106.
        CRect rc(left, nextRect.top, left + extent.cx + 16, nextRect.bottom);
        m_Advanced.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, rc, this, IDC_ADVANCED);
        m_Advanced.SetFont(font);
    }
    return r;
}

// Does nothing while the button does not exist, which is also the case if OnInitDialog missed one
// of the standard buttons. The button is created visible, so an early call to show it loses
// nothing.
void CWizardFaxSendDialog1::ShowAdvanced(BOOL show)
{
    if (m_Advanced.GetSafeHwnd())
        m_Advanced.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CWizardFaxSendDialog1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_ADVANCED && HIWORD(wParam) == BN_CLICKED) {
        // The typed fields must reach the sheet's strings before it closes, because RunSendDialog
        // reads them after DoModal has returned. UpdateData needs a page window, hence the handle
        // test.
        if (m_RecipientPage.GetSafeHwnd())
            m_RecipientPage.UpdateData(TRUE);
        // This id becomes the result of DoModal, and RunSendDialog tests for it to tell Advanced
        // from Cancel.
        EndDialog(IDC_ADVANCED);
        return TRUE;
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- recipients page

BEGIN_MESSAGE_MAP(CWizardRecipientPage, CPropertyPage)
    ON_EN_CHANGE(IDC_FIRST_NAME, OnEditChange)
    ON_EN_CHANGE(IDC_LAST_NAME, OnEditChange)
    ON_EN_CHANGE(IDC_COMPANY, OnEditChange)
    ON_EN_CHANGE(IDC_FAX_NUMBER, OnEditChange)
    ON_EN_KILLFOCUS(IDC_FIRST_NAME, OnEditKillFocus)
    ON_EN_KILLFOCUS(IDC_LAST_NAME, OnEditKillFocus)
    ON_EN_KILLFOCUS(IDC_COMPANY, OnEditKillFocus)
    ON_EN_KILLFOCUS(IDC_FAX_NUMBER, OnEditKillFocus)
    ON_LBN_SELCHANGE(IDC_RECIPIENT_LIST, OnSelChange)
    ON_BN_CLICKED(IDC_PANE_TOGGLE, OnPhoneBook)
    ON_BN_CLICKED(IDC_NEW_RECIPIENT, OnAdd)
    ON_BN_CLICKED(IDC_REMOVE, OnRemove)
END_MESSAGE_MAP()

CWizardRecipientPage::CWizardRecipientPage() : CPropertyPage(IDD_WIZ_RECIPIENTS) {}

// The boxes are bound to strings of the sheet, not of the page, so that the cover page, the
// schedule page and RunSendDialog can read the typed recipient.
void CWizardRecipientPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    CWizardFaxSendDialog1* sheet = Sheet();
    DDX_Text(pDX, IDC_COMPANY, sheet->m_strCompany);
    DDX_Text(pDX, IDC_FIRST_NAME, sheet->m_strFirstName);
    DDX_Text(pDX, IDC_LAST_NAME, sheet->m_strLastName);
    DDX_Text(pDX, IDC_FAX_NUMBER, sheet->m_strFaxNumber);
}

BOOL CWizardRecipientPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_List.SubclassDlgItem(IDC_RECIPIENT_LIST, this);
    int option = (int)GetConfigOption(CFG_PHONEBOOK_SORT_ORDER, 0);
    // The low byte is the sort key and the rest are flags. Keys 0 and 1 pass the option on whole;
    // for any other key just the PBK_SORT_DESCENDING bit is kept, and the text format is that of
    // key 0.
    int key = option & 0xFF;
    if (key == 0) {
        m_List.SetSortOrder(option);
        m_List.SetTextFormat(1);
    } else if (key == 1) {
        m_List.SetSortOrder(option);
        m_List.SetTextFormat(0x801);
    } else {
        m_List.SetSortOrder(option & PBK_SORT_DESCENDING);
        m_List.SetTextFormat(1);
    }
    CFaxTransaction* t = Sheet()->m_pTransaction;
    // The rows refer to the transaction's own items, not to copies. An item must therefore not
    // leave the transaction while its row is still in the list.
    POSITION pos = t->m_Recipients.GetHeadPosition();
    while (pos)
        m_List.AddRecipient(t->m_Recipients.GetItem(pos));
    m_PhoneBookButton.SubclassDlgItem(IDC_PANE_TOGGLE, IDB_PHONEBOOK_BUTTON, this);
    m_PhoneBookButton.SetDrawTextFlag(FALSE);
    m_AddButton.SubclassDlgItem(IDC_NEW_RECIPIENT, IDB_ADD_RECIPIENT, this);
    m_AddButton.SetDrawTextFlag(TRUE);
    m_AddButton.SetBitmapAlignment(BS_LEFT);
    m_FaxEdit.SubclassDlgItem(IDC_FAX_NUMBER, this);
    m_FaxEdit.SetFilter(FILTER_PHONENUMBER);
    // The widest fields a task record keeps (first name 25, last name 30, number 30).
    static const struct { UINT id; int limit; } limits[] = {
        {IDC_FIRST_NAME, 25}, {IDC_LAST_NAME, 30}, {IDC_COMPANY, 40}, {IDC_FAX_NUMBER, SEND_MAX_FAX_NUMBER}};
    // The limit holds back typing and pasting only; text put into a box by DDX_Text is not cut.
    for (auto& l : limits)
        ((CEdit*)GetDlgItem(l.id))->SetLimitText(l.limit);
    UpdateButtons();
    return TRUE;
}

// This is the first step, so there is no Back. The Advanced button is shown on this page only and
// hidden again when it is left.
BOOL CWizardRecipientPage::OnSetActive()
{
    BOOL r = CPropertyPage::OnSetActive();
    Sheet()->SetWizardButtons(PSWIZB_NEXT);
    Sheet()->ShowAdvanced(TRUE);
    return r;
}

BOOL CWizardRecipientPage::OnKillActive()
{
    Sheet()->ShowAdvanced(FALSE);
    // The base class calls UpdateData(TRUE), which brings the sheet's strings up to date before
    // the next page reads them.
    return CPropertyPage::OnKillActive();
}

void CWizardRecipientPage::UpdateButtons()
{
    GetDlgItem(IDC_REMOVE)->EnableWindow(m_List.GetCount() > 0 && m_List.GetSelCount() > 0);
    BOOL typed = FALSE;
    // The boxes themselves are asked, not the sheet's strings, which lag behind until the next
    // UpdateData. One character in any of the four is enough to enable Add.
    for (UINT id : {IDC_FIRST_NAME, IDC_LAST_NAME, IDC_COMPANY, IDC_FAX_NUMBER})
        if (GetDlgItem(id)->GetWindowTextLength() > 0)
            typed = TRUE;
    GetDlgItem(IDC_NEW_RECIPIENT)->EnableWindow(typed);
}

void CWizardRecipientPage::OnEditChange()
{
    UpdateButtons();
}

void CWizardRecipientPage::OnEditKillFocus()
{
    UpdateData(TRUE);
}

void CWizardRecipientPage::OnSelChange()
{
    UpdateButtons();
}

void CWizardRecipientPage::OnPhoneBook()
{
    // Starting from zeros lets the two deletes below run on every path: deleting a null pointer
    // does nothing.
    PHONE_BOOK_SELECTION_DATA selection = {};
    int r = LoadPhoneBook(&selection, this);
    CFaxTransaction* t = Sheet()->m_pTransaction;
    if (r == 1 && selection.records != nullptr && selection.count > 0) {
        // Redrawing is off while rows go in, so a large selection does not flicker; Invalidate
        // then paints the result once.
        m_List.SetRedraw(FALSE);
        for (uint32_t i = 0; i < selection.count; ++i) {
            CRecipientItem* item = t->m_Recipients.AddToNewBuffer(selection.records[i], selection.phoneFile);
            if (item != nullptr)
                m_List.AddRecipient(item);
        }
        m_List.SetRedraw(TRUE);
        m_List.Invalidate();
    }
    // Both are released whatever LoadPhoneBook returned, and only after the loop, which passes
    // phoneFile to each AddToNewBuffer call.
    delete[] selection.records;
    delete selection.phoneFile;
    UpdateButtons();
}

// Moves the typed recipient into the transaction and the list. Returns 1 when a row was added and
// 0 when the same recipient was already there or could not be added; the boxes are cleared in all
// these cases.
int CWizardRecipientPage::AddTyped()
{
    UpdateData(TRUE);
    CWizardFaxSendDialog1* sheet = Sheet();
    CPhoneEntryItem contact;
    // The contact has to be filled before the strings are emptied, since they are its only source.
    FillTyped(sheet, contact);
    sheet->m_strFaxNumber.Empty();
    sheet->m_strCompany.Empty();
    sheet->m_strFirstName.Empty();
    sheet->m_strLastName.Empty();
    UpdateData(FALSE);
    CFaxTransaction* t = sheet->m_pTransaction;
    int added = 0;
    if (!HoldsContact(t->m_Recipients, &contact)) {
        CRecipientItem* item = t->m_Recipients.Add(&contact, nullptr);
        if (item != nullptr) {
            m_List.AddRecipient(item);
            added = 1;
        }
    }
    UpdateButtons();
    return added;
}

void CWizardRecipientPage::OnAdd()
{
    AddTyped();
    // With the boxes now empty, UpdateButtons has disabled Add. The focus must not stay on a
    // disabled button, and the first name is where the next recipient starts.
    GetDlgItem(IDC_FIRST_NAME)->SetFocus();
}

void CWizardRecipientPage::OnRemove()
{
    if (m_List.GetSelCount() <= 0)
        return;
    CFaxTransaction* t = Sheet()->m_pTransaction;
    int top = m_List.GetTopIndex();
    // Going from the last row up keeps the remaining indexes valid: with rows 1 and 3 selected,
    // deleting 3 first leaves row 1 where it was.
    for (int i = m_List.GetCount() - 1; i >= 0; --i) {
        if (m_List.GetSel(i) <= 0)
            continue;
        CRecipientItem* item = reinterpret_cast<CRecipientItem*>(m_List.GetItem(i));
        // The row goes first because RemoveAt still measures the item; only then may the
        // transaction drop it.
        m_List.RemoveAt(i);
        t->m_Recipients.Remove(item);
    }
    // The row now at the old top position is selected if there is one, otherwise the first: a top
    // of 4 with 3 rows left selects row 0. With no rows left, the focus goes back to typing.
    if (m_List.GetCount() > 0)
        m_List.SetSel(top < m_List.GetCount() ? top : 0, TRUE);
    else
        GetDlgItem(IDC_FIRST_NAME)->SetFocus();
    UpdateButtons();
}

BOOL CWizardRecipientPage::PreTranslateMessage(MSG* pMsg)
{
    // The key counts only when pressed in the list itself, so Delete still edits text in the
    // boxes.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE && pMsg->hwnd == m_List.GetSafeHwnd() && m_List.GetSelCount() > 0) {
        OnRemove();
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------- cover page

BEGIN_MESSAGE_MAP(CWizardCoversheetPage, CPropertyPage)
    ON_BN_CLICKED(IDC_COVER_CHECK, OnCoverCheck)
    ON_EN_CHANGE(IDC_SUBJECT, OnTextChange)
    ON_EN_CHANGE(IDC_MEMO, OnTextChange)
    ON_EN_CHANGE(IDC_SENDER, OnTextChange)
    ON_EN_KILLFOCUS(IDC_SUBJECT, OnTextKillFocus)
    ON_EN_KILLFOCUS(IDC_MEMO, OnTextKillFocus)
    ON_EN_KILLFOCUS(IDC_SENDER, OnTextKillFocus)
    ON_CBN_SELCHANGE(IDC_LOGO, OnLogoChange)
    ON_BN_CLICKED(IDC_LOGO, OnLogoBrowse)
    ON_BN_CLICKED(IDC_PREVIEW, OnPreview)
END_MESSAGE_MAP()

CWizardCoversheetPage::CWizardCoversheetPage() : CPropertyPage(IDD_WIZ_COVER), m_bReady(0)
{
    // These three are used for the preview. OnInitDialog may replace the resolution with that of
    // the first attachment.
    m_nPageSize = (int)GetConfigOption(CFG_PAGE_SIZE, 0);
    m_nResolution = (int)GetConfigOption(CFG_RESOLUTION, 0);
    m_bHeader = GetConfigOption(CFG_SEND_HEADER, 0) ? 1 : 0;
}

CWizardCoversheetPage::~CWizardCoversheetPage()
{
    RemovePreview();
}

// An empty path means there is no preview file. The path is emptied after the removal, so the
// destructor can call this again after OnKillActive already has.
void CWizardCoversheetPage::RemovePreview()
{
    if (!m_strPreviewPath.IsEmpty()) {
        CFaxFile::Remove(m_strPreviewPath);
        m_strPreviewPath.Empty();
    }
}

void CWizardCoversheetPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
}

BOOL CWizardCoversheetPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CWizardFaxSendDialog1* sheet = Sheet();
    CFaxTransaction* t = sheet->m_pTransaction;
    // The page works on a copy. It reaches the transaction through OnCoverCheck, and only while
    // the cover box is ticked.
    m_Cover.CopyFrom(&t->m_CoverData);
    m_Cover.SetCallbackNumber(GetConfigString(CFGSTR_REPLY_NUMBER, 0));
    m_Memo.SubclassDlgItem(IDC_MEMO, this);
    m_Logo.SubclassDlgItem(IDC_LOGO, this);
    CString logo = GetConfigString(CFGSTR_COVER_LOGO, 0);
    // Without a configured logo the data folder is passed in place of a file.
    m_Logo.SetPathName(logo.IsEmpty() ? GetConfigString(CFGSTR_DATA_DIR, 0) : logo);
    ((CEdit*)GetDlgItem(IDC_SUBJECT))->SetLimitText(60);
    ((CEdit*)GetDlgItem(IDC_SENDER))->SetLimitText(60);
    // An existing fax keeps its own cover choice; a new one takes the choice and the sender's name
    // from the configuration.
    if (sheet->m_bEditFlag) {
        CheckDlgButton(IDC_COVER_CHECK, t->m_bCover ? BST_CHECKED : BST_UNCHECKED);
    } else {
        CheckDlgButton(IDC_COVER_CHECK, GetConfigOption(CFG_AUTO_COVER_PAGE, 0) ? BST_CHECKED : BST_UNCHECKED);
        CString sender = GetConfigString(CFGSTR_SENDER_NAME, 0);
        SetDlgItemText(IDC_SENDER, sender);
        if (!sender.IsEmpty()) {
            m_Cover.SetSender(sender);
            t->m_CoverData.CopyFrom(&m_Cover);
        }
    }
    // The preview is then made at the same resolution as the first attachment.
    if (!t->m_Attachments.IsEmpty())
        m_nResolution = static_cast<CAttachmentItem*>(t->m_Attachments.GetHead())->GetResolution();
    SetDlgItemText(IDC_SUBJECT, m_Cover.GetSubject());
    SetDlgItemText(IDC_MEMO, m_Cover.GetMemo());
    // Filling the edit boxes above sends change notifications, which OnTextChange ignores until
    // this flag is set. Without it, a subject or memo already present would tick the cover box by
    // itself.
    m_bReady = 1;
    if (!sheet->m_bEditFlag && IsDlgButtonChecked(IDC_COVER_CHECK)) {
        t->m_bCover = 1;
        // Called for its effect, not for a new logo: it refreshes m_Cover and, through
        // OnTextChange and OnCoverCheck, copies it into the transaction.
        OnLogoChange();
    }
    Refresh();
    return TRUE;
}

// Rebuilds m_Cover from the current recipients and controls. A typed recipient wins, then a single
// one in the list; with none or several the recipient fields are blanked, since one page cannot
// name them all.
void CWizardCoversheetPage::Refresh()
{
    CWizardFaxSendDialog1* sheet = Sheet();
    CFaxTransaction* t = sheet->m_pTransaction;
    if (sheet->HasTyped()) {
        m_Cover.SetRecipientName(sheet->m_strFirstName + " " + sheet->m_strLastName);
        m_Cover.SetRecipientCompany(sheet->m_strCompany);
        m_Cover.SetRecipientFaxNumber(sheet->m_strFaxNumber);
    } else if (t->m_Recipients.CountEntries() == 1) {
        CPhoneEntryItem* e = t->m_Recipients.GetFirstEntry();
        m_Cover.SetRecipientFaxNumber(e->GetFaxNumber());
        m_Cover.SetRecipientCompany(e->GetCompany());
        m_Cover.SetRecipientName(e->GetName(0));
    } else {
        m_Cover.SetRecipientName("");
        m_Cover.SetRecipientCompany("");
        m_Cover.SetRecipientFaxNumber("");
    }
    CString sender, subject, memo;
    GetDlgItemText(IDC_SENDER, sender);
    GetDlgItemText(IDC_SUBJECT, subject);
    GetDlgItemText(IDC_MEMO, memo);
    m_Cover.SetSender(sender);
    m_Cover.SetSubject(subject);
    m_Cover.SetMemo(memo);
    m_Cover.SetLogoPath(m_Logo.GetPathName(-1));
}

void CWizardCoversheetPage::OnCoverCheck()
{
    CFaxTransaction* t = Sheet()->m_pTransaction;
    // Unticking only clears the flag. The cover data copied earlier stays in the transaction and
    // is replaced at the next tick.
    t->m_bCover = IsDlgButtonChecked(IDC_COVER_CHECK) ? 1 : 0;
    if (t->m_bCover)
        t->m_CoverData.CopyFrom(&m_Cover);
}

void CWizardCoversheetPage::OnTextChange()
{
    if (!m_bReady)
        return;
    // A subject or memo asks for a cover page, so the box is ticked for the user. A sender's name
    // alone does not do that, and emptying the fields does not untick it.
    if (GetDlgItem(IDC_SUBJECT)->GetWindowTextLength() > 0 || GetDlgItem(IDC_MEMO)->GetWindowTextLength() > 0)
        CheckDlgButton(IDC_COVER_CHECK, BST_CHECKED);
    OnCoverCheck();
}

void CWizardCoversheetPage::OnTextKillFocus()
{
    CString sender, subject, memo;
    GetDlgItemText(IDC_SENDER, sender);
    GetDlgItemText(IDC_SUBJECT, subject);
    GetDlgItemText(IDC_MEMO, memo);
    if (!sender.IsEmpty() || !subject.IsEmpty() || !memo.IsEmpty()) {
        m_Cover.SetSubject(subject);
        m_Cover.SetMemo(memo);
        m_Cover.SetSender(sender);
    }
    // The text typed so far has just gone into m_Cover, and this passes it on to the transaction
    // if a cover is wanted.
    OnCoverCheck();
}

void CWizardCoversheetPage::OnLogoChange()
{
    // Refresh has to come first: it stores the new logo path in m_Cover, which OnTextChange then
    // copies to the transaction.
    Refresh();
    OnTextChange();
}

void CWizardCoversheetPage::OnLogoBrowse()
{
    if (SendBrowseLogo(this, m_Logo, IDS_SD_WIZ_LOGO_FILTER, IDS_SD_WIZ_LOGO_TITLE))
        OnLogoChange();
}

void CWizardCoversheetPage::OnPreview()
{
    Refresh();
    CWizardFaxSendDialog1* sheet = Sheet();
    // The page shows the planned time for a dated send (mode 1) and the current time otherwise.
    // The path handed over last is the one RemovePreview deletes.
    SendCoverPreview(sheet->GetParent(), m_Cover, m_nPageSize, m_nResolution, m_bHeader,
                     sheet->m_nScheduleMode == 1 ? sheet->m_SendTime : CTime::GetCurrentTime(), m_strPreviewPath);
}

BOOL CWizardCoversheetPage::OnSetActive()
{
    BOOL r = CPropertyPage::OnSetActive();
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    // Repeated on every visit, because the user may have gone back and changed the recipients.
    Refresh();
    return r;
}

BOOL CWizardCoversheetPage::OnKillActive()
{
    CString caption;
    Sheet()->GetWindowText(caption);
    BOOL preview = FALSE;
    // Returning FALSE keeps the wizard on this page. The preview file is therefore removed only
    // once the memo has been accepted.
    if (!SendMemoFits(this, IDC_MEMO, caption, preview)) {
        if (preview)
            OnPreview();
        return FALSE;
    }
    RemovePreview();
    return CPropertyPage::OnKillActive();
}

// ---------------------------------------------------------------- add-file dialog

CDataFileOpenDialog::CDataFileOpenDialog(const char* filter, CWnd* parent)
    : CFileDialog(TRUE, NULL, NULL, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, parent),
      m_bSendAsData(0), m_pNames(new char[32768])
{
    // The buffer must start with a null character, as the dialog takes its contents for the
    // initial file name. It is this large because a multiple selection returns the folder and all
    // the names in it.
    memset(m_pNames, 0, 32768);
    m_ofn.lpstrFile = m_pNames;
    m_ofn.nMaxFile = 32768;
    m_ofn.hInstance = UtilInstance();
    SetTemplate(0, IDD_DATAFILE_CHILD);
    m_ofn.hInstance = UtilInstance();
}

CDataFileOpenDialog::~CDataFileOpenDialog()
{
    // m_ofn points into this buffer, and OnAdd reads the chosen paths from it after DoModal, so it
    // may go only with the dialog object.
    delete[] m_pNames;
}

void CDataFileOpenDialog::OnFileNameChange()
{
    CString path = GetPathName();
    // Lower case lets "REPORT.FAX" match as well. A fax file is not offered as plain data: the box
    // is unticked and disabled.
    path.MakeLower();
    BOOL fax = path.Find(".fax") >= 0;
    if (fax)
        CheckDlgButton(IDC_SEND_AS_DATA, BST_UNCHECKED);
    GetDlgItem(IDC_SEND_AS_DATA)->EnableWindow(!fax);
}

BOOL CDataFileOpenDialog::OnFileNameOK()
{
    // The box has to be read now, while the dialog's window still exists; OnAdd uses the member
    // after DoModal. Returning FALSE accepts the selection and lets the dialog close.
    m_bSendAsData = IsDlgButtonChecked(IDC_SEND_AS_DATA) ? 1 : 0;
    return FALSE;
}

// ---------------------------------------------------------------- attachments page

BEGIN_MESSAGE_MAP(CWizardAttachingFilePage, CPropertyPage)
    ON_BN_CLICKED(IDC_ADD_FILE, OnAdd)
    ON_BN_CLICKED(IDC_OPEN_FILE, OnOpen)
    ON_BN_CLICKED(IDC_REMOVE, OnRemove)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_ATTACH_LIST, OnItemChanged)
END_MESSAGE_MAP()

CWizardAttachingFilePage::CWizardAttachingFilePage() : CPropertyPage(IDD_WIZ_ATTACH), m_bSendAsData(0)
{
    m_nPageSize = (int)GetConfigOption(CFG_PAGE_SIZE, 0);
    m_nResolution = (int)GetConfigOption(CFG_RESOLUTION, 0);
    m_nOrientation = (int)GetConfigOption(CFG_ORIENTATION, 0);
}

void CWizardAttachingFilePage::AddRow(CAttachmentItem* item)
{
    // A printed document clears both values, so that the folder and name of the row before it do
    // not linger in the control.
    m_ListCtrl.SetCurrentFolder(item->IsPrintedDocument() ? CString() : SendFolderOf(item->GetPath()));
    m_ListCtrl.SetCurrentFileName(item->IsPrintedDocument() ? CString() : SendNameOf(item->GetPath()));
    // A negative result means there is no row to label. Column 3 is the last of the four titles
    // set in OnInitDialog.
    int row = m_ListCtrl.AddAttachment(item, TRUE);
    if (row >= 0)
        m_ListCtrl.SetItemText(row, 3, item->GetKind() == CAttachmentItem::kindData ? "Data File" : "Fax File");
}

BOOL CWizardAttachingFilePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    SetCurrentDirectoryA(GetConfigString(CFGSTR_DOCUMENT_DIR, 0));
    CFaxTransaction* t = Sheet()->m_pTransaction;
    // The page edits its own copy, and OnAdd and OnRemove copy the whole list back to the
    // transaction. The rows point at items of this copy.
    m_List.CopyFrom(t->m_Attachments);
    static const UINT titles[] = {IDS_SD_COL_NAME, IDS_SD_COL_SIZE, IDS_SD_COL_TYPE, IDS_SD_COL_SENDAS};
    m_ListCtrl.Create(IDC_ATTACH_LIST, this, 4, titles);
    POSITION pos = m_List.GetHeadPosition();
    while (pos)
        AddRow(m_List.GetItem(pos));
    m_ListCtrl.SetContextMenu(IDR_SEND_MENUS, 2, this);
    UpdateButtons();
    return TRUE;
}

BOOL CWizardAttachingFilePage::OnSetActive()
{
    BOOL r = CPropertyPage::OnSetActive();
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return r;
}

void CWizardAttachingFilePage::UpdateButtons()
{
    int selected = m_ListCtrl.CountSelected();
    // Open needs exactly one row that is not a printed document, while Remove works on any number.
    // The context menu gets the same states as the buttons, so the two do not disagree.
    CAttachmentItem* one = selected == 1 ? reinterpret_cast<CAttachmentItem*>(m_ListCtrl.GetItemData(m_ListCtrl.NextSelected(-1))) : nullptr;
    BOOL open = one != nullptr && !one->IsPrintedDocument();
    GetDlgItem(IDC_OPEN_FILE)->EnableWindow(open);
    GetDlgItem(IDC_REMOVE)->EnableWindow(selected > 0);
    m_ListCtrl.EnableMenuCommand(IDC_OPEN_FILE, open);
    m_ListCtrl.EnableMenuCommand(IDC_REMOVE, selected > 0);
}

void CWizardAttachingFilePage::OnItemChanged(NMHDR*, LRESULT* result)
{
    UpdateButtons();
    *result = 0;
}

void CWizardAttachingFilePage::OnAdd()
{
    SetCurrentDirectoryA("C:\\");
    CDataFileOpenDialog dialog(UtilLoadString(IDS_SD_ADD_FILTER), this);
    CString title = UtilLoadString(IDS_SD_SELECT_FILES);
    // Only the pointer is stored, so the string must be a local that outlives DoModal and not a
    // temporary.
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.nFilterIndex = 1;
    if (dialog.DoModal() == IDOK) {
        // Asked before the loop fills the list: the first row is selected only when there was
        // nothing before.
        BOOL wasEmpty = m_List.IsEmpty();
        POSITION pos = dialog.GetStartPosition();
        while (pos) {
            CString path = dialog.GetNextPathName(pos);
            CAttachmentItem* item = new CAttachmentItem;
            item->m_nPageSize = m_nPageSize;
            item->m_nResolution = m_nResolution;
            item->m_nOrientation = m_nOrientation;
            item->SetPath(path);
            // One tick in the dialog applies to all files chosen in that round.
            item->SetKind(dialog.m_bSendAsData ? CAttachmentItem::kindData : CAttachmentItem::kindFax);
            m_List.Append(item);
            AddRow(item);
        }
        if (wasEmpty && m_ListCtrl.GetItemCount() > 0)
            m_ListCtrl.SelectOne(0);
    }
    // After a cancelled dialog m_List is unchanged, and this copies the same contents again.
    Sheet()->m_pTransaction->m_Attachments.CopyFrom(m_List);
    UpdateButtons();
}

void CWizardAttachingFilePage::OnOpen()
{
    if (m_ListCtrl.CountSelected() != 1)
        return;
    SendOpenAttachment(this, reinterpret_cast<CAttachmentItem*>(m_ListCtrl.GetItemData(m_ListCtrl.NextSelected(-1))));
}

void CWizardAttachingFilePage::OnRemove()
{
    if (m_ListCtrl.CountSelected() == 0)
        return;
    SendRemoveSelectedAttachments(m_ListCtrl, m_List);
    Sheet()->m_pTransaction->m_Attachments.CopyFrom(m_List);
    // Selecting the top row lets the user go on removing. With nothing left, Remove is about to be
    // disabled, so the focus moves to the Add button.
    if (m_ListCtrl.GetItemCount() > 0)
        m_ListCtrl.SelectOne(m_ListCtrl.GetTopIndex());
    else
        GetDlgItem(IDC_ADD_FILE)->SetFocus();
    UpdateButtons();
}

BOOL CWizardAttachingFilePage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE && pMsg->hwnd == m_ListCtrl.GetSafeHwnd()) {
        // No test for a selection is needed here, as OnRemove returns at once without one. The key
        // is swallowed either way.
        OnRemove();
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------- schedule page

BEGIN_MESSAGE_MAP(CWizardSchedulingPage, CPropertyPage)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_RADIO_NOW, IDC_RADIO_HOLD, OnRadio)
    ON_EN_SETFOCUS(IDC_DATE, OnEditSetFocus)
    ON_EN_SETFOCUS(IDC_TIME, OnEditSetFocus)
    ON_EN_KILLFOCUS(IDC_DATE, OnEditKillFocus)
    ON_EN_KILLFOCUS(IDC_TIME, OnEditKillFocus)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CWizardSchedulingPage::CWizardSchedulingPage() : CPropertyPage(IDD_WIZ_SCHEDULE) {}

BOOL CWizardSchedulingPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CWizardFaxSendDialog1* sheet = Sheet();
    // The two edits are members of the sheet but are attached to this page's controls, so they can
    // be read only once this page has been created.
    sheet->m_TimeEdit.AttachEdit(IDC_TIME, this);
    sheet->m_DateEdit.AttachEdit(IDC_DATE, this);
    sheet->m_DateEdit.Link(&sheet->m_TimeEdit);
    CTime now = CSpinEdit::Now();
    sheet->m_TimeEdit.ShowTime(now);
    sheet->m_DateEdit.ShowDate(now);
    SetTimer(kScheduleTimer, 1000, nullptr);
    CFaxTransaction* t = sheet->m_pTransaction;
    // Hold takes precedence over manual dialling when a transaction has both.
    UINT id = t->IsOnHold() ? IDC_RADIO_HOLD : (t->NeedsManualDial() ? IDC_RADIO_MANUAL : IDC_RADIO_NOW);
    CheckRadioButton(IDC_RADIO_NOW, IDC_RADIO_HOLD, id);
    RadioStep();
    return TRUE;
}

// Carries the chosen radio button over to the sheet and the transaction. Call it after every
// change of the buttons, from code too.
void CWizardSchedulingPage::RadioStep()
{
    CWizardFaxSendDialog1* sheet = Sheet();
    // This relies on consecutive radio ids: IDC_RADIO_NOW gives mode 0 and the next one mode 1,
    // which the other methods treat as a dated send.
    for (UINT id = IDC_RADIO_NOW; id <= IDC_RADIO_HOLD; ++id)
        if (IsDlgButtonChecked(id))
            sheet->m_nScheduleMode = (int)(id - IDC_RADIO_NOW);
    sheet->m_pTransaction->m_bManualDial = IsDlgButtonChecked(IDC_RADIO_MANUAL) ? 1 : 0;
    sheet->m_pTransaction->m_bHold = IsDlgButtonChecked(IDC_RADIO_HOLD) ? 1 : 0;
    sheet->SetFinishText(UtilLoadString(IsDlgButtonChecked(IDC_RADIO_NOW) ? IDS_SD_FINISH_SEND : IDS_SD_FINISH_END));
    // A new Finish text hides Back; this page offers Back beside Finish.
    if (CWnd* back = sheet->GetDlgItem(ID_WIZBACK)) {
        back->ShowWindow(SW_SHOW);
        back->EnableWindow(TRUE);
    }
}

void CWizardSchedulingPage::Select(UINT id)
{
    if (!IsDlgButtonChecked(id)) {
        // Setting a button from code sends no click message, so RadioStep has to be called by
        // hand.
        CheckRadioButton(IDC_RADIO_NOW, IDC_RADIO_HOLD, id);
        RadioStep();
    }
}

void CWizardSchedulingPage::OnRadio(UINT)
{
    RadioStep();
}

BOOL CWizardSchedulingPage::OnSetActive()
{
    BOOL r = CPropertyPage::OnSetActive();
    CWizardFaxSendDialog1* sheet = Sheet();
    sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    // The recipients decide the choice on every visit. No recipient and no typed number selects
    // manual dialling, exactly one selects sending now, and several leave the choice as it was.
    int n = sheet->m_pTransaction->m_Recipients.CountEntries();
    if (n == 0 && sheet->m_strFaxNumber.IsEmpty())
        Select(IDC_RADIO_MANUAL);
    else if (n == 1 || (n == 0 && !sheet->m_strFaxNumber.IsEmpty()))
        Select(IDC_RADIO_NOW);
    // Select skips RadioStep when its button was already checked, but the Finish text and the Back
    // button still have to be set on each visit.
    RadioStep();
    return r;
}

void CWizardSchedulingPage::OnEditSetFocus()
{
    if (!IsDlgButtonChecked(IDC_RADIO_AT))
        Select(IDC_RADIO_AT);
}

// Keeps the date and time shown from falling into the past. If 10:00 is shown and it is now 10:05,
// the fields move to 10:05; 10:30 is left alone.
void CWizardSchedulingPage::KeepCurrent()
{
    CWizardFaxSendDialog1* sheet = Sheet();
    HWND focus = ::GetFocus();
    // While the user is in one of the fields nothing is touched, or the timer would overwrite the
    // typing every second.
    if (focus == sheet->m_TimeEdit.m_hWnd || focus == sheet->m_DateEdit.m_hWnd)
        return;
    CTime shown = CSpinEdit::Now();
    // An unreadable date or time stays for Finish to refuse; only a past one follows the clock.
    if (!sheet->m_TimeEdit.ReadTime(shown, 0) || !sheet->m_DateEdit.ReadDate(shown, 0))
        return;
    CTime now = CSpinEdit::Now();
    if (shown > now)
        return;
    sheet->m_TimeEdit.ShowTime(now);
    sheet->m_DateEdit.ShowDate(now);
}

void CWizardSchedulingPage::OnEditKillFocus()
{
    KeepCurrent();
}

void CWizardSchedulingPage::OnTimer(UINT_PTR id)
{
    if (id == kScheduleTimer)
        KeepCurrent();
    else
        CPropertyPage::OnTimer(id);
}

void CWizardSchedulingPage::OnDestroy()
{
    KillTimer(kScheduleTimer);
    CPropertyPage::OnDestroy();
}

BOOL CWizardSchedulingPage::OnKillActive()
{
    CWizardFaxSendDialog1* sheet = Sheet();
    // Leaving the page is not refused over a bad date. The time is stored only when both fields
    // can be read, so a half-read value never reaches the sheet; the refusal comes at Finish.
    if (sheet->m_nScheduleMode == 1) {
        CTime value = sheet->m_SendTime;
        if (sheet->m_TimeEdit.ReadTime(value, 1) && sheet->m_DateEdit.ReadDate(value, 1))
            sheet->m_SendTime = value;
    }
    return TRUE;
}

BOOL CWizardSchedulingPage::OnWizardFinish()
{
    CWizardFaxSendDialog1* sheet = Sheet();
    CFaxTransaction& t = *sheet->m_pTransaction;
    // 1. A date and time that cannot be read keep the wizard open, with the focus there.
    if (sheet->m_nScheduleMode == 1) {
        // Both fields are read into a local, so a failed attempt leaves the sheet's time
        // unchanged. Returning FALSE keeps the wizard open here and at the checks below.
        CTime value = sheet->m_SendTime;
        if (!sheet->m_TimeEdit.ReadTime(value, 1)) {
            MessageBeep(MB_ICONEXCLAMATION);
            sheet->m_TimeEdit.SetFocus();
            return FALSE;
        }
        if (!sheet->m_DateEdit.ReadDate(value, 1)) {
            MessageBeep(MB_ICONEXCLAMATION);
            sheet->m_DateEdit.SetFocus();
            return FALSE;
        }
        sheet->m_SendTime = value;
    }
    // 2.
    t.m_bFileOnly = 0;
    // Now and the other choices carry the current time; only the dated choice takes the sheet's.
    CTime when = CTime::GetCurrentTime();
    if (IsDlgButtonChecked(IDC_RADIO_AT))
        when = sheet->m_SendTime;
    t.m_SendTime = when;
    t.SetPollingMode(CFaxTransaction::pollNone);
    CString caption;
    GetWindowText(caption);
    // 3.
    if (t.m_Attachments.IsEmpty() && !t.m_bCover && t.GetPollingMode() != CFaxTransaction::pollOnly) {
        MessageBox(UtilLoadString(IDS_SD_NOTHING_TO_SEND), UtilLoadString(IDS_SD_ERROR), MB_OK | MB_ICONEXCLAMATION);
        SetFocus();
        return FALSE;
    }
    // 4. The typed recipient counts once: not when the list already holds the same one.
    int manual = t.NeedsManualDial() ? 1 : 0;
    int n = t.m_Recipients.CountEntries();
    CPhoneEntryItem typed;
    FillTyped(sheet, typed);
    BOOL hasTyped = sheet->HasTyped();
    BOOL typedIsNew = hasTyped && !HoldsContact(t.m_Recipients, &typed);
    if (typedIsNew) {
        // The new recipient is counted here but added only in step 8. With one in the list and a
        // typed name without a number, n is 2 and manual 1, which step 6 refuses; with an empty
        // list n is 1, and the fax is dialled by hand.
        n += 1;
        if (sheet->m_strFaxNumber.IsEmpty())
            manual = 1;
    }
    // 5.
    if (n == 0 && manual == 0) {
        // No is the default button, so a hasty Enter keeps the wizard open. Yes turns the fax into
        // a manually dialled one.
        if (MessageBox(UtilLoadString(IDS_SD_NO_RECIPIENT), caption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION) != IDYES)
            return FALSE;
        manual = 1;
        t.m_bManualDial = 1;
    }
    // 6.
    if (n <= 1 && manual == 1)
        t.m_SendTime = CTime::GetCurrentTime();
    // Only one recipient can be dialled by hand. With one or none, the time has just been set to
    // now, whatever date was chosen.
    if (n > 1 && manual == 1) {
        MessageBox(UtilLoadString(IDS_SD_MANUAL_ONE), UtilLoadString(IDS_SD_ERROR), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // 7.
    t.m_bManualDial = manual;
    // 8. The cover page names the typed or the first recipient.
    if (hasTyped) {
        if (t.m_bCover) {
            int language = UtilGetLanguageType();
            // Language 8 always puts the last name first and 15 never does. Any other follows the
            // phone book, where sort key 1 means last name first.
            BOOL lastFirst = language == 8 ||
                             (language != 15 && (GetConfigOption(CFG_PHONEBOOK_SORT_ORDER, 0) & 0xFF) == 1);
            CString name = lastFirst ? sheet->m_strLastName + " " + sheet->m_strFirstName
                                     : sheet->m_strFirstName + " " + sheet->m_strLastName;
            t.m_CoverData.SetRecipientName(name);
            t.m_CoverData.SetRecipientCompany(sheet->m_strCompany);
            t.m_CoverData.SetRecipientFaxNumber(sheet->m_strFaxNumber);
        }
        // A typed recipient already in the list still names the cover page but is not added again.
        // Adding waits until all checks have passed, so a refused Finish leaves the list
        // untouched.
        if (typedIsNew)
            t.m_Recipients.Add(&typed, nullptr);
    } else if (t.m_Recipients.CountEntries() > 0 && t.m_bCover) {
        CPhoneEntryItem* first = t.m_Recipients.GetFirstEntry();
        t.m_CoverData.SetRecipientFaxNumber(first->GetFaxNumber());
        t.m_CoverData.SetRecipientCompany(first->GetCompany());
        t.m_CoverData.SetRecipientName(first->GetName(0));
    }
    // 9.
    t.m_bModified = 1;
    ShowWindow(SW_HIDE);
    if (CWnd* parent = sheet->GetParent())
        parent->UpdateWindow();
    return CPropertyPage::OnWizardFinish();
}

// ---------------------------------------------------------------- the prompts' dialog

namespace {

// Returns 1 when the user confirmed the fax and 0 otherwise. Editing always goes to CAdvancedFax,
// even when the wizard is asked for.
int RunSendDialog(CFaxTransaction* transaction, HWND parent, int wizard, int editMode)
{
    UTIL_MANAGE_STATE();
    CWnd* owner = parent ? CWnd::FromHandle(parent) : nullptr;
    if (wizard && !editMode) {
        CWizardFaxSendDialog1 sheet(transaction, owner, 0);
        sheet.SetWizardMode();
        INT_PTR r = sheet.DoModal();
        // A sheet in wizard mode reports Finish with this id and not with IDOK.
        if (r == ID_WIZFINISH)
            return 1;
        if (r != IDC_ADVANCED)
            return 0;
        CAdvancedFax dialog(transaction, owner, 0);
        // Recipients already added travel in the transaction, but one still being typed exists
        // only in the sheet's strings, so it is carried over field by field.
        dialog.m_strFirstName = sheet.m_strFirstName;
        dialog.m_strLastName = sheet.m_strLastName;
        dialog.m_strCompany = sheet.m_strCompany;
        dialog.m_strFaxNumber = sheet.m_strFaxNumber;
        dialog.m_bFollowsWizard = 1;
        return dialog.DoModal() == IDOK;
    }
    CAdvancedFax dialog(transaction, owner, editMode);
    return dialog.DoModal() == IDOK;
}

struct SendDialogInstaller {
    // Runs when the module's static objects are constructed. No code in this file calls
    // RunSendDialog directly; it is reached through this registration.
    SendDialogInstaller() { TransSetSendDialog(RunSendDialog); }
} g_installer;

}  // namespace
