/*
 * Copies received faxes, data files and voice messages into files the user picks, and holds the
 * two dialogs that ask for the name and the pages. Fax documents, data files and voice messages
 * are written under a scratch name in the target's folder and moved into place at the end, while
 * BMP and PCX output is created under the target name itself. Failures travel in the caller's
 * error record, filled from an error number, from the last system error or from the file object
 * that failed, and ErrorText turns that record into words. The file dialog uses IsSameFile to
 * refuse the source as target.
 */
#include "saveitem.h"

#include <stdio.h>
#include <string.h>

#include "bftfile.h"
#include "cextstr.h"
#include "faxfile.h"
#include "filflt.h"
#include "inboxres.h"
#include "printjob.h"

namespace inbox {

namespace {

// Makes a name absolute and spells out short 8.3 parts, so that two spellings compare equal.
// GetLongPathName works only on a file that exists; for a new target the plain full path is
// returned.
CString FullPath(const char* path) {
  char full[MAX_PATH * 2];
  DWORD n = ::GetFullPathNameA(path, sizeof full, full, NULL);
  // With too small a buffer the call returns the size it needs, so a result at or above the buffer
  // size counts as a failure too.
  if (n == 0 || n >= sizeof full) return path;
  char longer[MAX_PATH * 2];
  n = ::GetLongPathNameA(full, longer, sizeof longer);
  return (n > 0 && n < sizeof longer) ? CString(longer) : CString(full);
}

bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  // Access 0 asks for attributes only and the full share mode keeps out of the way of other users
  // of the file; the backup flag lets a folder be opened as well.
  HANDLE h = ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = ::GetFileInformationByHandle(h, info);
  ::CloseHandle(h);
  return ok != 0;
}

// Keeps the slash, so that a name can be appended: "C:\Docs\a.fax" gives "C:\Docs\". A bare name
// gives "", and the appended name then lands in the current folder.
CString FolderOf(const char* path) {
  CString p = path;
  const int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
  return slash >= 0 ? p.Left(slash + 1) : CString();
}

CString NameInPath(const char* path) {
  CString p = path;
  const int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
  return slash >= 0 ? p.Mid(slash + 1) : p;
}

// A name beside target that no file holds, with the given extension.
CString ScratchBeside(const char* target, const char* extension) {
  // The same folder normally means the same volume, so the final move is a rename and not a second
  // copy.
  const CString folder = FolderOf(target);
  for (unsigned n = 0; n < 0x10000; ++n) {
    char name[32];
    // Process id 0x1A2B and tick count 0x00C3D4E5 give "~VL1A2BD4E5.TMP", 15 characters.
    snprintf(name, sizeof name, "~VL%04X%04X.%s", (unsigned)(::GetCurrentProcessId() & 0xFFFF),
             (unsigned)((::GetTickCount() + n) & 0xFFFF), extension);
    const CString path = folder + name;
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return path;
  }
  // No free name was found; callers must test for the empty string before they create a file.
  return CString();
}

// Packs the number into a temporary exception and copies that into the record, which outlives it.
void SetError(CGlbExc& error, int number) {
  CErrorException e(number);
  error.Copy(&e);
}

// Call it directly after the failing system call, since another call in between can change the
// last error. Codes not listed become the general VLERR_FILE.
void SetOsError(CGlbExc& error) {
  const DWORD os = ::GetLastError();
  int number = VLERR_FILE;
  switch (os) {
    case ERROR_FILE_NOT_FOUND: number = VLERR_FILE_NOT_FOUND; break;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: number = VLERR_BAD_PATH; break;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: number = VLERR_ACCESS_DENIED; break;
    case ERROR_SHARING_VIOLATION: number = VLERR_SHARING_VIOLATION; break;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: number = VLERR_DISK_FULL; break;
    default: break;
  }
  SetError(error, number);
}

// Puts the finished scratch file in the target's place (replacing a file there).
bool ReplaceWith(const char* scratch, const char* target, CGlbExc& error) {
  if (::MoveFileExA(scratch, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return true;
  // The error is read before the scratch file is deleted, as the deletion may set an error of its
  // own.
  SetOsError(error);
  ::DeleteFileA(scratch);
  return false;
}

// A finished scratch fax document takes the target document's place: the old document and
// its page files go, then the scratch document and its pages are renamed.
bool ReplaceFaxDocument(const char* scratch, const char* target, unsigned pages, CGlbExc& error) {
  if (::GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES && !CFaxFile::Remove(target)) {
    SetError(error, VLERR_ACCESS_DENIED);
    CFaxFile::Remove(scratch);
    return false;
  }
  // Page files of an older, longer document of that name that its header did not list.
  for (unsigned p = 1; p <= 999; ++p) {
    const CString old = CFaxFile::PageFileName(target, p);
    if (::GetFileAttributesA(old) == INVALID_FILE_ATTRIBUTES) break;
    ::DeleteFileA(old);
  }
  // Page files move first and the document last, so the target's name appears only when its pages
  // are in place.
  for (unsigned p = 1; p <= pages; ++p) {
    if (!::MoveFileExA(CFaxFile::PageFileName(scratch, p), CFaxFile::PageFileName(target, p),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
      SetOsError(error);
      // Undoes the pages already renamed: a failure at page 3 deletes target pages 1 and 2, while
      // the others still carry the scratch name.
      for (unsigned q = 1; q < p; ++q) ::DeleteFileA(CFaxFile::PageFileName(target, q));
      CFaxFile::Remove(scratch);
      return false;
    }
  }
  if (!::MoveFileExA(scratch, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    SetOsError(error);
    // By now the page files all have the target's name, so they are deleted under that name and
    // only the document under the scratch one.
    for (unsigned q = 1; q <= pages; ++q) ::DeleteFileA(CFaxFile::PageFileName(target, q));
    ::DeleteFileA(scratch);
    return false;
  }
  return true;
}

}  // namespace

bool IsSameFile(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return false;
  if (FullPath(a).CompareNoCase(FullPath(b)) == 0) return true;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  // A target that does not exist yet has no identity and so cannot be the source.
  if (!FileIdentity(a, &ia) || !FileIdentity(b, &ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

CString ErrorText(const CGlbExc& error) {
  if (error.m_nKind == CGlbExc::none) return CString();
  int number = VLERR_UNKNOWN;
  // Throwing the record and catching it again yields an exception object, which ExceptionToError
  // can turn into a number.
  try {
    error.Throw();
  } catch (CException* e) {
    number = CErrorException::ExceptionToError(e);
    e->Delete();
  }
  // Number 0 gives no text, and the inbox shows no message for an empty text.
  return number ? CErrorException::GetErrorString((unsigned)number) : CString();
}

CString ExtensionOf(const char* path) {
  const CString name = NameInPath(path);
  // The dot is looked for in the file name only, so "C:\v1.2\fax" has no extension.
  const int dot = name.ReverseFind('.');
  CString ext = dot >= 0 ? name.Mid(dot + 1) : CString();
  ext.MakeUpper();
  return ext;
}

int SaveFaxPages(CFilFlt& source, const char* target, unsigned first, unsigned last, CJobStatusDialog* status,
                 CGlbExc& error) {
  const CString type = ExtensionOf(target);
  const bool fax = type == "FAX";
  if (!fax && type != "BMP" && type != "PCX") {
    SetError(error, VLERR_UNKNOWN_FILE_TYPE);
    return 0;
  }
  // A fax document is written under a scratch name; a picture file already takes the
  // target's place only when its page was written whole.
  const CString written = fax ? ScratchBeside(target, "FAX") : CString(target);
  if (written.IsEmpty()) {
    SetError(error, VLERR_DIRECTORY_FULL);
    return 0;
  }
  CFilFlt out;
  if (!out.Create(written, type, error)) return 0;
  const CString name = NameInPath(target);
  const unsigned count = last - first + 1;
  int ok = 1;
  for (unsigned page = first; ok && page <= last; ++page) {
    if (status) {
      CAnsiString text;
      // Pages are counted from the start of the range: for pages 3 to 5, page 4 shows as 2 of 3.
      text.Format(IDS_SAVING_PAGE, (const char*)name, (int)(page - first + 1), (int)count);
      status->ShowStatusText(IDC_SAVE_STATUS, text);
      out.SetJobWnd(status->GetSafeHwnd());
    }
    ok = source.SetPage(page, error) && out.Convert(&source, error);
    // Cancel is looked at after each converted page, so the page in progress is finished first.
    if (ok && status && status->IsCancelled(1)) {
      CException cancel;
      error.Copy(&cancel);
      ok = 0;
    }
  }
  out.Close();
  // Closing can still fail after the last page went through, so the output's own error is checked
  // once more.
  if (ok && out.GetError().m_nKind != CGlbExc::none) {
    error = out.GetError();
    ok = 0;
  }
  if (!ok) {
    if (fax) CFaxFile::Remove(written);
    return 0;
  }
  if (fax && !ReplaceFaxDocument(written, target, count, error)) return 0;
  return 1;
}

int SaveDataFile(const char* package, const char* target, CJobStatusDialog* status, CGlbExc& error) {
  CBftFile bft;
  if (!bft.__Open(package, 0)) {
    error = bft.m_error;
    return 0;
  }
  const CString scratch = ScratchBeside(target, "TMP");
  if (status) {
    CAnsiString text;
    text.Format(IDS_SAVING, (const char*)NameInPath(target));
    status->ShowStatusText(IDC_SAVE_STATUS, text);
    bft.SetJobWnd(status->GetSafeHwnd());
  }
  // Both failures share one cleanup; deleting an empty name does nothing.
  if (scratch.IsEmpty() || !bft.__DecodeFile(scratch)) {
    if (scratch.IsEmpty()) SetError(error, VLERR_DIRECTORY_FULL);
    else error = bft.m_error;
    bft.__Close();
    ::DeleteFileA(scratch);
    return 0;
  }
  bft.__Close();
  return ReplaceWith(scratch, target, error) ? 1 : 0;
}

int SaveVoiceFile(const char* source, const char* target, CGlbExc& error) {
  // Sharing for reading only makes the open fail while another handle has the message open for
  // writing.
  HANDLE in = ::CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (in == INVALID_HANDLE_VALUE) {
    SetOsError(error);
    return 0;
  }
  const CString scratch = ScratchBeside(target, "TMP");
  // CREATE_NEW fails if the name was taken since ScratchBeside looked, so another file is not
  // overwritten.
  HANDLE out = scratch.IsEmpty() ? INVALID_HANDLE_VALUE
                                 : ::CreateFileA(scratch, GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
  if (out == INVALID_HANDLE_VALUE) {
    SetOsError(error);
    ::CloseHandle(in);
    return 0;
  }
  char block[512];
  DWORD got = 0;
  bool ok = true;
  while (ok && ::ReadFile(in, block, sizeof block, &got, NULL) && got > 0) {
    DWORD put = 0;
    // A write that stores fewer bytes than were read counts as failed.
    ok = ::WriteFile(out, block, got, &put, NULL) && put == got;
  }
  if (!ok) SetOsError(error);
  // The copy is on the device before it replaces the file there.
  if (ok && !::FlushFileBuffers(out)) {
    SetOsError(error);
    ok = false;
  }
  ::CloseHandle(in);
  // The result of the close counts only when nothing failed before, so the first error is the one
  // reported.
  if (!::CloseHandle(out) && ok) {
    SetOsError(error);
    ok = false;
  }
  if (!ok) {
    ::DeleteFileA(scratch);
    return 0;
  }
  return ReplaceWith(scratch, target, error) ? 1 : 0;
}

}  // namespace inbox

// ---------------------------------------------------------------- dialogs

namespace {

// NULL for the any-file mode: no extension is added, and a data file keeps the name it is given.
const char* DefaultExtension(CSaveAsFileDialog::Mode mode) {
  return mode == CSaveAsFileDialog::modeFax ? "FAX" : mode == CSaveAsFileDialog::modeSound ? "WAV" : NULL;
}

CString FilterOf(CSaveAsFileDialog::Mode mode) {
  return CResString(mode == CSaveAsFileDialog::modeFax     ? IDS_FILTER_FAX
                    : mode == CSaveAsFileDialog::modeSound ? IDS_FILTER_SOUND
                                                           : IDS_FILTER_ANY) +
         CString("|");
}

}  // namespace

CSaveAsFileDialog::CSaveAsFileDialog(Mode mode, const char* source, const char* initialName, CWnd* parent)
    : CStdFileDialog(FALSE, DefaultExtension(mode), initialName,
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER, FilterOf(mode),
                     parent),
      m_strSource(source) {}

INT_PTR CSaveAsFileDialog::DoModal() {
  const INT_PTR result = CStdFileDialog::DoModal();
  if (result == IDOK && m_strChosen.IsEmpty()) m_strChosen = GetPathName();
  return result;
}

BOOL CSaveAsFileDialog::OnFileNameOK() {
  // TRUE keeps the dialog open, so a refusal by the base class stands.
  if (CStdFileDialog::OnFileNameOK()) return TRUE;
  CString path = m_pofnTemp && m_pofnTemp->lpstrFile ? CString(m_pofnTemp->lpstrFile) : GetPathName();
  const char* ext = GetDefExtension(0);
  // The extension is added before the comparison: in sound mode "msg" must be compared as
  // "msg.WAV" to be recognized as the source "msg.wav".
  if (ext && *ext && inbox::ExtensionOf(path).IsEmpty()) path += CString(".") + ext;
  if (inbox::IsSameFile(path, m_strSource)) {
    char title[256] = "";
    // In an Explorer-style dialog m_hWnd is a child of the visible dialog, so the parent supplies
    // the title and owns the box.
    HWND frame = ::GetParent(m_hWnd) ? ::GetParent(m_hWnd) : m_hWnd;
    ::GetWindowTextA(frame, title, sizeof title);
    ::MessageBoxA(frame, CResString(IDS_SAME_AS_SOURCE), title, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
  m_strChosen = path;
  return FALSE;
}

BEGIN_MESSAGE_MAP(CSavePagesDialog, CDialog)
  ON_EN_CHANGE(IDC_PAGES_FROM, OnFromChange)
  ON_EN_CHANGE(IDC_PAGES_TO, OnToChange)
END_MESSAGE_MAP()

CSavePagesDialog::CSavePagesDialog(unsigned count, BOOL singlePage, CWnd* parent)
    : CDialog(IDD_SAVE_PAGES, parent), m_nCount(count), m_bSingle(singlePage) {
  m_nLast = singlePage ? 1 : count;
}

BOOL CSavePagesDialog::AskRange() {
  // A count of 0 also gives page 1 to 1, without a dialog.
  if (m_nCount <= 1) {
    m_nFirst = m_nLast = 1;
    return TRUE;
  }
  return DoModal() == IDOK;
}

BOOL CSavePagesDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Setting the fields sends EN_CHANGE at once; the flag keeps the handlers from switching the
  // choice to the page range.
  m_bFilling = TRUE;
  SetDlgItemInt(IDC_PAGES_FROM, m_nFirst, FALSE);
  SetDlgItemInt(IDC_PAGES_TO, m_bSingle ? m_nFirst : m_nLast, FALSE);
  m_bFilling = FALSE;
  if (m_bSingle) {
    GetDlgItem(IDC_PAGES_TO)->EnableWindow(FALSE);
    GetDlgItem(IDC_PAGES_ALL)->EnableWindow(FALSE);
    CheckRadioButton(IDC_PAGES_ALL, IDC_PAGES_RANGE, IDC_PAGES_RANGE);
    CEdit* from = static_cast<CEdit*>(GetDlgItem(IDC_PAGES_FROM));
    from->SetFocus();
    from->SetSel(0, -1);
    // FALSE, because the focus was set here.
    return FALSE;
  }
  CheckRadioButton(IDC_PAGES_ALL, IDC_PAGES_RANGE, IDC_PAGES_ALL);
  return TRUE;
}

void CSavePagesDialog::OnFromChange() {
  if (m_bFilling) return;
  CheckRadioButton(IDC_PAGES_ALL, IDC_PAGES_RANGE, IDC_PAGES_RANGE);
  if (m_bSingle) {
    char text[16] = "";
    GetDlgItemText(IDC_PAGES_FROM, text, sizeof text);
    m_bFilling = TRUE;
    // The raw text is mirrored, so an empty or half-typed entry shows the same in both fields.
    SetDlgItemText(IDC_PAGES_TO, text);
    m_bFilling = FALSE;
  }
}

void CSavePagesDialog::OnToChange() {
  if (!m_bFilling) CheckRadioButton(IDC_PAGES_ALL, IDC_PAGES_RANGE, IDC_PAGES_RANGE);
}

void CSavePagesDialog::OnOK() {
  if (IsDlgButtonChecked(IDC_PAGES_ALL)) {
    m_nFirst = 1;
    m_nLast = m_nCount;
    EndDialog(IDOK);
    return;
  }
  BOOL okFrom = FALSE, okTo = FALSE;
  // okFrom is FALSE for an empty or non-numeric field.
  const UINT from = GetDlgItemInt(IDC_PAGES_FROM, &okFrom, FALSE);
  const UINT to = m_bSingle ? from : GetDlgItemInt(IDC_PAGES_TO, &okTo, FALSE);
  if (m_bSingle) okTo = okFrom;
  CAnsiString text;
  if (!okFrom || from < 1 || from > m_nCount) {
    text.Format(IDS_PAGE_RANGE, 1u, m_nCount);
    MessageBox(text, NULL, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(IDC_PAGES_FROM));
    return;
  }
  if (!okTo || to < from || to > m_nCount) {
    // The message names the range still possible: with 8 pages and from 4, an end of 2 is answered
    // with 4 to 8.
    text.Format(IDS_PAGE_RANGE, from, m_nCount);
    MessageBox(text, NULL, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(IDC_PAGES_TO));
    return;
  }
  // The members change only after both numbers passed, so a refused entry leaves the old range.
  m_nFirst = from;
  m_nLast = to;
  EndDialog(IDOK);
}
