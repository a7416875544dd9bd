// CFaxFile: a fax document. The document file "name.FAX" holds the header (use count,
// format block, description, keywords); each page is a file of its own, "name.001",
// "name.002" ..., holding the page height and the page's T.4 coded lines. Both are tagged
// files.
//
// Calling order: Open; for each page OpenPage, then WritePageLine for every line (create)
// or ReadPageLine until it returns a negative value (read), then ClosePage; finally Close.
// Reading needs a subclass that overrides OnReadLine, which receives each decoded line.
//
// Lines are arrays of positions: element 0 is 0, elements 1 ... count are the pels at which
// the colour changes, white first; a complete line ends with the image width.
//
// Results are 1 for success and 0 for failure unless said otherwise; the number of the
// failure (from the shared error list) is then in GetLastError.
#pragma once

#include <afx.h>
#include <stdint.h>

#include <vector>

#include "t4codec.h"
#include "taggedfile.h"
#include "utilver.h"

class UTIL_API CFaxFile
{
public:
    // Tags of the document and page files.
    enum : uint32_t {
        tagDocument = 0xF0434F44,
        tagUseCount = 0x20000000,
        tagFormat = 0x00000001,
        tagOldFormat = 0x00000000,
        tagDescription = 0x1000000A,
        tagKeywords = 0x10000014,
        tagPage = 0xF0474150,
        tagPageHeight = 0x00000000,
        tagCodedData = 0xF000000A,
        tagCoded1D = 0x00000001,
        tagCoded2D = 0x00000002,
        tagCodedT6 = 0x00000006,
    };
    // Bits of the formats word.
    enum { format1D = 1, format2D = 2 };
    // Error numbers this class sets (the shared list).
    enum {
        errUnknown = 1, errMemory = 3, errNotSupported = 4, errAccessDenied = 14,
        errDiskFull = 21, errInvalidFormat = 23
    };

    CFaxFile();
    ~CFaxFile();

    int Open(const char* name, int create);
    // Rewrites the header when it changed; a new document that got no pages leaves no file.
    // 0 when the header could not be written (the old document file is then unchanged).
    int Close();
    void Copy(CFaxFile& other);

    void SetFormats(unsigned short formats);
    void SetUseCount(unsigned short count);
    void SetRotation(unsigned short rotation);
    void SetImageWidth(unsigned short width);
    void SetResolution(SIZE resolution);
    void SetKeywords(const char* keywords);
    void SetDescription(const char* description);

    int InsertPages(unsigned short first, unsigned short last);
    int DeletePages(unsigned short first, unsigned short last);
    int AttachPages(const CFaxFile& source, unsigned short first, unsigned short last);

    int OpenPage(unsigned short page, int create);
    // Finishes and closes the page. 0 when a page being written could not be stored (its
    // file is then removed).
    int ClosePage();
    void SetPageHeight(unsigned short height);
    int ReadPageLine();
    int WritePageLine(int* positions, int count);

    static int Remove(const char* name);
    static int SetUseCount(const char* name, unsigned short count);

    // The header and the state.
    int IsOpen() const { return m_open; }
    unsigned short GetPageCount() const { return m_pageCount; }
    unsigned short GetImageWidth() const { return m_width; }
    SIZE GetResolution() const;
    unsigned short GetRotation() const { return m_rotation; }
    unsigned short GetFormats() const { return m_formats; }
    unsigned short GetUseCount() const { return m_useCount; }
    unsigned short GetPageHeight() const { return m_pageHeight; }
    const char* GetDescription() const { return m_description; }
    const char* GetKeywords() const { return m_keywords; }
    const char* GetPathName() const { return m_name; }
    unsigned GetLastError() const { return m_lastError; }
    // Lines of the open page whose coding was damaged (they were delivered as far as they
    // could be decoded).
    int GetDamagedLines() const { return m_decoder.DamagedLines(); }

    // Name of a page file of a document: the document's name with the extension ".%03d".
    static CString PageFileName(const char* documentName, unsigned page);

protected:
    // Receives each decoded line; a negative result stops reading. The base returns -1.
    virtual int OnReadLine(int* positions, int count);

private:
    CFaxFile(const CFaxFile&) = delete;
    CFaxFile& operator=(const CFaxFile&) = delete;

    void ResetHeader();
    int ReadHeader();
    int WriteHeader();
    int Fail(unsigned error);
    int Flush1D();
    int FinishWrittenPage();
    int K() const { return m_vertical > 100 ? 4 : 2; }
    int CodingWidth() const { return m_width ? m_width : 1728; }

    CTaggedFile m_file;
    int m_open;
    int m_headerChanged;
    int m_pageOpen;        // 0 none, 1 read, 2 write
    int m_pageChanged;
    int m_created;         // this object created the document
    int m_writeFailed;     // a write of the page being written failed
    int m_twoD;            // the page being written gets two-dimensional coding too
    int m_olderForm;       // the header was read from the older 14-byte format block
    unsigned short m_pageNumber;
    unsigned short m_pageCountBefore;  // page count before the page being written
    unsigned m_lastError;

    CString m_name;
    CString m_description;
    CString m_keywords;
    unsigned short m_useCount;
    unsigned short m_pageCount, m_width, m_horizontal, m_vertical, m_rotation, m_formats;
    unsigned short m_pageHeight;

    // Fields of the document file this class does not know, kept as read (tag, size, data)
    // and written back when the header is rewritten: inside the document field and after it.
    std::vector<uint8_t> m_keptInner;
    std::vector<uint8_t> m_keptOuter;

    CT4Encoder m_enc1D;
    CT4Encoder m_enc2D;
    CT4Decoder m_decoder;
    std::vector<uint8_t> m_coded;  // the coded data of the page being read
};
