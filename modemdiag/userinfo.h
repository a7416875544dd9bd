// The user's contact data and problem description of a report: their registry values, their
// places in the report (the User Info storage, the Bug Report stream), the two dialogs and
// the commands that fill them.
#pragma once

#include <afxwin.h>
#include <objbase.h>

class CMedFapiDoc;

class CUserInfo {
 public:
  enum { kName, kAddress, kVoice, kFax, kEmail, kProduct, kVersion, kFieldCount };
  static LPCSTR FieldName(int field);
  // ERROR_SUCCESS when the value Name exists.
  LONG ReadFromRegistry();
  LONG WriteToRegistry() const;
  // S_OK when the report holds User Info; a missing stream leaves its field as it was.
  HRESULT ReadFromReport(IStorage* pRoot);
  HRESULT WriteToReport(IStorage* pRoot) const;
  CString m_fields[kFieldCount];
};

// The problem description is read back through 2048 bytes, as reports have always been.
const UINT kProblemReadBytes = 2048;

class CProblemReport {
 public:
  HRESULT ReadFromReport(IStorage* pRoot);
  HRESULT WriteToReport(IStorage* pRoot) const;
  CString m_strText;
};

class CUserInfoDlg : public CDialog {
 public:
  CUserInfoDlg(CUserInfo& info, CWnd* pParent);
  virtual void DoDataExchange(CDataExchange* pDX) override;

 private:
  CUserInfo& m_info;
};

class CProblemDlg : public CDialog {
 public:
  CProblemDlg(CProblemReport& report, CWnd* pParent);
  virtual void DoDataExchange(CDataExchange* pDX) override;

 private:
  CProblemReport& m_report;
};

// Edit > User Information...: the dialog, then the registry (asked first unless the values
// came from it) and the report.
void EditUserInformation(CMedFapiDoc* pDoc);
// The context menu's User Information: the registry's values into the report, or the dialog
// when the registry has none.
void AddUserInformationFromRegistry(CMedFapiDoc* pDoc);
void EditProblemDescription(CMedFapiDoc* pDoc);
