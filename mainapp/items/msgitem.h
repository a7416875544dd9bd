// Received items as list rows: CMessageItem holds one entry of the received-items store as
// it was read under an access handle; CInboxItem is the inbox's row with the bitmap of its
// kind, its columns, sorting and copying.
#pragma once

#include <afxwin.h>

#include "bitmaplist.h"
#include "cextlocale.h"
#include "msgentry.h"

// The user's regional settings as every window of the process shows them: read on first use,
// and read again (ReadAgain) when the settings change, so that all texts switch together.
class CItemLocale {
 public:
  static CLocale& Get();
  static void ReadAgain();
};

class CMessageItem : public CBitmapListItem {
 public:
  CMessageItem(DWORD accessHandle, const FAPI_MESSAGE_ENTRY& record, CFont* normalFont, CFont* boldFont);

  // Stores the record; nonzero when any of its 136 bytes differed.
  BOOL Update(const FAPI_MESSAGE_ENTRY& record);
  const FAPI_MESSAGE_ENTRY& GetRecord() const { return m_Record; }
  DWORD GetAccessHandle() const { return m_dwAccessHandle; }

  CString GetName() const;
  CString GetNumber() const;
  CString GetUserId() const;
  CString GetTypeText() const;
  CString GetDateText() const;
  CString GetTimeText() const;
  // unit: 0 bytes, 1 K, 2 Meg for a data file, else 0. A data package that cannot be read
  // gives an empty text.
  CString GetLengthText(int* unit = nullptr) const;
  int GetVoiceSeconds() const;
  virtual CString GetFilePath() const;

  // Store changes under the item's handle (nothing for handle -1).
  void SetFlags(BYTE mask, BOOL set);
  // A fax's page count as its document holds it: the viewer may have added or removed
  // pages. The document is read only when its file changed since the last look; a count
  // that differs from the record's is taken and written to the store. TRUE when the
  // item's page count changed.
  BOOL RefreshPageCount();
  void DeleteFromStore();
  // 1 when a copy of the item was added to the mailbox, 0 when it failed (no file is left).
  int CopyToMailbox(DWORD mailbox);

 protected:
  DWORD m_dwAccessHandle;
  FAPI_MESSAGE_ENTRY m_Record;
  // A fax document's page count as last read, and the file's last write then: while the
  // file is unchanged, the document's count stands for the record's.
  FILETIME m_ftDocument = {};
  int m_nDocumentPages = -1;
  CFont* m_pNormalFont;
  CFont* m_pBoldFont;
};

// Inbox columns.
enum InboxColumn { colName = 0, colNumber, colUserId, colType, colDate, colLength, colCount };

class CInboxItem : public CMessageItem {
 public:
  CInboxItem(DWORD accessHandle, const FAPI_MESSAGE_ENTRY& record, CFont* normalFont, CFont* boldFont);
  static WORD BitmapOfKind(BYTE kind);

  CString GetColumnText(int column) const;
  void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int format) override;
  int OnSortItem(CDataListItem* other, int sortKey, int format) override;
  CString GetSortText(int sortKey, int format) override;
  CString GetFilePath() const override;
};
