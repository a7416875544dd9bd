// The open report of the modem diagnostic tool: a compound file with the modem traffic log
// (FAPI_DATA, FAPI_INDEX), the problem description, the user information and a copy of
// registry keys. The document binds the engine, switches its traffic monitor on and off,
// turns each traffic notice into a log record, queries the modem, and makes, opens and saves
// report files. Nothing of the log stays in memory but the record count.
#pragma once

#include <afxwin.h>
#include <objbase.h>

#include "logentry.h"

// The views' update hints: -1 clears the list; any other hint n is the new record count.
const LPARAM kHintClear = -1;

class CMedFapiDoc : public CDocument {
  DECLARE_DYNCREATE(CMedFapiDoc)
 public:
  CMedFapiDoc();
  virtual ~CMedFapiDoc();

  // Logging on and off (the heading entry, "Logging Turned off"); nothing without a main window.
  void ToggleLogging();
  BOOL IsLogging() const { return m_bLogging; }
  // A WM_USER+1 of the engine; lParam is only read when it is the engine's own notice.
  LRESULT OnMonitorNotice(LPARAM lParam);
  // One of the tool's own entries (source 4); FALSE when it could not be stored.
  BOOL AppendLogEntry(LPCTSTR lpszText);
  HRESULT ReadLogEntry(UINT index, CLogEntry& entry);
  UINT GetRecordCount() const { return m_nRecords; }
  void QueryModemInformation();
  // Opens the report's Registry storage: 0 when opened (the caller releases it).
  HRESULT OpenRegistryStorage(IStorage** ppStorage);
  IStorage* GetRootStorage() const { return m_pRoot; }
  BOOL IsTemporary() const { return m_bTemporary; }

  // The report's parts, as the status bar shows them.
  BOOL m_bHasProblem;
  BOOL m_bHasUserInfo;
  BOOL m_bHasRegistry;

  virtual BOOL OnNewDocument() override;
  virtual BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  virtual BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
  virtual void OnCloseDocument() override;
  virtual BOOL SaveModified() override;

  // The caption of the main window for a report path (its file name).
  static CString TitleFor(LPCTSTR lpszPathName);

 protected:
  void BindEngine();
  void SetMainTitle(LPCTSTR lpszPathName);
  BOOL AppendEntry(const CString& text, BYTE source);
  // Takes over a root storage and its two streams as the report's.
  void Install(IStorage* pRoot, IStream* pData, IStream* pIndex, BOOL bTemporary);
  void ReleaseStorage();
  // Checks the structure of a report file before the system's reader opens it: FALSE, with
  // the user told, for a file that is no report or is damaged.
  BOOL CheckReportFile(LPCTSTR lpszPathName);
  // Saves into a new file at the path (a sibling first, moved into place when whole).
  // The copy of the report into a new file at the path; pResult takes the failure's code.
  BOOL SaveCopyAs(LPCTSTR lpszPathName, HRESULT* pResult);
  void SendModemCommand(LPCSTR lpszCommand, int* pResult = NULL);
  BOOL SendStringCommand(UINT nID, int* pResult = NULL, BOOL bEmptyWhenMissing = FALSE);

  HMODULE m_hEngine;
  HMODULE m_hVoice;
  BOOL m_bBound;
  BOOL m_bLogging;
  HWND m_hWndMonitor;
  IStorage* m_pRoot;
  IStream* m_pData;
  IStream* m_pIndex;
  BOOL m_bTemporary;
  UINT m_nRecords;
  BOOL m_bOwnSource;

  afx_msg void OnLogModem();
  afx_msg void OnUpdateLogModem(CCmdUI* pCmdUI);
  afx_msg void OnModemInfo();
  afx_msg void OnUpdateModemInfo(CCmdUI* pCmdUI);
  afx_msg void OnEditUserInfo();
  afx_msg void OnUserInfoFromRegistry();
  afx_msg void OnEditProblem();
  afx_msg void OnUpdateProblemPane(CCmdUI* pCmdUI);
  afx_msg void OnUpdateUserInfoPane(CCmdUI* pCmdUI);
  afx_msg void OnUpdateRegistryPane(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

// The tool's registry key below HKEY_CURRENT_USER (string 61451).
CString ToolKeyPath();
// The voice library that goes with the engine's configured printer (NULL: none configured).
LPCSTR VoiceLibraryFor(LPCSTR lpszPrinterName);
