// CStdSysFileListCtrl: files shown with the icons and type names the Windows shell gives them.
#include "stdlistctrl.h"

#include <shellapi.h>

#include "cextres.h"

namespace {

// Shown as the type of a file the shell knows nothing about (kept with the edits' texts,
// which share its block of the string table).
const UINT IDS_NO_FILE_TYPE = 1;

CString LibraryString(UINT id)
{
  char text[256] = "";
  ::LoadStringA(CextModule(), id, text, sizeof text);
  return CString(text);
}

}  // namespace

/////////////////////////////////////////////////////////////////////////////
// CStdSysFileListCtrlItem

CStdSysFileListCtrlItem::CStdSysFileListCtrlItem(const char* path)
    : m_strPath(path != NULL ? path : ""), m_dwSize(0)
{
  SHFILEINFOA info = {};
  if (!m_strPath.IsEmpty() && ::SHGetFileInfoA(m_strPath, 0, &info, sizeof info, SHGFI_TYPENAME) != 0
      && info.szTypeName[0] != '\0')
    m_strType = info.szTypeName;
  else
    m_strType = LibraryString(IDS_NO_FILE_TYPE);

  if (!m_strPath.IsEmpty()) {
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(m_strPath, &found);
    if (search != INVALID_HANDLE_VALUE) {
      m_dwSize = found.nFileSizeLow;
      ::FindClose(search);
    }
    SHFILEINFOA icon = {};
    if (::SHGetFileInfoA(m_strPath, 0, &icon, sizeof icon, SHGFI_SYSICONINDEX | SHGFI_SMALLICON) != 0)
      m_nImageIndex = icon.iIcon;
  }
}

CStdSysFileListCtrlItem::CStdSysFileListCtrlItem(const CStdSysFileListCtrlItem& other)
    : CStdListCtrlItem(other), m_strPath(other.m_strPath), m_dwSize(other.m_dwSize), m_strType(other.m_strType)
{
}

CStdSysFileListCtrlItem& CStdSysFileListCtrlItem::operator=(const CStdSysFileListCtrlItem& other)
{
  m_nImageIndex = other.m_nImageIndex;
  m_strPath = other.m_strPath;
  m_dwSize = other.m_dwSize;
  m_strType = other.m_strType;
  return *this;
}

const char* CStdSysFileListCtrlItem::GetColumnText(UINT column)
{
  static CString text;
  switch (column) {
    case 0:
      text = m_strPath;
      break;
    case 1:
      text.Format("%lu", (unsigned long)m_dwSize);
      break;
    case 2:
      text = m_strType;
      break;
    default:
      text.Empty();
      break;
  }
  return text;
}

/////////////////////////////////////////////////////////////////////////////
// CStdSysFileListCtrl

UINT CStdSysFileListCtrl::m_uilRefCount = 0;

BEGIN_MESSAGE_MAP(CStdSysFileListCtrl, CStdListCtrl)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CStdSysFileListCtrl::~CStdSysFileListCtrl()
{
  // While this class's part still exists, so that its own destruction runs.
  DestroyWindow();
}

BOOL CStdSysFileListCtrl::Initialize()
{
  return GetShellIcons();
}

BOOL CStdSysFileListCtrl::AddItem(const char* path)
{
  if (path == NULL || *path == '\0')
    return FALSE;
  CStdSysFileListCtrlItem* item = new CStdSysFileListCtrlItem(path);
  const int before = GetItemCount();
  const BOOL added = CStdListCtrl::AddItem(item);
  // A row that was not made holds nothing: the item is this list's own to free.
  if (GetItemCount() == before) {
    delete item;
    return FALSE;
  }
  return added;
}

BOOL CStdSysFileListCtrl::GetShellIcons()
{
  CWaitCursor wait;
  ++m_uilRefCount;
  if (m_SmallShellImageList.GetSafeHandle() != NULL && m_LargeShellImageList.GetSafeHandle() != NULL) {
    CListCtrl::SetImageList(&m_SmallShellImageList, LVSIL_SMALL);
    CListCtrl::SetImageList(&m_LargeShellImageList, LVSIL_NORMAL);
    return TRUE;
  }
  return CopyShellIcons();
}

BOOL CStdSysFileListCtrl::GetShellIcons2()
{
  CWaitCursor wait;
  ++m_uilRefCount;
  return CopyShellIcons();
}

namespace {

// A copy of a system image list with every image at the same index. The copy is made
// complete before it replaces anything, so a failure leaves the control's lists as they were.
HIMAGELIST CopySystemList(HIMAGELIST system)
{
  const int count = ImageList_GetImageCount(system);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(system, &cx, &cy);
  IMAGEINFO first = {};
  const BOOL masked = count > 0 && ImageList_GetImageInfo(system, 0, &first) && first.hbmMask != NULL;
  HIMAGELIST copy = ImageList_Create(cx, cy, ILC_COLOR32 | (masked ? ILC_MASK : 0), count, 10);
  if (copy == NULL)
    return NULL;
  // Every slot exists first: an icon that cannot be read leaves its slot blank instead of
  // moving the ones after it.
  ImageList_SetImageCount(copy, (UINT)count);
  for (int i = 0; i < count; ++i) {
    HICON icon = ImageList_GetIcon(system, i, ILD_NORMAL);
    if (icon != NULL) {
      ImageList_ReplaceIcon(copy, i, icon);
      ::DestroyIcon(icon);
    }
  }
  return copy;
}

}  // namespace

BOOL CStdSysFileListCtrl::CopyShellIcons()
{
  char windows[MAX_PATH] = "";
  ::GetWindowsDirectoryA(windows, sizeof windows);
  SHFILEINFOA info = {};
  HIMAGELIST systemSmall =
      (HIMAGELIST)::SHGetFileInfoA(windows, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  HIMAGELIST systemLarge = (HIMAGELIST)::SHGetFileInfoA(windows, 0, &info, sizeof info, SHGFI_SYSICONINDEX);
  if (systemSmall == NULL || systemLarge == NULL)
    return FALSE;

  struct Target {
    HIMAGELIST system;
    CImageList& list;
    int type;
  } targets[] = {{systemSmall, m_SmallShellImageList, LVSIL_SMALL}, {systemLarge, m_LargeShellImageList, LVSIL_NORMAL}};
  BOOL ok = TRUE;
  for (Target& target : targets) {
    HIMAGELIST copy = CopySystemList(target.system);
    if (copy == NULL) {
      ok = FALSE;
      continue;
    }
    if (m_hWnd != NULL && ListView_GetImageList(m_hWnd, target.type) == target.list.GetSafeHandle())
      ListView_SetImageList(m_hWnd, NULL, target.type);
    target.list.DeleteImageList();
    target.list.Attach(copy);
    if (m_hWnd != NULL)
      CListCtrl::SetImageList(&target.list, target.type);
  }
  return ok;
}

void CStdSysFileListCtrl::OnDestroy()
{
  ListView_SetImageList(m_hWnd, NULL, LVSIL_SMALL);
  ListView_SetImageList(m_hWnd, NULL, LVSIL_NORMAL);
  // The copies stay with the control object, which destroys them; they are this control's
  // own, so letting go of them unreleased would only leak them.
  if (m_uilRefCount > 0)
    --m_uilRefCount;
  CStdListCtrl::OnDestroy();
}
