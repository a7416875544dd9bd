/*
 * Presents entries of the received-items store as list rows. Each row holds its own copy of the
 * record, derives its texts from that copy and sends changes to items::CReceivedStore under its
 * access handle. For a fax, the page count read from the document overrides the record's, both in
 * RefreshPageCount and when Update brings a new record. CInboxItem adds drawing and sorting on top
 * of the same text getters.
 */
#include "msgitem.h"

#include "cextlocale.h"
#include "itemres.h"
#include "recvstore.h"
#include "bftfile.h"
#include "vlfapi32.h"

namespace {

CString Res(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

const CLocale& Locale() { return CItemLocale::Get(); }

}  // namespace

CLocale& CItemLocale::Get() {
  static CLocale locale;
  // The initializer runs once, on the first call. ReadAgain later refills the same object, so
  // references already handed out show the new settings too.
  static bool ready = (locale.Initialize(), true);
  (void)ready;
  return locale;
}

void CItemLocale::ReadAgain() { Get().Initialize(); }

CMessageItem::CMessageItem(DWORD accessHandle, const FAPI_MESSAGE_ENTRY& record, CFont* normalFont,
                           CFont* boldFont)
    : m_dwAccessHandle(accessHandle), m_Record(record), m_pNormalFont(normalFont), m_pBoldFont(boldFont) {}

BOOL CMessageItem::Update(const FAPI_MESSAGE_ENTRY& record) {
  FAPI_MESSAGE_ENTRY r = record;
  // The document's count is put in before the comparison. Otherwise a store record that still has
  // the old count would be reported as a change and would undo RefreshPageCount. A value of -1
  // means that no document has been read yet.
  if (m_nDocumentPages >= 0) r.PageCount = (WORD)m_nDocumentPages;
  const BOOL changed = memcmp(&r, &m_Record, sizeof m_Record) != 0;
  m_Record = r;
  return changed;
}

CString CMessageItem::GetName() const { return items::NameText(m_Record).c_str(); }
CString CMessageItem::GetNumber() const { return items::NumberText(m_Record).c_str(); }
CString CMessageItem::GetUserId() const { return items::UserIdText(m_Record).c_str(); }

CString CMessageItem::GetTypeText() const {
  const BYTE kind = m_Record.Kind;
  if (items::IsFaxKind(kind)) return Res(IDS_ITEM_FAX);
  if (kind == FAPI_KIND_DATA) return Res(IDS_ITEM_DATA);
  if (kind == FAPI_KIND_VOICE) return Res(IDS_ITEM_VOICE);
  if (kind == FAPI_KIND_CALL) return Res(IDS_ITEM_CALL);
  return CString();
}

CString CMessageItem::GetDateText() const {
  // The year byte counts from 1980: 21 stands for 2001.
  return Locale().FormatDate(m_Record.Year + 1980, m_Record.Month, m_Record.Day);
}

CString CMessageItem::GetTimeText() const { return Locale().FormatTime(m_Record.Hour, m_Record.Minute, -1); }

CString CMessageItem::GetLengthText(int* unit) const {
  // Set first, so that the early returns and the other kinds also leave a defined unit.
  if (unit) *unit = 0;
  const BYTE kind = m_Record.Kind;
  if (kind == FAPI_KIND_DATA) {
    CBftFile package;
    // The package file is opened on each call, so drawing or sorting by length costs a file access
    // per data row.
    if (!package.__Open(GetFilePath(), 0)) return CString();
    const uint32_t size = package.GetFileLength();
    package.__Close();
    if (size == CBftFile::unknownLength) return CString();
    return items::SizeText(size, Res(IDS_ITEM_BYTES), Res(IDS_ITEM_K), Res(IDS_ITEM_MEG), unit).c_str();
  }
  if (kind == FAPI_KIND_VOICE)
    return items::VoiceLengthText(m_Record.VoiceLength, (const char*)Locale().GetTimeSeparator()).c_str();
  if (items::IsFaxKind(kind))
    return items::PageCountText(m_Record.PageCount, (const char*)Res(IDS_ITEM_PAGE),
                                (const char*)Res(IDS_ITEM_PAGES)).c_str();
  return CString();
}

int CMessageItem::GetVoiceSeconds() const { return m_Record.Kind == FAPI_KIND_VOICE ? m_Record.VoiceLength : 0; }

CString CMessageItem::GetFilePath() const { return items::CReceivedStore::FilePath(m_Record).c_str(); }

void CMessageItem::SetFlags(BYTE mask, BOOL set) {
  uint8_t flags = 0;
  // The store changes the flags of the entry as it stands there now, which may differ from this
  // copy. The copy takes over the resulting byte only when the entry was found and written.
  if (items::CReceivedStore::SetFlags(m_dwAccessHandle, m_Record, mask, set != 0, &flags) == 1)
    m_Record.Flags = flags;
}

BOOL CMessageItem::RefreshPageCount() {
  if (!items::IsFaxKind(m_Record.Kind)) return FALSE;
  const CString path = GetFilePath();
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return FALSE;
  // m_ftDocument starts at zero, so the first look at a fax reads its document.
  if (CompareFileTime(&data.ftLastWriteTime, &m_ftDocument) == 0) return FALSE;
  const int pages = items::CReceivedStore::DocumentPageCount((const char*)path);
  if (pages < 0) return FALSE;  // being written, or damaged: looked at again
  // The time is remembered only after a successful read, so a document that could not be read is
  // tried again at the next call.
  m_ftDocument = data.ftLastWriteTime;
  m_nDocumentPages = pages;
  if (pages == m_Record.PageCount) return FALSE;
  // The row keeps the document's count whatever the store answers to the write that follows.
  m_Record.PageCount = (WORD)pages;
  items::CReceivedStore::SetPageCount(m_dwAccessHandle, m_Record, (uint16_t)pages);
  return TRUE;
}

void CMessageItem::DeleteFromStore() {
  if (m_dwAccessHandle == 0xFFFFFFFFu) return;
  items::CReceivedStore::Delete(m_dwAccessHandle, m_Record);
}

int CMessageItem::CopyToMailbox(DWORD mailbox) {
  // GetFilePath is virtual, so a derived row can name another source file. The copy is created in
  // the folder of that path.
  return items::CReceivedStore::CopyToMailbox(m_Record, (const char*)GetFilePath(), mailbox);
}

// ---- CInboxItem ----

CInboxItem::CInboxItem(DWORD accessHandle, const FAPI_MESSAGE_ENTRY& record, CFont* normalFont, CFont* boldFont)
    : CMessageItem(accessHandle, record, normalFont, boldFont) {
  // Kinds without a bitmap give 0 and leave the row's bitmap unset.
  if (WORD bitmap = BitmapOfKind(record.Kind)) SetBitmapID(bitmap);
}

WORD CInboxItem::BitmapOfKind(BYTE kind) {
  if (items::IsFaxKind(kind)) return IDB_ITEM_FAX;
  if (kind == FAPI_KIND_DATA) return IDB_ITEM_DATA;
  if (kind == FAPI_KIND_VOICE) return IDB_ITEM_VOICE;
  if (kind == FAPI_KIND_CALL) return IDB_ITEM_CALL;
  return 0;
}

CString CInboxItem::GetColumnText(int column) const {
  switch (column) {
    case colName: return GetName();
    case colNumber: return GetNumber();
    case colUserId: return GetUserId();
    case colType: return GetTypeText();
    case colDate: return GetDateText() + "  " + GetTimeText();
    case colLength: return GetLengthText();
  }
  return CString();
}

CString CInboxItem::GetFilePath() const { return CMessageItem::GetFilePath(); }

void CInboxItem::OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int format) {
  // Entries neither seen nor printed are drawn bold. Without a font, old stays null and nothing is
  // restored at the end.
  CFont* font = items::IsNew(m_Record) ? m_pBoldFont : m_pNormalFont;
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  CRect cell = rect;
  int x = cell.left + offset.x;
  if (field == colName) {
    CBitmapListItem::OnDrawItem(dc, offset, rect, field, format);
    // The base class draws first, then the name is placed one pixel beyond the bitmap width. The
    // start of the text moves in every name cell, the left edge of the cell only when the row has
    // a bitmap.
    x += m_nBitmapWidth + 1;
    if (m_wBitmapID) cell.left += m_nBitmapWidth + 1;
  }
  const CString text = GetColumnText(field);
  DrawText(dc, x, cell.top + offset.y, &cell, text, text.GetLength());
  if (old) dc->SelectObject(old);
}

CString CInboxItem::GetSortText(int sortKey, int) {
  // A sort key holds the column in its low 15 bits and the descending flag in bit 15: 0x8004 is
  // colDate, newest first.
  const int column = sortKey & 0x7FFF;
  if (column == colDate) return GetDateText() + GetTimeText();
  return GetColumnText(column);
}

int CInboxItem::OnSortItem(CDataListItem* otherItem, int sortKey, int) {
  // The cast is unchecked: a list sorted this way must hold CInboxItem rows only.
  CInboxItem* other = static_cast<CInboxItem*>(otherItem);
  const bool descending = (sortKey & 0x8000) != 0;
  const int column = sortKey & 0x7FFF;
  int r = 0;
  switch (column) {
    case colDate:
      // Compared by stamp bytes, since a date text in the user's regional format need not sort by
      // time.
      r = items::CompareStamp(m_Record, other->m_Record);
      break;
    case colLength: {
      // Rows are grouped by type first; lengths are compared only within one type.
      const int types = strcmp(GetTypeText(), other->GetTypeText());
      // Types run opposite to the requested direction.
      if (types) return descending ? types : -types;
      int unit = 0, otherUnit = 0;
      const CString mine = GetLengthText(&unit), theirs = other->GetLengthText(&otherUnit);
      if (m_Record.Kind == FAPI_KIND_DATA && unit != otherUnit) return unit < otherUnit ? -1 : 1;
      r = strcmp(mine, theirs);
      break;
    }
    default:
      r = strcmp(GetColumnText(column), other->GetColumnText(column));
  }
  return descending ? -r : r;
}
