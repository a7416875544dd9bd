/*
 * Moves the contact fields between the registry, a report and a dialog, and the problem text
 * between a report and its dialog. FieldName gives both the registry value and the report stream
 * of a field, so one index ties its places together. The editing commands load first, show the
 * dialog and store only after OK; the log entry and the document's flag follow only when the
 * report was written. HelpContext() holds the dialog's number while it is open and goes back to 0
 * afterwards.
 */
#include "userinfo.h"

#include "helpctx.h"
#include "medfapidoc.h"
#include "report.h"
#include "toolreg.h"
#include "resource.h"

namespace {

const char kUserInfoStorage[] = "User Info";
const char kProblemStream[] = "Bug Report";
const UINT kUserValueBytes = 255;

// A string value through a buffer of kUserValueBytes: never more than the stored bytes, and
// terminated even when the registry holds no terminator.
LONG ReadValue(HKEY hKey, LPCSTR lpszName, CString& value) {
  // The extra byte leaves room for the terminator when the data fills all 255 bytes.
  char buffer[kUserValueBytes + 1];
  DWORD size = kUserValueBytes, type = 0;
  LONG rc = ::RegQueryValueExA(hKey, lpszName, NULL, &type, (LPBYTE)buffer, &size);
  // A value longer than 255 bytes ends here with ERROR_MORE_DATA, and the caller's string stays as
  // it was.
  if (rc != ERROR_SUCCESS) return rc;
  if (size > kUserValueBytes) size = kUserValueBytes;
  buffer[size] = '\0';
  // A value of another type counts as present but reads as empty text.
  value = (type == REG_SZ || type == REG_EXPAND_SZ) ? CString(buffer) : CString();
  return ERROR_SUCCESS;
}

}  // namespace

LPCSTR CUserInfo::FieldName(int field) {
  static const char* const kNames[kFieldCount] = {"Name", "Address", "Voice", "Fax", "Email", "Product", "Version"};
  return field >= 0 && field < kFieldCount ? kNames[field] : "";
}

LONG CUserInfo::ReadFromRegistry() {
  HKEY hKey = NULL;
  LONG rc = ::RegOpenKeyExA(HKEY_CURRENT_USER, ToolKeyPath(), 0, KEY_READ, &hKey);
  if (rc != ERROR_SUCCESS) return rc;
  for (int i = 0; i < kFieldCount; i++) {
    // Emptied first, because ReadValue leaves its target alone on failure and an old text would
    // otherwise remain for a missing value.
    m_fields[i].Empty();
    ReadValue(hKey, FieldName(i), m_fields[i]);
  }
  CString name;
  // Name alone decides the result: without it the call fails even if the other fields were filled.
  rc = ReadValue(hKey, FieldName(kName), name);
  ::RegCloseKey(hKey);
  return rc;
}

LONG CUserInfo::WriteToRegistry() const {
  HKEY hCompany = NULL, hKey = NULL;
  LONG rc = ::RegCreateKeyExA(HKEY_CURRENT_USER, LoadText(IDS_COMPANY_KEY), 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                              &hCompany, NULL);
  if (rc != ERROR_SUCCESS) return rc;
  rc = ::RegCreateKeyExA(hCompany, "Vellora Line Medic", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL);
  ::RegCloseKey(hCompany);
  if (rc != ERROR_SUCCESS) return rc;
  // Stops at the first failure, leaving the values already written in place. The size passed
  // includes the terminator.
  for (int i = 0; i < kFieldCount && rc == ERROR_SUCCESS; i++)
    rc = ::RegSetValueExA(hKey, FieldName(i), 0, REG_SZ, (const BYTE*)(LPCTSTR)m_fields[i],
                          (DWORD)m_fields[i].GetLength() + 1);
  ::RegCloseKey(hKey);
  return rc;
}

HRESULT CUserInfo::ReadFromReport(IStorage* pRoot) {
  CRef<IStorage> storage;
  HRESULT hr = OpenChildStorage(pRoot, kUserInfoStorage, &storage);
  if (FAILED(hr)) return hr;
  for (int i = 0; i < kFieldCount; i++) ReadTextStream(storage, FieldName(i), kUserValueBytes, m_fields[i]);
  return S_OK;
}

HRESULT CUserInfo::WriteToReport(IStorage* pRoot) const {
  CRef<IStorage> storage;
  HRESULT hr = OpenChildStorage(pRoot, kUserInfoStorage, &storage);
  // An existing storage is reused; only when it cannot be opened is one created.
  if (FAILED(hr)) hr = CreateChildStorage(pRoot, kUserInfoStorage, FALSE, &storage);
  for (int i = 0; i < kFieldCount && SUCCEEDED(hr); i++) hr = WriteTextStream(storage, FieldName(i), m_fields[i]);
  return hr;
}

HRESULT CProblemReport::ReadFromReport(IStorage* pRoot) {
  // Whatever kept the text from being read is reported as a missing file.
  return ReadTextStream(pRoot, kProblemStream, kProblemReadBytes, m_strText) ? S_OK : STG_E_FILENOTFOUND;
}

HRESULT CProblemReport::WriteToReport(IStorage* pRoot) const { return WriteTextStream(pRoot, kProblemStream, m_strText); }

CUserInfoDlg::CUserInfoDlg(CUserInfo& info, CWnd* pParent) : CDialog(IDD_USERINFO, pParent), m_info(info) {}

void CUserInfoDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The seven edit controls need consecutive numbers in the order of the field enum: IDC_USER_NAME
  // + 0 is Name and + 6 is Version.
  for (int i = 0; i < CUserInfo::kFieldCount; i++) DDX_Text(pDX, IDC_USER_NAME + i, m_info.m_fields[i]);
}

CProblemDlg::CProblemDlg(CProblemReport& report, CWnd* pParent) : CDialog(IDD_PROBLEM, pParent), m_report(report) {}

void CProblemDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PROBLEM_TEXT, m_report.m_strText);
}

void EditUserInformation(CMedFapiDoc* pDoc) {
  HelpContext() = IDD_USERINFO;
  CUserInfo info;
  const BOOL bFromRegistry = FAILED(info.ReadFromReport(pDoc->GetRootStorage()));
  if (bFromRegistry) info.ReadFromRegistry();
  // The dialog edits this copy through a reference, so Cancel simply drops it.
  CUserInfo edited = info;
  CUserInfoDlg dlg(edited, AfxGetMainWnd());
  if (dlg.DoModal() == IDOK) {
    pDoc->SetModifiedFlag();
    // Values that came from the registry go back there without a question, since the left side
    // already decides; those from a report are stored there only after Yes.
    if (bFromRegistry || AfxMessageBox(IDS_ASK_SAVE_USERINFO, MB_YESNO | MB_ICONQUESTION) == IDYES)
      edited.WriteToRegistry();
    if (SUCCEEDED(edited.WriteToReport(pDoc->GetRootStorage()))) {
      pDoc->AppendLogEntry(LoadText(IDS_USERINFO_SAVED));
      pDoc->m_bHasUserInfo = TRUE;
    }
  }
  HelpContext() = 0;
}

void AddUserInformationFromRegistry(CMedFapiDoc* pDoc) {
  CUserInfo info;
  if (info.ReadFromRegistry() != ERROR_SUCCESS) {
    // A registry with an Address but no Name also ends up here.
    EditUserInformation(pDoc);
    return;
  }
  if (SUCCEEDED(info.WriteToReport(pDoc->GetRootStorage()))) {
    pDoc->m_bHasUserInfo = TRUE;
    pDoc->AppendLogEntry(LoadText(IDS_USERINFO_SAVED));
  }
}

void EditProblemDescription(CMedFapiDoc* pDoc) {
  HelpContext() = IDD_PROBLEM;
  CProblemReport report;
  // The result is not needed: a report without a description opens the dialog with empty text.
  report.ReadFromReport(pDoc->GetRootStorage());
  CProblemDlg dlg(report, AfxGetMainWnd());
  if (dlg.DoModal() == IDOK) {
    pDoc->SetModifiedFlag();
    if (SUCCEEDED(report.WriteToReport(pDoc->GetRootStorage()))) {
      pDoc->AppendLogEntry(LoadText(IDS_PROBLEM_SAVED));
      pDoc->m_bHasProblem = TRUE;
    }
  }
  HelpContext() = 0;
}
