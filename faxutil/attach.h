// Attachments of a fax job. Every file that goes out with a fax is a CAttachmentItem; before
// the job is handed to the engine each item is turned into something the engine can send:
// a fax document coded as the engine needs (used as it is, cut to a page range or re-coded),
// a BFT package for a file sent as data, or the pages of a document printed to the fax
// printer by the program associated with it (the print-to-file handshake).
//
// Item record inside a job file (one container 0xF0000000 per item), little-endian:
//   0x10000000 the path, without terminator (only when not empty);
//   0x20000001 eight uint16: kind, page count, first page, last page, page size,
//              resolution, orientation, coding formats.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>
#include <stdint.h>

#include "bitmaplist.h"
#include "cextstr.h"
#include "taggedfile.h"
#include "utilver.h"

class CJobStatusDialog;

// The texts a conversion shows: its progress lines ("%s" the file name, "%d" the page) and
// the formats of its error messages ("%s" the path concerned, "%%s" left for the error's
// text), with the caption of those messages. A module that converts documents in its own
// windows passes its own; without them the library's are used.
struct UTIL_API CAttachmentTexts
{
    CString converting;       // a file or one page
    CString convertingPage;   // page by page
    CString copying;          // a page range copied out
    CString cannotAccess;
    CString cannotConvert;
    CString cannotCopy;
    CString cannotCreate;
    CString errorCaption;
    // What ends a print by the document's program without pages: the user's cancel, the
    // program ended without printing, a print without pages (shown after cannotConvert).
    // Empty: the library's.
    CString cancelled;
    CString notPrinted;
    CString noPages;

    // The library's own texts.
    static CAttachmentTexts Library();
};

class UTIL_API CAttachmentItem : public CBitmapListItem
{
public:
    enum { kindFax = 0, kindData = 1 };
    // The most pages a fax document holds (page files .001 to .999).
    enum { maxPages = 999 };
    enum : uint32_t { tagItem = 0xF0000000, tagPath = 0x10000000, tagValues = 0x20000001 };

    // With printedDocument the path is the title of the document being printed to the fax
    // printer, stored as "<" + title + ">".
    CAttachmentItem(const char* path = nullptr, int printedDocument = 0, WORD bitmapID = 0);
    // A copy for a working list: use count 1, no description text or polling value.
    CAttachmentItem(const CAttachmentItem& other);
    ~CAttachmentItem() override;

    CString GetItemText(int format) override;

    // Sets the path and refreshes kind, pages, formats and resolution from the file.
    void SetPath(const char* path);
    const CString& GetPath() const { return m_strPath; }
    int IsPrintedDocument() const { return !m_strPath.IsEmpty() && m_strPath[0] == '<'; }
    CString GetTitle() const;
    // The caller's send-as-data choice: a BFT path is data and a FAX path a fax, whatever
    // the choice.
    void SetKind(int kind);
    int GetKind() const { return m_nKind; }
    int GetPageCount() const { return m_nPageCount; }
    int GetFormats() const { return m_nFormats; }
    int GetResolution() const { return m_nResolution; }
    int TestOption(uint32_t bits) const { return (m_dwOptions & bits) != 0; }
    void SetOption(uint32_t bits, int on) { m_dwOptions = on ? (m_dwOptions | bits) : (m_dwOptions & ~bits); }

    // Raise / lower the use count of the fax document or BFT package the path names; a
    // lowered count that reaches 0 empties the document (or deletes the package). 1 when
    // the file was opened.
    int AddUse(int n);
    int ReleaseUse(int n);

    // Turns the item into sendable pages. On success the path names what is sent; on failure
    // the user was told and a cancel (error 0) is thrown; a cancelled wait for a printing
    // program also throws the cancel. texts null: the library's texts.
    void Convert(CJobStatusDialog* status, const CAttachmentTexts* texts = nullptr);

    // Writes the item record into the open field / reads it from the entered one.
    int Write(CTaggedFile& file) const;
    int Read(CTaggedFile& file);

    int m_nUseCount;
    int m_nKind;
    int m_nPageCount;
    int m_nFirstPage;
    int m_nLastPage;
    int m_nFormats;
    int m_nPageSize;
    int m_nResolution;
    int m_nOrientation;
    CString m_strPath;
    CString m_strHeaderPath;
    CString m_strDescription;
    uint32_t m_dwOptions;
    uint32_t m_dwPollValue;
    // Set by Convert when it made the document the path now names (removed on failure).
    int m_bConverted;

    // Puts the item back as it was before Convert made the document its path names, and
    // removes that document when no task uses it (a submission that failed). Nothing when
    // the item was not converted.
    void UndoConversion();

    // Whether stored values are ones an item can have: kind fax or data file, at most
    // maxPages pages, and a range whose first page is not after its last.
    static int ValuesAreSound(int kind, int pages, int first, int last);

private:
    void Refresh();
    CAttachmentItem& operator=(const CAttachmentItem&) = delete;

    // What the item was before its conversion.
    struct Source
    {
        CString path;
        int pageCount = 0, firstPage = 0, lastPage = 0, formats = 0, resolution = 0;
    };
    Source m_source;
};

class UTIL_API CAttachmentList : public CPtrList
{
public:
    enum : uint32_t { tagItem = CAttachmentItem::tagItem };

    CAttachmentList() : CPtrList(10), m_bModified(0) {}
    ~CAttachmentList() override;

    // Shares the item (its use count + 1 when it already belongs to a list). Null is ignored.
    void Append(CAttachmentItem* item, int shared = 0);
    void Remove(CAttachmentItem* item);
    void RemoveAll();
    // Empties this list, then holds a fresh copy of each of the other's items.
    void CopyFrom(const CAttachmentList& other);
    int Write(CTaggedFile& file) const;
    // Appends the items stored in the open field. 0 when the field is damaged.
    int Read(CTaggedFile& file);
    int GetPageTotal() const;
    CAttachmentItem* GetItem(POSITION& pos) const { return static_cast<CAttachmentItem*>(GetNext(pos)); }

    int IsModified() const { return m_bModified; }
    void SetModified(int modified) { m_bModified = modified ? 1 : 0; }
    int m_bModified;

private:
    CAttachmentList(const CAttachmentList&) = delete;
    CAttachmentList& operator=(const CAttachmentList&) = delete;
};

// The print-to-file handshake: the hidden window the fax printer's driver side looks for,
// the property that holds the atom of the target path.
#define PRINT_TO_FILE_TITLE "Print to File Transaction"
#define PRINT_TO_FILE_PROPERTY "PathName"

// The pending handshake window of a program of this suite on this desktop, or null.
UTIL_API HWND UtilFindPrintToFileWindow();
// Completes the handshake that gave a print job this target: removes its atom and its window
// (any process of the suite). Nothing when the window is no longer that handshake's. 1 when
// it was removed.
UTIL_API int UtilReleasePrintToFile(HWND window, const char* target);
// The path the pending handshake names; empty when there is none (or it cannot be read).
UTIL_API CString UtilPrintToFileTarget(HWND window);
// The target, taken by this process's print job: the waiting side then watches this process
// (a job that ends without completing the handshake ends the wait). Empty when none.
UTIL_API CString UtilTakePrintToFile(HWND window);
