/*
 * Keeps the open report as a compound file whose data stream holds the log records and whose index
 * stream holds eight bytes for each. Engine notices and the tool's own entries both go through
 * AppendEntry, which writes the two streams, raises the count and tells the views; ReadLogEntry
 * fetches a record back. New, open and save to another file first build the replacement storage
 * and then hand it to Install, which releases the old one. Logging needs a bound engine and a main
 * window, and it carries on across an open or a save.
 */
#include "medfapidoc.h"

#include <time.h>

#include "compoundcheck.h"
#include "fapirec.h"
#include "helpctx.h"
#include "noroom.h"
#include "regarchive.h"
#include "report.h"
#include "toolreg.h"
#include "resource.h"
#include "userinfo.h"
#include "vlfapi32.h"

IMPLEMENT_DYNCREATE(CMedFapiDoc, CDocument)

BEGIN_MESSAGE_MAP(CMedFapiDoc, CDocument)
  ON_COMMAND(ID_LOG_MODEM, OnLogModem)
  ON_UPDATE_COMMAND_UI(ID_LOG_MODEM, OnUpdateLogModem)
  ON_COMMAND(ID_LOG_MODEMINFO, OnModemInfo)
  ON_UPDATE_COMMAND_UI(ID_LOG_MODEMINFO, OnUpdateModemInfo)
  ON_COMMAND(ID_EDIT_USERINFO, OnEditUserInfo)
  ON_COMMAND(ID_USERINFO_FROMREGISTRY, OnUserInfoFromRegistry)
  ON_COMMAND(ID_EDIT_PROBLEM, OnEditProblem)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_PROBLEM, OnUpdateProblemPane)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_USERINFO, OnUpdateUserInfoPane)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_REGISTRY, OnUpdateRegistryPane)
END_MESSAGE_MAP()

namespace {

const char kSettingsKey[] = "Settings";
const char kPromptToSave[] = "PromptToSave";
const char kDataStream[] = "FAPI_DATA";
const char kIndexStream[] = "FAPI_INDEX";
// Where the name starts in the profile block; with 1381 bytes read, at most 1381 - 817 = 564 are
// left for it.
const UINT kModemNameOffset = 817;
const UINT kProfileReadSize = 1381;

typedef int32_t(ENGAPI* FAPIGETSTATE)(uint32_t*, uint32_t, uint32_t);

// "Dec 14, 2026" for the current day in UTC, whatever the user's locale.
CString TodayUtc() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t now = ::time(NULL);
  struct tm t;
  // On failure the date is empty and the log heading goes out without one.
  if (gmtime_s(&t, &now) != 0) return CString();
  CString s;
  // The month index and the year count from 0 and from 1900; the day is padded, so 5 prints as 05.
  s.Format("%s %02d, %d", kMonths[t.tm_mon % 12], t.tm_mday, t.tm_year + 1900);
  return s;
}

// The name after the path's last backslash, else after its last colon, else the whole path.
CString FileNameOf(LPCTSTR lpszPathName) {
  CString path = lpszPathName;
  int n = path.ReverseFind('\\');
  // ReverseFind gives -1 when nothing is found. "C:a.lmr" has no backslash, so the colon decides
  // and "a.lmr" is left.
  if (n < 1) n = path.ReverseFind(':');
  return n >= 1 ? path.Mid(n + 1) : path;
}

// Compares full paths without regard to case, so a relative and an absolute spelling of one path
// agree. An empty first path, as a report has before its first save, matches nothing.
BOOL SamePath(const CString& a, LPCTSTR b) {
  char fa[MAX_PATH], fb[MAX_PATH];
  if (a.IsEmpty() || ::GetFullPathNameA(a, MAX_PATH, fa, NULL) == 0 || ::GetFullPathNameA(b, MAX_PATH, fb, NULL) == 0)
    return FALSE;
  return lstrcmpiA(fa, fb) == 0;
}

HRESULT OpenLogStreams(IStorage* pRoot, IStream** ppData, IStream** ppIndex) {
  *ppIndex = NULL;
  HRESULT hr = OpenChildStream(pRoot, kDataStream, ppData);
  if (FAILED(hr)) return hr;
  hr = OpenChildStream(pRoot, kIndexStream, ppIndex);
  // The data stream is given back when the index cannot be opened, so a caller ends up with both
  // streams or neither.
  if (FAILED(hr)) {
    (*ppData)->Release();
    *ppData = NULL;
  }
  return hr;
}

}  // namespace

BOOL CMedFapiDoc::CheckReportFile(LPCTSTR lpszPathName) {
  CFile file;
  // A file that cannot be read fails as the compound-file reader would fail on it.
  if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return FALSE;
  const CCompoundFileCheck::Result result = CCompoundFileCheck().Check(file);
  // Closes the file without throwing, before OnOpenDocument lets the storage reader open it under
  // its own sharing mode.
  file.Abort();
  if (result == CCompoundFileCheck::ok) return TRUE;
  if (result == CCompoundFileCheck::notCompound) {
    AfxMessageBox(IDS_INVALID_FORMAT, MB_ICONSTOP);
  } else {
    CString text;
    text.Format(LoadText(IDS_DAMAGED_REPORT), (LPCTSTR)FileNameOf(lpszPathName));
    AfxMessageBox(text, MB_ICONSTOP);
  }
  return FALSE;
}

CString ToolKeyPath() { return LoadText(IDS_TOOL_KEY); }

// The name must match exactly, case included; NULL and other names get the second library.
LPCSTR VoiceLibraryFor(LPCSTR lpszPrinterName) {
  return lpszPrinterName != NULL && strcmp(lpszPrinterName, "Vellora Tern") == 0 ? "VLVOCSVC.DLL" : "VLVOX32.DLL";
}

CMedFapiDoc::CMedFapiDoc()
    : m_bHasProblem(FALSE), m_bHasUserInfo(FALSE), m_bHasRegistry(FALSE), m_hEngine(NULL), m_hVoice(NULL),
      m_bBound(FALSE), m_bLogging(FALSE), m_hWndMonitor(NULL), m_pRoot(NULL), m_pData(NULL), m_pIndex(NULL),
      m_bTemporary(FALSE), m_nRecords(0), m_bOwnSource(FALSE) {
  BindEngine();
}

CMedFapiDoc::~CMedFapiDoc() {
  // The engine takes a null window for every monitor of the process: only a window that was
  // monitored is named.
  if (m_bBound && m_hWndMonitor != NULL) FapiStopMonitor(m_hWndMonitor);
  if (m_hEngine != NULL) ::FreeLibrary(m_hEngine);
  ReleaseStorage();
}

void CMedFapiDoc::BindEngine() {
  // The engine's entry points are bound when the program loads; the module handle is held
  // besides, for the operations looked up by ordinal.
  m_hEngine = ::LoadLibraryA("vlfapi32.dll");
  // This flag gates the calls that need the engine: monitoring, and the menu commands for logging
  // and modem information.
  m_bBound = m_hEngine != NULL;
  char printer[260] = "";
  const BOOL found = FapiGetProfileString("Printer", "PrinterName", "", printer, sizeof printer) != 0;
  // The voice engine of the configured printer stays loaded; nothing in it is called.
  m_hVoice = ::LoadLibraryA(VoiceLibraryFor(found ? printer : NULL));
}

CString CMedFapiDoc::TitleFor(LPCTSTR lpszPathName) { return LoadText(IDS_TITLE_PREFIX) + FileNameOf(lpszPathName); }

void CMedFapiDoc::SetMainTitle(LPCTSTR lpszPathName) {
  CWnd* pMain = AfxGetMainWnd();
  if (pMain != NULL && pMain->m_hWnd != NULL) pMain->SetWindowText(TitleFor(lpszPathName));
}

// Takes the caller's references as they are, without AddRef, so callers pass detached pointers.
// The record count is not touched; a caller whose new storage holds other records has to set it.
void CMedFapiDoc::Install(IStorage* pRoot, IStream* pData, IStream* pIndex, BOOL bTemporary) {
  ReleaseStorage();
  m_pRoot = pRoot;
  m_pData = pData;
  m_pIndex = pIndex;
  m_bTemporary = bTemporary;
}

// Clearing the pointers makes a second call harmless, as when the destructor runs after
// OnCloseDocument. AppendEntry and OnSaveDocument test them for NULL and refuse to work without a
// report.
void CMedFapiDoc::ReleaseStorage() {
  if (m_pData != NULL) m_pData->Release();
  if (m_pIndex != NULL) m_pIndex->Release();
  if (m_pRoot != NULL) m_pRoot->Release();
  m_pData = m_pIndex = NULL;
  m_pRoot = NULL;
}

BOOL CMedFapiDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  // Stops logging while the old storage is still installed, so the closing entry goes into the old
  // report.
  if (m_bLogging) ToggleLogging();
  // The new report takes the place of the old one only once it exists with both streams,
  // so logging always has somewhere to go.
  CRef<IStorage> root;
  CRef<IStream> data, index;
  // With no name given, the system picks a temporary file, and it is deleted when the last
  // reference to the storage goes.
  HRESULT hr = StgCreateDocfile(NULL, kReportMode | STGM_CREATE | STGM_DELETEONRELEASE, 0, &root);
  if (SUCCEEDED(hr)) hr = root->CreateStream(CElementName(kDataStream).text, kReportMode | STGM_CREATE, 0, 0, &data);
  if (SUCCEEDED(hr)) hr = root->CreateStream(CElementName(kIndexStream).text, kReportMode | STGM_CREATE, 0, 0, &index);
  if (FAILED(hr)) return FALSE;
  // TRUE marks the report as temporary, which makes a later save copy it out instead of committing
  // to a file that will vanish.
  Install(root.Detach(), data.Detach(), index.Detach(), TRUE);
  m_nRecords = 0;
  UpdateAllViews(NULL, kHintClear);
  m_bHasProblem = FALSE;
  m_bHasUserInfo = FALSE;
  m_bHasRegistry = FALSE;
  CUserInfo info;
  // The flag needs both steps: information found in the registry and written into the report.
  if (info.ReadFromRegistry() == ERROR_SUCCESS && SUCCEEDED(info.WriteToReport(m_pRoot))) m_bHasUserInfo = TRUE;
  m_bHasRegistry = SUCCEEDED(CaptureRegistry(m_pRoot));
  SetModifiedFlag(FALSE);
  SetMainTitle("untitled.lmr");
  // Logging was stopped above, so this starts it. The heading entry marks the report as modified
  // again, after the flag was cleared. Without a main window the call does nothing.
  ToggleLogging();
  return TRUE;
}

// Does not call the base class, which would load through an archive. Logging is not switched here
// either: if it is on, later entries are added to the report just opened.
BOOL CMedFapiDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  // The report that is open stays open, and named in the title, until the new one has
  // opened with both log streams.
  if (!CheckReportFile(lpszPathName)) return FALSE;
  CElementName wide(lpszPathName, MAX_PATH - 1);
  CRef<IStorage> root;
  CRef<IStream> data, index;
  if (FAILED(StgOpenStorage(wide.text, NULL, kReportMode, NULL, 0, &root))) return FALSE;
  // Both storage and streams are still held by local references here, so a failed open leaves the
  // members as they were.
  if (FAILED(OpenLogStreams(root, &data, &index))) {
    AfxMessageBox(IDS_INVALID_FORMAT, MB_ICONSTOP);
    return FALSE;
  }
  SetMainTitle(lpszPathName);
  // A damaged index cannot list more records than its data could hold.
  ULONGLONG count = StreamSize(index) / 8;
  const ULONGLONG most = StreamSize(data) / kLogHeaderSize;
  // An index of 80 bytes claims 80 / 8 = 10 records; if the data has room for 6 headers, the count
  // becomes 6.
  if (count > most) count = most;
  Install(root.Detach(), data.Detach(), index.Detach(), FALSE);
  // The views are cleared before the count changes, then told the new count, so no line of the old
  // report stays in the list.
  UpdateAllViews(NULL, kHintClear);
  m_nRecords = (UINT)count;
  UpdateAllViews(NULL, (LPARAM)m_nRecords);
  SetModifiedFlag(FALSE);
  m_bHasUserInfo = TRUE;
  CRef<IStream> problem;
  // The stream is opened just to learn whether it exists, and the local reference closes it again
  // on return.
  m_bHasProblem = SUCCEEDED(OpenChildStream(m_pRoot, "Bug Report", &problem));
  CRef<IStorage> registry;
  m_bHasRegistry = SUCCEEDED(OpenChildStorage(m_pRoot, "Registry", &registry));
  return TRUE;
}

// Writes the whole report to a temporary file beside the target, moves that over the target, then
// opens the result as the current report. Until the final Install the old root stays open, so a
// failure at an earlier step can go back to it.
BOOL CMedFapiDoc::SaveCopyAs(LPCTSTR lpszPathName, HRESULT* pResult) {
  char full[MAX_PATH];
  LPSTR file = NULL;
  char temp[MAX_PATH];
  *pResult = E_FAIL;
  // A path that ends in a backslash names no file, which leaves the file pointer NULL.
  if (::GetFullPathNameA(lpszPathName, MAX_PATH, full, &file) == 0 || file == NULL) return FALSE;
  // The file pointer points into full, so the difference is the folder's length: "C:\logs\a.lmr"
  // gives 8 characters, the last backslash included.
  CString folder(full, (int)(file - full));
  // This call already creates the empty file to reserve its name, which is why the storage below
  // is made with STGM_CREATE.
  if (::GetTempFileNameA(folder, "lmr", 0, temp) == 0) {
    *pResult = HRESULT_FROM_WIN32(::GetLastError());
    return FALSE;
  }
  // The copy needs the log streams closed; they are opened again whatever the outcome.
  m_pData->Release();
  m_pIndex->Release();
  m_pData = m_pIndex = NULL;
  HRESULT hr;
  {
    // The inner block closes the copy before the move, since a file still held open by this
    // storage could not be renamed.
    CRef<IStorage> copy;
    hr = StgCreateDocfile(CElementName(temp, MAX_PATH - 1).text, kReportMode | STGM_CREATE, 0, &copy);
    if (SUCCEEDED(hr)) hr = m_pRoot->CopyTo(0, NULL, NULL, copy);
    // Committing here brings write errors out before the target is replaced.
    if (SUCCEEDED(hr)) hr = copy->Commit(STGC_DEFAULT);
  }
  if (SUCCEEDED(hr) && !::MoveFileExA(temp, full, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
    hr = HRESULT_FROM_WIN32(::GetLastError());
  CRef<IStorage> saved;
  CRef<IStream> data, index;
  if (SUCCEEDED(hr)) hr = StgOpenStorage(CElementName(full, MAX_PATH - 1).text, NULL, kReportMode, NULL, 0, &saved);
  if (SUCCEEDED(hr)) hr = OpenLogStreams(saved, &data, &index);
  if (FAILED(hr)) {
    ::DeleteFileA(temp);
    // The log streams come back from the old root, so logging can go on after a failed save. If
    // the move had already succeeded, there is no temporary file left to delete.
    OpenLogStreams(m_pRoot, &m_pData, &m_pIndex);
    *pResult = hr;
    return FALSE;
  }
  // Releases the old root, which for a temporary report also deletes its file. The record count
  // stays, as the copy holds the same records.
  Install(saved.Detach(), data.Detach(), index.Detach(), FALSE);
  return TRUE;
}

namespace {

// Whether a save to path failed for want of room on its disk: the storage says so, or it
// reports a write fault on a volume that has (all but) no room left.
bool IsDiskFull(HRESULT hr, LPCTSTR lpszPathName) {
  if (hr == STG_E_MEDIUMFULL || hr == HRESULT_FROM_WIN32(ERROR_DISK_FULL) ||
      hr == HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL))
    return true;
  return VlNoRoomBeside(lpszPathName);
}

}  // namespace

BOOL CMedFapiDoc::OnSaveDocument(LPCTSTR lpszPathName) {
  BOOL bSaved = FALSE;
  HRESULT hr = E_FAIL;
  if (m_pRoot != NULL && m_pData != NULL && m_pIndex != NULL) {
    // A commit in place is possible only for a report with a file of its own and an unchanged
    // path; otherwise it is copied.
    if (!m_bTemporary && SamePath(m_strPathName, lpszPathName))
      bSaved = SUCCEEDED(hr = m_pRoot->Commit(STGC_DEFAULT));
    else
      bSaved = SaveCopyAs(lpszPathName, &hr);
  }
  if (!bSaved) {
    // The title keeps naming the file the report really is in.
    if (IsDiskFull(hr, lpszPathName)) {
      // Built just to get the framework's own message for a full disk; it is not thrown.
      CFileException full(CFileException::diskFull, ERROR_DISK_FULL, lpszPathName);
      ReportSaveLoadException(lpszPathName, &full, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    } else {
      AfxMessageBox(AFX_IDP_FAILED_TO_SAVE_DOC, MB_ICONEXCLAMATION);
    }
    // Returning before the flag is cleared leaves the report modified, so the user can still be
    // asked to save it.
    return FALSE;
  }
  SetMainTitle(lpszPathName);
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CMedFapiDoc::OnCloseDocument() {
  // Comes before the base call, which may delete this object. An entry that arrives afterwards
  // finds no streams and is refused.
  ReleaseStorage();
  CDocument::OnCloseDocument();
}

// A stored 0 turns the question off: the report closes unasked and its changes are not saved. A
// missing key or value counts as 1, so the user is asked.
BOOL CMedFapiDoc::SaveModified() {
  DWORD value = 1;
  HKEY key = NULL;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, ToolKeyPath() + "\\" + kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    if (!ReadRegNumber(key, kPromptToSave, value)) value = 1;
    ::RegCloseKey(key);
  }
  if (value == 0) return TRUE;
  return CDocument::SaveModified();
}

void CMedFapiDoc::ToggleLogging() {
  CWnd* pMain = AfxGetMainWnd();
  if (pMain == NULL || pMain->m_hWnd == NULL) return;
  if (m_bLogging) {
    // The monitor stops before the closing entry is written, on the window that was remembered at
    // the start.
    FapiStopMonitor(m_hWndMonitor);
    m_bLogging = FALSE;
    AppendLogEntry("Logging Turned off");
    return;
  }
  if (!m_bBound) return;
  m_hWndMonitor = pMain->m_hWnd;
  FapiStartMonitor(m_hWndMonitor, FAPI_NOTICE_MESSAGE, FAPI_NOTICE_TRAFFIC);
  CString version = "?";
  // Looked up by ordinal in the module BindEngine loaded. If it is missing, the version stays "?"
  // and the heading ends in "FAPI ?.0".
  if (FAPIGETSTATE pfnGetState = (FAPIGETSTATE)(void*)::GetProcAddress(m_hEngine, MAKEINTRESOURCE(FAPI_ORD_FapiGetState))) {
    uint32_t value = 0;
    pfnGetState(&value, 0, 0);
    // The low byte alone is shown: a state of 0x0104 prints as 4.
    version.Format("%u", value & 0xFF);
  }
  m_bLogging = TRUE;
  AppendLogEntry(LoadText(IDS_HEADING) + TodayUtc() + " - FAPI " + version + ".0");
  FAPI_MODEM_PROFILE profile;
  memset(&profile, 0, sizeof profile);
  profile.Size = kProfileReadSize;
  if (FapiReadProfile(0, 0, &profile, kProfileReadSize) == 0) {
    const char* name = reinterpret_cast<const char*>(&profile) + kModemNameOffset;
    // The length is bounded by the bytes read, so a name without a closing zero cannot run past
    // the block.
    CString modem(name, (int)strnlen(name, kProfileReadSize - kModemNameOffset));
    if (!modem.IsEmpty()) {
      CString line;
      line.Format(LoadText(IDS_MODEM_NAME), (LPCTSTR)modem);
      AppendLogEntry(line);
    }
  }
}

LRESULT CMedFapiDoc::OnMonitorNotice(LPARAM lParam) {
  // Any program can post this message: only the block the engine is handing over now is read.
  const void* block = reinterpret_cast<const void*>(lParam);
  if (block == NULL || !FapiIsMonitorNotice(block)) return 1;
  const FAPI_MONITOR_NOTICE* notice = static_cast<const FAPI_MONITOR_NOTICE*>(block);
  if (notice->Kind != FAPI_NOTICE_TRAFFIC) return 1;
  // While QueryModemInformation has the flag set, traffic is logged under the tool's own source
  // instead of the one in the notice.
  const BYTE source = m_bOwnSource ? kSourceLineMedic : notice->Source;
  AppendEntry(TrafficText(FapiNoticeData(notice), notice->DataLength), source);
  return 1;
}

BOOL CMedFapiDoc::AppendLogEntry(LPCTSTR lpszText) { return AppendEntry(lpszText, kSourceLineMedic); }

BOOL CMedFapiDoc::AppendEntry(const CString& text, BYTE source) {
  if (m_pData == NULL || m_pIndex == NULL) return FALSE;
  CLogEntry* entry = new CLogEntry(text, text.GetLength(), source);
  LARGE_INTEGER zero = {};
  // Reading a record uses the same two streams and may move their positions, so both go back to
  // the end before a write.
  HRESULT hr = m_pData->Seek(zero, STREAM_SEEK_END, NULL);
  if (SUCCEEDED(hr)) hr = m_pIndex->Seek(zero, STREAM_SEEK_END, NULL);
  // The index gives a record its place: one whose offset could not be written is not counted.
  if (SUCCEEDED(hr)) hr = entry->Save(m_pData, m_pIndex);
  // Released before the result is tested, so the entry is given up on success and failure alike.
  entry->Release();
  if (FAILED(hr)) {
    ULARGE_INTEGER size;
    // Cuts the index back to the counted records: with 5 records it becomes 40 bytes, which drops
    // a partly written entry and keeps the next one in its place.
    size.QuadPart = (ULONGLONG)m_nRecords * 8;
    m_pIndex->SetSize(size);
    return FALSE;
  }
  // Raised before the views are told, because the hint carries the new count and they may read the
  // record at once.
  m_nRecords++;
  SetModifiedFlag();
  UpdateAllViews(NULL, (LPARAM)m_nRecords);
  return TRUE;
}

HRESULT CMedFapiDoc::ReadLogEntry(UINT index, CLogEntry& entry) {
  if (m_pIndex == NULL) return E_NOINTERFACE;
  return ReadLogRecord(m_pData, m_pIndex, index, entry);
}

void CMedFapiDoc::SendModemCommand(LPCSTR lpszCommand, int* pResult) {
  const int result = VapiSendCommand(lpszCommand, (uint32_t)strlen(lpszCommand), 5);
  if (pResult != NULL) *pResult = result;
}

// The result says whether there was a command to send, not whether the modem took it; that goes
// into pResult. QueryModemInformation relies on this to end its loops at the first missing string.
BOOL CMedFapiDoc::SendStringCommand(UINT nID, int* pResult, BOOL bEmptyWhenMissing) {
  CString command;
  if (!command.LoadString(nID) && !bEmptyWhenMissing) return FALSE;
  SendModemCommand(command, pResult);
  return TRUE;
}

// Sends ten numbered information commands and then a probe. A probe result of 0 selects the first
// set of command strings; otherwise an alternate command is tried, and a result of 0 from that
// selects the second set. If both fail, no set is sent.
void CMedFapiDoc::QueryModemInformation() {
  m_bOwnSource = TRUE;
  {
    CWaitCursor wait;
    // Nothing is sent unless the modem was acquired, and the release below belongs to this branch
    // alone.
    if (FapiAcquireModem(0, 0, 0) == 0) {
      for (int i = 1; i <= 10; i++) {
        CString command;
        // Gives ATi1! up to ATi10!, one command per round.
        command.Format("ATi%d!", i);
        SendModemCommand(command);
      }
      int probe = 0;
      SendStringCommand(IDS_MODEM_PROBE, &probe, TRUE);
      if (probe == 0) {
        // The loop does its work in the condition: it ends after the last number or at the first
        // one with no string.
        for (UINT id = IDS_MODEM_SET1_FIRST; id <= IDS_MODEM_SET1_LAST && SendStringCommand(id); id++) {
        }
      } else {
        int alternate = 0;
        SendStringCommand(IDS_MODEM_ALTERNATE, &alternate, TRUE);
        if (alternate == 0)
          for (UINT id = IDS_MODEM_SET2_FIRST; id <= IDS_MODEM_SET2_LAST && SendStringCommand(id); id++) {
          }
      }
      FapiReleaseModem(0, 0, 0);
    }
  }
  // Reset on both paths, so later traffic is logged under its own source again.
  m_bOwnSource = FALSE;
}

HRESULT CMedFapiDoc::OpenRegistryStorage(IStorage** ppStorage) {
  return OpenChildStorage(m_pRoot, "Registry", ppStorage);
}

void CMedFapiDoc::OnLogModem() { ToggleLogging(); }
void CMedFapiDoc::OnUpdateLogModem(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_bBound);
  pCmdUI->SetCheck(m_bLogging);
}
void CMedFapiDoc::OnModemInfo() { QueryModemInformation(); }
void CMedFapiDoc::OnUpdateModemInfo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bBound); }
void CMedFapiDoc::OnEditUserInfo() { EditUserInformation(this); }
void CMedFapiDoc::OnUserInfoFromRegistry() { AddUserInformationFromRegistry(this); }
void CMedFapiDoc::OnEditProblem() { EditProblemDescription(this); }
// On a status bar pane, Enable decides whether the text is shown, so a missing part appears as a
// blank pane.
void CMedFapiDoc::OnUpdateProblemPane(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bHasProblem); }
void CMedFapiDoc::OnUpdateUserInfoPane(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bHasUserInfo); }
void CMedFapiDoc::OnUpdateRegistryPane(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bHasRegistry); }
