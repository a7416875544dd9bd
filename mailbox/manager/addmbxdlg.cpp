// The add-mailbox dialog.
#include "addmbxdlg.h"

#include "mbxstore.h"
#include "mbxlib.h"
#include "resource.h"

namespace {

const unsigned long kFirstNumber = 10;
const unsigned long kLastNumber = 9999999;
const int kNameChars = 39;

// The engine's type of the mailbox for a position of the type combo box.
int TypeOfPosition(int position)
{
    // The positions follow the order in which OnInitDialog adds the texts, so both must change
    // together. Position 0 and no selection (-1) both give a voice mailbox.
    switch (position) {
    case 1: return MAILBOX_TYPE_FAX_ON_DEMAND;
    case 2: return MAILBOX_TYPE_DATA;
    default: return MAILBOX_TYPE_VOICE;
    }
}

}  // namespace

CAddMailboxDlg::CAddMailboxDlg(CMailboxStore& store, CWnd* parent)
    : CDialog(IDD_ADD_MAILBOX, parent), m_store(store), m_type(0), m_number(kFirstNumber)
{
}

BOOL CAddMailboxDlg::OnInitDialog()
{
    // The list is filled before the base class runs, because CDialog::OnInitDialog calls
    // UpdateData(FALSE), which selects entry m_type and needs it to be there.
    CComboBox* types = (CComboBox*)GetDlgItem(IDC_ADD_TYPE);
    if (types != NULL) {
        const UINT texts[] = {IDS_TYPE_VOICEFAX, IDS_TYPE_FAXONDEMAND, IDS_TYPE_DATA};
        for (UINT id : texts)
            types->AddString(MbxLoadText(id));
    }
    if (m_numberEdit.SubclassDlgItem(IDC_ADD_NUMBER, this))
        m_numberEdit.SetFilter(FILTER_DIGITS);
    return CDialog::OnInitDialog();
}

void CAddMailboxDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_ADD_TYPE, m_type);
    DDX_Text(pDX, IDC_ADD_NAME, m_name);
    DDV_MaxChars(pDX, m_name, kNameChars);
    DDX_Text(pDX, IDC_ADD_NUMBER, m_number);
    DDV_MinMaxDWord(pDX, m_number, kFirstNumber, kLastNumber);
}

void CAddMailboxDlg::OnOK()
{
    // When a number such as 9 fails the range check, MFC has already shown the message and set the
    // focus, so the dialog just stays open.
    if (!UpdateData(TRUE))
        return;
    // A database that does not open counts as "exists" too: nothing is created then.
    if (m_store.Exists((uint32_t)m_number)) {
        MessageBox(MbxLoadText(IDS_MAILBOX_EXISTS), MbxLoadText(IDS_ADD_MAILBOX_ERROR), MB_OK | MB_ICONEXCLAMATION);
        CEdit* number = (CEdit*)GetDlgItem(IDC_ADD_NUMBER);
        GotoDlgCtrl(number);
        if (number != NULL)
            number->SetSel(0, -1);
        return;
    }
    CString name = m_name;
    // A mailbox left unnamed is called by its number: 25 becomes "25".
    if (name.IsEmpty())
        name.Format("%lu", m_number);
    // If creation fails the dialog stays open with the input kept, so GetNumber is meaningful only
    // after IDOK.
    if (m_store.CreateMailbox(name, (long)m_number, TypeOfPosition(m_type)))
        EndDialog(IDOK);
}
