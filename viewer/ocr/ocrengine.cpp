/*
 * Binds an OCR library at run time and drives it through parameter blocks handed to entry points
 * looked up by name. The order of calls is Initialize, a choice of output path, then PreparePage,
 * filling the sink and Recognize for each page, and at last WriteText; Terminate closes the
 * library. m_nState carries the position in this sequence from one page to the next and decides
 * what the text entry is told. Progress comes back through a static procedure, so the dialog it
 * reports to is shared by all engine objects.
 */
#include "ocrengine.h"

#include <afxdlgs.h>

#include <string.h>

#include "faxdoc.h"
#include "ocrres.h"
#include "progress.h"
#include "vwhelpers.h"

// Static because the library's progress call brings only a percentage and no object.
CProgressDialog* COcrEngine::s_pProgress = NULL;

namespace {

const WORD kEngineOption = 2001;

// The presence check, once per process for each list of folders.
struct PresenceCheck {
  CString folders;
  BOOL present = FALSE;
  BOOL checked = FALSE;
} g_presence;

// A Windows path cannot contain "|", so different folder lists give different keys.
CString Joined(const CStringArray& folders) {
  CString all;
  for (int i = 0; i < folders.GetSize(); ++i) all += folders[i] + "|";
  return all;
}

}  // namespace

COcrEngine::COcrEngine() : m_hLibrary(NULL), m_nState(0), m_nOption(kEngineOption) {
  ::SetRectEmpty(&m_rect);
}

COcrEngine::~COcrEngine() {
  if (s_pProgress != NULL) SetProgressDialog(NULL);
  Terminate();
}

void COcrEngine::GetLibraryFolders(CStringArray& folders) {
  folders.RemoveAll();
  folders.Add(GetProgramFolder());
  folders.Add(GetSystemFolder());
}

CString COcrEngine::LibraryPath() {
  CStringArray folders;
  GetLibraryFolders(folders);
  return FindFileIn(folders, LI_LIBRARY_NAME);
}

// The answer is remembered as long as the folder list stays the same. Initialize does its own
// search and does not depend on it.
BOOL COcrEngine::IsAvailable() {
  CStringArray folders;
  GetLibraryFolders(folders);
  const CString key = Joined(folders);
  if (!g_presence.checked || g_presence.folders != key) {
    g_presence.folders = key;
    g_presence.present = !FindFileIn(folders, LI_LIBRARY_NAME).IsEmpty();
    g_presence.checked = TRUE;
  }
  return g_presence.present;
}

// NULL when no library is loaded or it lacks the entry; callers test for that before they call.
LI_ENTRY_PROC COcrEngine::Entry(const char* name) const {
  return m_hLibrary != NULL ? (LI_ENTRY_PROC)(void*)::GetProcAddress(m_hLibrary, name) : NULL;
}

void COcrEngine::ClearBlock(LI_CALL_BLOCK& block) const { memset(&block, 0, sizeof block); }

int COcrEngine::Initialize() {
  // A second call starts over with a freshly loaded library.
  Terminate();
  const CString path = LibraryPath();
  if (path.IsEmpty()) return 0;
  m_hLibrary = ::LoadLibraryA(path);
  if (m_hLibrary == NULL) return 0;
  m_nState = 0;
  LI_ENTRY_PROC init = Entry(LI_ENTRY_INIT);
  if (init != NULL) {
    LI_CALL_BLOCK block;
    ClearBlock(block);
    block.p.Function = 5;
    if (init(&block.p)) return 1;
    // The error text comes from the library itself, so it must be fetched before the library is
    // freed. Clearing the handle afterwards keeps Terminate from closing an engine that never
    // started.
    ReportError(block);
  }
  ::FreeLibrary(m_hLibrary);
  m_hLibrary = NULL;
  return 0;
}

// Does nothing when no library is loaded, so the command's cleanup and the destructor can both
// call it. The close entry must run before FreeLibrary unmaps its code.
BOOL COcrEngine::Terminate() {
  if (m_hLibrary == NULL) return FALSE;
  if (LI_ENTRY_PROC close = Entry(LI_ENTRY_CLOSE)) {
    LI_CALL_BLOCK block;
    ClearBlock(block);
    block.p.Function = 1;
    close(&block.p);
  }
  m_sink.FreeBits();
  const BOOL freed = ::FreeLibrary(m_hLibrary);
  m_hLibrary = NULL;
  return freed;
}

int COcrEngine::AskOutputFile() {
  CString filter;
  filter.LoadString(IDS_OCR_FILTER);
  CWnd* main = GetMainWindow();
  CWnd* owner = main != NULL && main->GetSafeHwnd() != NULL ? main->GetLastActivePopup() : NULL;
  CFileDialog dialog(FALSE, "txt", NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, owner);
  dialog.m_ofn.Flags &= ~OFN_SHOWHELP;
  if (dialog.DoModal() != IDOK) return 0;
  SetOutputPath(dialog.GetPathName(), dialog.GetFileTitle());
  return 1;
}

void COcrEngine::SetOutputPath(LPCTSTR lpszPath, LPCTSTR lpszTitle) {
  m_strPath = lpszPath;
  m_strTitle = lpszTitle;
}

COcrPageSink* COcrEngine::PreparePage(const RECT& rect) {
  // The engine takes the height and the bytes of a line as 16-bit numbers.
  if ((LONGLONG)rect.bottom - rect.top > 0xFFFF || ((LONGLONG)rect.right - rect.left + 7) / 8 > 0xFFFF) return NULL;
  if (!m_sink.CreateBits(&rect)) return NULL;
  // Kept for Recognize, which derives the height and line length from it; a refused page leaves
  // the former rectangle.
  m_rect = rect;
  return &m_sink;
}

int COcrEngine::Recognize() {
  LI_ENTRY_PROC ocr = Entry(LI_ENTRY_OCR);
  if (ocr == NULL) return 0;
  // From the second page on, the text entry is called before the next recognition. Over three
  // pages it gets State 1, then 2, and at last 3 from WriteText; with a single page it is called
  // only by WriteText, with State 0.
  if (m_nState != 0) {
    if (LI_ENTRY_PROC text = Entry(LI_ENTRY_GETTEXT)) {
      LI_CALL_BLOCK between;
      ClearBlock(between);
      between.p.State = m_nState;
      between.p.Option = m_nOption;
      m_nState = 2;
      if (!text(&between.p)) {
        ReportError(between);
        return 0;
      }
    }
  } else {
    m_nState = 1;
  }
  LI_CALL_BLOCK block;
  ClearBlock(block);
  CWnd* main = GetMainWindow();
  LiSetWindow(&block, main != NULL ? (void*)main->GetSafeHwnd() : NULL);
  LiSetProgress(&block, (void*)&COcrEngine::ProgressProc);
  block.p.Value26 = 2;
  LiSetBits(&block, m_sink.GetBits());
  // PreparePage has refused larger values, so neither cast to 16 bits loses anything. The line
  // length is rounded up to whole bytes: 1728 pixels give 216, 1729 give 217.
  block.p.Height = (uint16_t)(m_rect.bottom - m_rect.top);
  block.p.BytesPerLine = (uint16_t)((m_rect.right - m_rect.left + 7) / 8);
  block.p.Value38 = 1;
  block.p.Value42 = 4;
  block.p.Value68 = 2;
  block.p.Option = m_nOption;
  if (!ocr(&block.p)) {
    ReportError(block);
    return 0;
  }
  return 1;
}

int COcrEngine::WriteText() {
  LI_ENTRY_PROC text = Entry(LI_ENTRY_GETTEXT);
  if (text == NULL) return 0;
  // The engine writes the text file anew where no file is. One that was there waits beside
  // it until the text is written and is put back when the writing fails, so that a failed
  // step loses nothing; a read-only file is not replaced.
  CString aside;
  try {
    const DWORD attributes = ::GetFileAttributesA(m_strPath);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        CFileException::ThrowOsError(ERROR_ACCESS_DENIED, m_strPath);
      aside = SiblingName(m_strPath, "vlo");
      if (!::MoveFileExA(m_strPath, aside, MOVEFILE_REPLACE_EXISTING)) {
        // Read before DeleteFileA, which may overwrite the last error.
        const LONG error = (LONG)::GetLastError();
        ::DeleteFileA(aside);
        CFileException::ThrowOsError(error, m_strPath);
      }
    }
  } catch (CException* e) {
    e->ReportError();
    e->Delete();
    return 0;
  }
  LI_CALL_BLOCK block;
  ClearBlock(block);
  LiSetProgress(&block, NULL);
  // State 2 means that the text entry has already been called between pages, so this call ends a
  // sequence; otherwise it is the only one.
  block.p.State = m_nState == 2 ? 3 : 0;
  block.p.Option = m_nOption;
  block.p.Value78 = 3;
  LiSetAddress(&block, (void*)(LPCTSTR)m_strPath);
  const BOOL written = text(&block.p) != 0;
  if (!written) {
    // Whatever the engine left there goes; the old file comes back.
    ::DeleteFileA(m_strPath);
    // This move does not overwrite, so whatever is at the target has to be deleted first. The old
    // file is back before ReportError puts up its message box.
    if (!aside.IsEmpty()) ::MoveFileExA(aside, m_strPath, 0);
    ReportError(block);
    return 0;
  }
  if (!aside.IsEmpty()) ::DeleteFileA(aside);
  return 1;
}

// Stays silent when the block carries no error number or the library offers no error entry.
void COcrEngine::ReportError(const LI_CALL_BLOCK& failed) {
  if (failed.p.Error == 0) return;
  LI_ENTRY_PROC error = Entry(LI_ENTRY_GETERROR);
  if (error == NULL) return;
  // One byte longer than the engine's text, so that a text filling the whole size still gets its
  // terminator.
  char text[LI_ERROR_TEXT_SIZE + 1] = {};
  LI_CALL_BLOCK block;
  ClearBlock(block);
  LiSetAddress(&block, text);
  if (error(&block.p)) {
    text[LI_ERROR_TEXT_SIZE] = '\0';
    AfxMessageBox(text, MB_OK);
  }
}

// The 200 make room for two steps of 100, the size ProgressProc begins each time. NULL detaches
// the dialog, after which progress calls return 0.
void COcrEngine::SetProgressDialog(CProgressDialog* pDialog) {
  s_pProgress = pDialog;
  if (pDialog != NULL) pDialog->AddRange(200);
}

int32_t LIAPI COcrEngine::ProgressProc(int32_t percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  CProgressDialog* dialog = s_pProgress;
  if (dialog == NULL) return 0;
  // The engine's call comes from inside its library: nothing may unwind through it.
  try {
    // A percentage below the current position means that the engine has begun another pass: after
    // 40 and 80, a 10 opens a new step.
    if (percent == 0 || percent < dialog->GetStepPos()) dialog->NextStep(100);
    dialog->SetStepPos(percent);
    // 1 reports a cancel to the engine; an exception below gives the same answer.
    return dialog->CheckCancel(TRUE) ? 1 : 0;
  } catch (CException* e) {
    e->Delete();
    return 1;
  }
}
