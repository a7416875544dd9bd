// CStdFileDialog.
#include "stdfiledlg.h"

#include <string.h>

namespace {
// Names of a multiple selection fit here (the largest size a dialog can report).
const DWORD kMultiBufferSize = 0x10000;
const int kTypeCombo = 1136;  // the dialog's file-type combo box

// Text after the first dot of a pattern when it names one extension (no "*" or "?" after it).
const char* SingleExtension(const char* pattern) {
  if (pattern == NULL) return NULL;
  const char* dot = strchr(pattern, '.');
  if (dot == NULL || strpbrk(dot + 1, "*?") != NULL) return NULL;
  return dot + 1;
}
}  // namespace

IMPLEMENT_DYNAMIC(CStdFileDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CStdFileDialog, CFileDialog)
  ON_REGISTERED_MESSAGE(g_nStdDlgsF1HelpMsg, OnF1Help)
  ON_COMMAND(ID_HELP, OnHelp)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CStdFileDialog::CStdFileDialog(int openDialog, const char* defaultExtension, const char* fileName,
                               unsigned long flags, const char* filter, CWnd* parent)
    : CFileDialog(openDialog, defaultExtension, fileName, flags, filter, parent),
      m_nHelpID(0),
      m_pszDefaultExtension(defaultExtension),
      m_nReadPos(0),
      m_pBigBuffer(NULL) {
  if (m_ofn.Flags & OFN_ALLOWMULTISELECT) {
    // The whole selection must fit at the first OK: a buffer that only learns the size it
    // needs makes the dialog end with "buffer too small" on some systems.
    m_pBigBuffer = new char[kMultiBufferSize];
    memset(m_pBigBuffer, 0, kMultiBufferSize);
    if (m_ofn.lpstrFile != NULL) strncpy(m_pBigBuffer, m_ofn.lpstrFile, kMultiBufferSize - 1);
    m_ofn.lpstrFile = m_pBigBuffer;
    m_ofn.nMaxFile = kMultiBufferSize;
    m_nReadPos = 0;
  }
  if (m_ofn.Flags & OFN_OVERWRITEPROMPT) m_ofn.Flags |= OFN_PATHMUSTEXIST;
  if (m_ofn.nFilterIndex == 0 && defaultExtension != NULL && *defaultExtension != '\0' &&
      m_ofn.lpstrFilter != NULL) {
    for (int entry = 1;; ++entry) {
      const char* pattern = GetFilterString(entry);
      if (pattern == NULL) break;
      const char* ext = SingleExtension(pattern);
      if (ext != NULL && _stricmp(ext, defaultExtension) == 0) m_ofn.nFilterIndex = entry;
    }
  }
}

CStdFileDialog::~CStdFileDialog() {
  if (m_ofn.lpstrFile == m_pBigBuffer) {
    m_ofn.lpstrFile = NULL;
    m_ofn.nMaxFile = 0;
  }
  delete[] m_pBigBuffer;
}

CWnd* CStdFileDialog::Frame() {
  if (m_hWnd == NULL) return NULL;
  if (GetDlgItem(kTypeCombo) == NULL && GetDlgItem(IDOK) == NULL && GetParent() != NULL)
    return GetParent();
  return this;
}

INT_PTR CStdFileDialog::DoModal() {
  CStdDlgF1Filter filter;
  m_nReadPos = 0;
  INT_PTR result = CFileDialog::DoModal();
  CStdDlgF1Filter::Redirect(NULL, NULL);
  return result;
}

const char* CStdFileDialog::GetFilterString(int entry) {
  const char* p = m_ofn.lpstrFilter;
  if (p == NULL || *p == '\0') return NULL;
  if (entry <= 0) {
    CWnd* frame = Frame();
    CWnd* combo = frame != NULL ? frame->GetDlgItem(kTypeCombo) : NULL;
    int sel = combo != NULL ? (int)combo->SendMessage(CB_GETCURSEL) : -1;
    entry = sel >= 0 ? sel + 1 : (int)(m_ofn.nFilterIndex > 0 ? m_ofn.nFilterIndex : 1);
  }
  for (int n = 1; *p != '\0'; ++n) {
    const char* pattern = p + strlen(p) + 1;  // the description, then its pattern
    if (n == entry) return pattern;
    if (*pattern == '\0') break;
    p = pattern + strlen(pattern) + 1;
  }
  return NULL;
}

const char* CStdFileDialog::GetDefExtension(int entry) {
  const char* ext = SingleExtension(GetFilterString(entry));
  return ext != NULL ? ext : m_pszDefaultExtension;
}

void CStdFileDialog::ApplyDefExtension() {
  const char* ext = GetDefExtension(0);
  m_strDefExtension = ext != NULL ? ext : "";
  CWnd* frame = Frame();
  if (frame != NULL && frame != this)
    frame->SendMessage(CDM_SETDEFEXT, 0, (LPARAM)(LPCSTR)m_strDefExtension);
  else
    m_ofn.lpstrDefExt = m_strDefExtension.IsEmpty() ? NULL : (LPCSTR)m_strDefExtension;
}

BOOL CStdFileDialog::OnInitDialog() {
  BOOL result = CFileDialog::OnInitDialog();
  CWnd* frame = Frame();
  if (frame != NULL && frame != this) CStdDlgF1Filter::Redirect(frame->m_hWnd, m_hWnd);
  ApplyDefExtension();
  return result;
}

void CStdFileDialog::OnTypeChange() {
  CFileDialog::OnTypeChange();
  ApplyDefExtension();
}

BOOL CStdFileDialog::OnFileNameOK() {
  // A buffer below 4 characters holds only the size the selection needs (first 16 bits):
  // take a buffer of that size and confirm again with all names. TRUE refuses this OK.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nMaxFile < 4 && m_ofn.lpstrFile != NULL) {
    WORD needed = *(WORD*)m_ofn.lpstrFile;
    char* buffer = new char[(size_t)needed + 1];
    memset(buffer, 0, (size_t)needed + 1);
    delete[] m_pBigBuffer;
    m_pBigBuffer = buffer;
    m_ofn.lpstrFile = buffer;
    m_ofn.nMaxFile = (DWORD)needed + 1;
    CWnd* frame = Frame();
    if (frame != NULL) frame->PostMessage(WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  return CFileDialog::OnFileNameOK();
}

// The names of a multiple selection: the folder, then each name, each ended by a zero byte
// and the list by an empty name; a single chosen file is its full path alone.
int CStdFileDialog::GetFirstName() {
  m_nReadPos = 0;
  const char* buffer = m_ofn.lpstrFile;
  if (buffer == NULL || *buffer == '\0') return 0;
  if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) return 1;
  const char* second = buffer + strlen(buffer) + 1;
  if (*second == '\0') return 1;
  return GetNextName();
}

int CStdFileDialog::GetNextName() {
  if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) return 0;
  const char* buffer = m_ofn.lpstrFile;
  if (buffer == NULL || *buffer == '\0') return 0;
  size_t next = m_nReadPos + strlen(buffer + m_nReadPos) + 1;
  if (next >= m_ofn.nMaxFile || buffer[next] == '\0' || next > 0xFFFF) return 0;
  m_nReadPos = (WORD)next;
  return 1;
}

CString CStdFileDialog::GetPathName() const {
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_nReadPos != 0 && m_ofn.lpstrFile != NULL) {
    CString folder(m_ofn.lpstrFile);
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') folder += '\\';
    return folder + (m_ofn.lpstrFile + m_nReadPos);
  }
  return CFileDialog::GetPathName();
}

void CStdFileDialog::WinHelp(DWORD_PTR dwData, UINT nCmd) { StdDlgWinHelp(dwData, nCmd); }

LRESULT CStdFileDialog::OnF1Help(WPARAM, LPARAM) {
  OnHelp();
  return 0;
}

void CStdFileDialog::OnHelp() {
  if (m_nHelpID != 0) WinHelp(m_nHelpID, HELP_CONTEXT);
}

void CStdFileDialog::OnDestroy() {
  WinHelp(0, HELP_QUIT);
  CFileDialog::OnDestroy();
}
