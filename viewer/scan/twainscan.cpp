/*
 * Runs a scan from finding the source manager to handing over the finished bitmap, with requests
 * to the manager and source passing through Call. The order is Load, an optional selection,
 * OpenSource, repeated Transfer until it returns 0, then CloseSource and Unload. m_source carries
 * the selection between these steps. m_pending.Count and m_nImages tell Transfer whether to wait
 * for the user, take the next page or stop. An accepted image ends up in m_imageFile, described by
 * m_imageFormat.
 */
#include "twainscan.h"

#include <string.h>

#include "scanres.h"
#include "vwhelpers.h"

namespace {

const char kLibraryName[] = "TWAIN_32.DLL";

// Process-wide cache of the IsAvailable answer: a TWAIN folder created after the first call goes
// unnoticed until the program restarts.
struct PresenceCheck {
  BOOL checked = FALSE;
  BOOL present = FALSE;
} g_presence;

BOOL IsFolder(const CString& path) {
  const DWORD a = ::GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The number of colours of a DIB: biClrUsed, or 2 to the bit count kept to 16 bits.
DWORD ColoursOf(const BITMAPINFOHEADER* h) {
  if (h->biClrUsed != 0) return h->biClrUsed > 0x7FFFFFFF ? 0x7FFFFFFF : h->biClrUsed;
  const unsigned bits = h->biBitCount;
  // One bit gives 2 and 8 bits give 256, while 16 and 24 bits give 0 through the mask, as such
  // bitmaps need no palette. Depths of 32 and up are caught first because shifting a 32-bit value
  // that far is undefined.
  return bits >= 32 ? 0 : (1u << bits) & 0xFFFF;
}

}  // namespace

CTwainScanner::CTwainScanner()
    : m_hLibrary(NULL),
      m_pEntry(NULL),
      m_bManagerOpen(FALSE),
      m_bSourceOpen(FALSE),
      m_bSourceEnabled(FALSE),
      m_hSourceWnd(NULL),
      m_hParent(NULL),
      m_nImages(0),
      m_nXRes(200),
      m_nYRes(200),
      m_imageFile(GMEM_MOVEABLE, 4096) {
  memset(&m_app, 0, sizeof m_app);
  memset(&m_source, 0, sizeof m_source);
  memset(&m_pending, 0, sizeof m_pending);
  memset(&m_ui, 0, sizeof m_ui);
}

// Virtual calls made during destruction resolve to this class's own versions, so a derived
// MainWindow is not consulted here.
CTwainScanner::~CTwainScanner() { Unload(); }

BOOL CTwainScanner::IsAvailable() {
  if (!g_presence.checked) {
    CString windows = GetWindowsFolder();
    if (windows.Right(1) != "\\") windows += "\\";
    static const char* const kFolders[] = {"TWAIN", "TWAIN32", "TWAIN_32",
#if defined(_WIN64)
                                           "TWAIN_64",
#endif
    };
    g_presence.present = FALSE;
    for (const char* name : kFolders)
      if (IsFolder(windows + name)) {
        g_presence.present = TRUE;
        break;
      }
    g_presence.checked = TRUE;
  }
  return g_presence.present;
}

void CTwainScanner::GetLibraryFolders(CStringArray& folders) {
  folders.RemoveAll();
  folders.Add(GetWindowsFolder());
  folders.Add(GetSystemFolder());
  folders.Add(GetProgramFolder());
}

CString CTwainScanner::LibraryPath() {
  CStringArray folders;
  GetLibraryFolders(folders);
  return FindFileIn(folders, kLibraryName);
}

HWND CTwainScanner::MainWindow() {
  CWnd* main = GetMainWindow();
  return main != NULL ? main->GetSafeHwnd() : NULL;
}

void CTwainScanner::FillAppIdentity() {
  memset(&m_app, 0, sizeof m_app);
  m_app.Id = 0;
  m_app.Version.MajorNum = 1;
  m_app.Version.MinorNum = 0;
  m_app.Version.Language = TWLG_USA;
  m_app.Version.Country = TWCY_USA;
  lstrcpynA(m_app.Version.Info, "Version 1.00", sizeof m_app.Version.Info);
  m_app.ProtocolMajor = 1;
  m_app.ProtocolMinor = 5;
  m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  lstrcpynA(m_app.Manufacturer, "Halvern Systems, Inc.", sizeof m_app.Manufacturer);
  lstrcpynA(m_app.ProductFamily, "Vellora", sizeof m_app.ProductFamily);
  lstrcpynA(m_app.ProductName, "Fax Document", sizeof m_app.ProductName);
}

// A NULL pDest addresses the source manager itself, otherwise the request goes to that source.
// Without a loaded library the result is TWRC_FAILURE, so callers that test for TWRC_SUCCESS need
// no check of their own.
TW_UINT16 CTwainScanner::Call(TW_IDENTITY* pDest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (m_pEntry == NULL) return TWRC_FAILURE;
  return m_pEntry(&m_app, pDest, dg, dat, msg, data);
}

int CTwainScanner::Load() {
  if (m_hLibrary != NULL) Unload();
  const CString path = LibraryPath();
  if (path.IsEmpty()) return 0;
  m_hLibrary = ::LoadLibraryA(path);
  if (m_hLibrary == NULL) return 0;
  m_pEntry = (DSMENTRYPROC)(void*)::GetProcAddress(m_hLibrary, "DSM_Entry");
  if (m_pEntry != NULL) {
    FillAppIdentity();
    // Kept in a member because the manager takes the handle by address, and Unload must pass the
    // same one when closing.
    m_hParent = MainWindow();
    m_bManagerOpen = Call(NULL, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_hParent) == TWRC_SUCCESS;
    // A fresh load drops any earlier selection, so SelectByName or UserSelect has to come after
    // Load. The zeroed identity stands for the default source.
    memset(&m_source, 0, sizeof m_source);
    if (m_bManagerOpen) return 1;
  }
  ::FreeLibrary(m_hLibrary);
  m_hLibrary = NULL;
  m_pEntry = NULL;
  return 0;
}

BOOL CTwainScanner::Unload() {
  if (m_hLibrary == NULL) return FALSE;
  // The order matters: the source closes before its manager, and the manager before the library
  // whose code both calls run through.
  CloseSourceEntry();
  if (m_bManagerOpen) Call(NULL, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_hParent);
  m_bManagerOpen = FALSE;
  const BOOL freed = ::FreeLibrary(m_hLibrary);
  m_hLibrary = NULL;
  m_pEntry = NULL;
  return freed;
}

int CTwainScanner::UserSelect() {
  return Call(NULL, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &m_source) == TWRC_SUCCESS;
}

CString CTwainScanner::SourceName() {
  // One byte longer than the field and zero-filled, so the name is terminated even if the field is
  // full.
  char name[sizeof m_source.ProductName + 1] = {};
  memcpy(name, m_source.ProductName, sizeof m_source.ProductName);
  return name;
}

int CTwainScanner::SelectByName(LPCTSTR lpszName) {
  if (lpszName == NULL || *lpszName == '\0') {
    memset(&m_source, 0, sizeof m_source);
    return 1;
  }
  TW_IDENTITY id;
  memset(&id, 0, sizeof id);
  for (TW_UINT16 rc = Call(NULL, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
       rc = Call(NULL, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id)) {
    // Terminated before strcmp, which would otherwise run past a completely filled field. The
    // comparison is case-sensitive.
    id.ProductName[sizeof id.ProductName - 1] = '\0';
    if (strcmp(id.ProductName, lpszName) == 0) {
      m_source = id;
      return 1;
    }
  }
  return 0;
}

void CTwainScanner::GetResolution(int& x, int& y) {
  x = m_nXRes;
  y = m_nYRes;
}

// Only stores the wish; it reaches the source at the next OpenSource, through SetCapabilities.
// Transfer later overwrites both values with the resolution of the image it received.
void CTwainScanner::SetResolution(int x, int y) {
  m_nXRes = x;
  m_nYRes = y;
}

int CTwainScanner::SetOneValue(TW_UINT16 cap, TW_UINT32 value, TW_UINT16 type) {
  TW_CAPABILITY c;
  c.Cap = cap;
  c.ConType = TWON_ONEVALUE;
  // For MSG_SET the container belongs to the caller, so it is freed here whether or not the source
  // accepts the value.
  c.hContainer = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE));
  if (c.hContainer == NULL) return 0;
  TW_ONEVALUE* one = (TW_ONEVALUE*)::GlobalLock(c.hContainer);
  one->ItemType = type;
  one->Item = value;
  ::GlobalUnlock(c.hContainer);
  const TW_UINT16 rc = Call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
  ::GlobalFree(c.hContainer);
  return rc == TWRC_SUCCESS;
}

int CTwainScanner::IsSupported(TW_UINT16 cap) {
  TW_CAPABILITY c;
  c.Cap = cap;
  c.ConType = TWON_DONTCARE16;
  c.hContainer = NULL;
  const TW_UINT16 rc = Call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &c);
  // On a successful get the source allocates the container and the caller must free it.
  if (rc == TWRC_SUCCESS && c.hContainer != NULL) ::GlobalFree(c.hContainer);
  return rc == TWRC_SUCCESS;
}

TW_UINT32 CTwainScanner::GetCurrentValue(TW_UINT16 cap, TW_UINT16* pType) {
  TW_CAPABILITY c;
  c.Cap = cap;
  c.ConType = TWON_DONTCARE16;
  c.hContainer = NULL;
  TW_UINT32 value = 0;
  if (Call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c) == TWRC_SUCCESS && c.hContainer != NULL) {
    // The container is the source's: only a one-value container of its full size is read.
    if (c.ConType == TWON_ONEVALUE && ::GlobalSize(c.hContainer) >= sizeof(TW_ONEVALUE)) {
      const TW_ONEVALUE* one = (const TW_ONEVALUE*)::GlobalLock(c.hContainer);
      if (one != NULL) {
        value = one->Item;
        if (pType != NULL) *pType = one->ItemType;
        ::GlobalUnlock(c.hContainer);
      }
    }
    ::GlobalFree(c.hContainer);
  }
  return value;
}

int CTwainScanner::SetCapabilities() {
  if (!SetOneValue(ICAP_PIXELTYPE, TWPT_BW, TWTY_UINT16)) return 0;
  const TW_FIX32 y = {(TW_INT16)m_nYRes, 0}, x = {(TW_INT16)m_nXRes, 0};
  TW_UINT32 item;
  // A TW_FIX32 travels as its raw 32 bits, not as a converted number: 200 is Whole 200 and Frac 0,
  // giving the item 0x000000C8. A refused resolution is tolerated because Transfer checks what the
  // image really has.
  memcpy(&item, &y, sizeof item);
  SetOneValue(ICAP_YRESOLUTION, item, TWTY_FIX32);
  memcpy(&item, &x, sizeof item);
  SetOneValue(ICAP_XRESOLUTION, item, TWTY_FIX32);
  if (IsSupported(CAP_FEEDERENABLED) && SetOneValue(CAP_FEEDERENABLED, TRUE, TWTY_BOOL)) {
    // TW_BOOL is 16 bits wide, so the upper half of the item is ignored. With paper loaded and
    // automatic feeding accepted, the transfer count becomes -1, meaning as many pages as there
    // are, sent as 0x0000FFFF. Otherwise the feeder is switched off again and a single image is
    // requested.
    if ((GetCurrentValue(CAP_FEEDERLOADED) & 0xFFFF) != 0 && SetOneValue(CAP_AUTOFEED, TRUE, TWTY_BOOL))
      return SetOneValue(CAP_XFERCOUNT, (TW_UINT16)(TW_INT16)-1, TWTY_INT16);
    SetOneValue(CAP_FEEDERENABLED, FALSE, TWTY_BOOL);
  }
  return SetOneValue(CAP_XFERCOUNT, 1, TWTY_INT16);
}

int CTwainScanner::EnableSource() {
  const HWND main = MainWindow();
  m_ui.ShowUI = TRUE;
  m_ui.ModalUI = FALSE;
  m_ui.hParent = main;
  const TW_UINT16 rc = Call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui);
  if (rc == TWRC_SUCCESS && !m_ui.ModalUI) {
    // The source's own window: the top-level pop-up above the active window.
    HWND w = ::GetActiveWindow();
    if (w != NULL && w != main) {
      for (HWND c = w; c != NULL;) {
        HWND parent = ::GetParent(c);
        // A window chain that leads to the main window is not recorded: Windows already keeps
        // owned windows above their owner.
        if (parent == main && main != NULL) break;
        if (parent == NULL) {
          if (::GetWindowLong(c, GWL_STYLE) & WS_POPUP) m_hSourceWnd = c;
          break;
        }
        c = parent;
      }
    }
    // Makes the source's window behave as modal while WaitForImage pumps messages; DisableSource
    // undoes it.
    if (main != NULL) ::EnableWindow(main, FALSE);
  }
  m_bSourceEnabled = rc == TWRC_SUCCESS;
  return m_bSourceEnabled;
}

int CTwainScanner::DisableSource() {
  if (!m_bSourceEnabled) return 1;
  if (!m_ui.ModalUI) {
    const HWND main = MainWindow();
    // Enabled before the source's window goes away, since Windows does not hand activation to a
    // disabled window.
    if (main != NULL) ::EnableWindow(main, TRUE);
    m_hSourceWnd = NULL;
  }
  // Images still pending must be discarded first, as a source cannot be disabled in the middle of
  // a transfer.
  if (m_pending.Count != 0) Call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pending);
  const TW_UINT16 rc = Call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui);
  m_bSourceEnabled = rc != TWRC_SUCCESS;
  return rc == TWRC_SUCCESS;
}

int CTwainScanner::OpenSource() {
  if (m_pEntry == NULL || !m_bManagerOpen) return 0;
  m_bSourceOpen = Call(NULL, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source) == TWRC_SUCCESS;
  if (!m_bSourceOpen) return 0;
  if (SetCapabilities() && EnableSource()) {
    // Both counters start at zero so that the first Transfer of this opening waits for the user.
    m_pending.Count = 0;
    m_nImages = 0;
    m_bSourceEnabled = TRUE;
    return 1;
  }
  Call(NULL, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
  m_bSourceOpen = FALSE;
  return 0;
}

int CTwainScanner::CloseSource() {
  if (m_bSourceEnabled) DisableSource();
  if (m_bSourceOpen) Call(NULL, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
  m_bSourceOpen = FALSE;
  m_pending.Count = 0;
  // Cleared even if the source refused to be disabled, so the state is closed in any case.
  // m_source is kept, and OpenSource can be called again with the same selection.
  m_bSourceEnabled = FALSE;
  return 1;
}

int CTwainScanner::WaitForImage() {
  const HWND main = MainWindow();
  CWinThread* thread = AfxGetThread();
  MSG msg;
  for (;;) {
    // Fetches messages for all windows of this thread, as the source's window depends on this loop
    // too.
    const BOOL got = ::GetMessage(&msg, NULL, 0, 0);
    if (got == 0) {
      // The program is asked to end: the loop that owns the quit message gets it back.
      ::PostQuitMessage((int)msg.wParam);
      return 0;
    }
    if (got < 0) return 0;
    TW_EVENT event;
    event.pEvent = &msg;
    // Preset so that a message the source does not handle cannot look like a notification.
    event.TWMessage = MSG_NULL;
    const TW_UINT16 rc = Call(&m_source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (event.TWMessage == MSG_XFERREADY) return 1;
    if (event.TWMessage == MSG_CLOSEDSREQ) return 0;
    // TWRC_DSEVENT means the source has consumed the message, and dispatching it again would
    // handle it twice.
    if (rc == TWRC_NOTDSEVENT || rc == TWRC_SUCCESS) {
      if (thread == NULL || !thread->PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      // A message for the disabled main window brings the source's front-most pop-up forward, so
      // it cannot stay hidden behind.
      if (m_hSourceWnd != NULL && main != NULL && msg.hwnd == main)
        ::BringWindowToTop(::GetLastActivePopup(m_hSourceWnd));
    }
  }
}

int CTwainScanner::Transfer() {
  // A non-zero count means the feeder has another page ready, so no waiting is needed. At zero, an
  // opening that has already delivered an image is finished.
  if (m_pending.Count == 0) {
    if (m_nImages > 0) return 0;
    if (!WaitForImage()) return 0;
  }
  TW_IMAGEINFO info;
  memset(&info, 0, sizeof info);
  const TW_UINT16 infoRc = Call(&m_source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
  const int x = info.XResolution.Whole, y = info.YResolution.Whole;
  // Accepts both fax resolutions with some tolerance: 200 x 200 and 200 x 100 pass, 300 x 300 does
  // not.
  const BOOL fax = x >= 198 && x <= 204 && ((y >= 196 && y <= 202) || (y >= 98 && y <= 100));
  if (infoRc != TWRC_SUCCESS || !fax) {
    Call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pending);
    if (infoRc == TWRC_SUCCESS) AfxMessageBox(IDS_SCAN_BAD_RESOLUTION, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  m_nXRes = x;
  m_nYRes = y;

  TW_HANDLE dib = NULL;
  const TW_UINT16 rc = Call(&m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
  int result = 0;
  if (rc == TWRC_XFERDONE && dib != NULL) {
    const SIZE_T size = ::GlobalSize(dib);
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)::GlobalLock(dib);
    BOOL taken = FALSE;
    // The memory size is tested before biSize is read, and biSize must itself fit, because the
    // palette is located from it.
    if (h != NULL && size >= sizeof(BITMAPINFOHEADER) && h->biSize >= sizeof(BITMAPINFOHEADER) && h->biSize <= size) {
      const DWORD colours = ColoursOf(h);
      // Widened before negation, since the lowest 32-bit height has no positive 32-bit
      // counterpart.
      const LONGLONG height = h->biHeight < 0 ? -(LONGLONG)h->biHeight : h->biHeight;
      // Rows are padded to 32 bits: 1728 pixels at 1 bit take 216 bytes, 1730 take 220. With a
      // 40-byte header and two colours the rows start at byte 48.
      const LONGLONG stride = ((LONGLONG)h->biWidth * h->biBitCount + 31) / 32 * 4;
      const LONGLONG bits = (LONGLONG)h->biSize + (LONGLONG)colours * 4;
      // The image is the source's: its rows must lie inside the memory it handed over.
      if (colours == 2 && h->biWidth > 0 && height > 0 && h->biPlanes == 1 && h->biCompression == BI_RGB &&
          bits + stride * height <= (LONGLONG)size) {
        const RGBQUAD* palette = (const RGBQUAD*)((const BYTE*)h + h->biSize);
        // Rounded to the nominal fax values: a 200 x 200 scan is recorded as 204 x 196, and 200 x
        // 100 as 204 x 98.
        m_imageFormat.SetResolution(204, y < 101 ? 98 : 196);
        m_imageFormat.SetSize(h->biWidth, (int)height);
        m_imageFormat.SetPaletteSize(2);
        m_imageFormat.SetBitsPerPixel(h->biBitCount);
        m_imageFormat.SetTopDown(h->biHeight < 0);
        for (int i = 0; i < 2; ++i)
          m_imageFormat.SetPaletteEntry(i, RGB(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue));
        ++m_nImages;
        ::GlobalUnlock(dib);
        // The file frees the previous image's memory and holds this one's from here on.
        m_imageFile.SetHandle(dib, FALSE);
        // Leaves the file at the first row, past header and palette, ready for whoever reads
        // ImageFile.
        m_imageFile.Seek((LONG)bits, CFile::begin);
        taken = TRUE;
        result = 1;
      }
    }
    // After a native transfer the handle is the application's, so a bitmap not passed to
    // m_imageFile must be freed here.
    if (!taken) {
      if (h != NULL) ::GlobalUnlock(dib);
      ::GlobalFree(dib);
    }
  }
  // A failed or cancelled transfer discards what the source still holds.
  Call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, rc == TWRC_CANCEL || rc == TWRC_FAILURE ? MSG_RESET : MSG_ENDXFER,
       &m_pending);
  return result;
}
