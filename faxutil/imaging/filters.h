// The file filters behind CFilFlt: one class per file type, each opening a file for reading
// or writing, describing its pages and moving page images between the file and a bottom-up
// DIB in memory. The filters compile in every tree: they use the framework's CFile and the
// portable DIB format, and report failures by throwing (CErrorException with the number of
// the shared error list, the framework's file and memory exceptions, a plain CException
// for a cancel).
#pragma once

#include <afx.h>
#include <stdint.h>

#include "dibformat.h"
#include "faxfile.h"

// Asked between lines, rows and blocks whether the user cancelled the job.
class CFilterCancel
{
public:
    virtual ~CFilterCancel() {}
    virtual int Poll() = 0;
};

class CFilFltBase
{
public:
    CFilFltBase();
    virtual ~CFilFltBase();

    virtual const char* GetType() const = 0;
    virtual void OpenRead(const char* path) = 0;
    virtual void OpenWrite(const char* path) = 0;
    virtual void CloseFile();
    virtual unsigned GetPage() const { return 1; }
    virtual unsigned GetPageCount() const { return 1; }
    virtual void SetPage(unsigned page);
    virtual void ReadDib(DibImage& image) = 0;
    virtual void WriteDib(const DibImage& image) = 0;
    virtual void CopyPage(CFilFltBase& source);

    void SetCancel(CFilterCancel* cancel) { m_cancel = cancel; }
    CFilterCancel* GetCancel() const { return m_cancel; }
    // The page's image description (valid after OpenRead and SetPage).
    const DIBHEADER& GetDescription() const { return m_description; }

    // The filter for a type ("BMP", "PCX", "FAX", any case), or for the path's extension
    // when the type is null; throws error 24 for any other.
    static CFilFltBase* CreateFilter(const char* path, const char* type);

protected:
    // Throws a cancel when the user cancelled.
    void CheckCancel();
    // Writing: the file is built under a temporary name beside the target and takes the
    // target's place only when every byte was written, so a failed write leaves the old
    // file as it was.
    void OpenForReading(const char* path);
    void BeginWrite(const char* path);
    void CommitWrite();
    void DiscardWrite();

    CFilterCancel* m_cancel;
    CFile m_file;
    DIBHEADER m_description;
    std::vector<uint8_t> m_colors;
    uint32_t m_dataOffset;
    CString m_target;     // the file being written
    CString m_temporary;  // its temporary name while a page is written
};

class CFilFltBmp : public CFilFltBase
{
public:
    const char* GetType() const override { return "BMP"; }
    void OpenRead(const char* path) override;
    void OpenWrite(const char* path) override;
    void ReadDib(DibImage& image) override;
    void WriteDib(const DibImage& image) override;

private:
    DibImage m_image;     // the picture as read
    unsigned m_pending;   // error of the pixel data, reported when it is read
};

// PCX: 128-byte header, then the run-length coded lines top-down.
#pragma pack(push, 1)
struct PCXHEADER
{
    uint8_t manufacturer;
    uint8_t version;
    uint8_t encoding;
    uint8_t bitsPerPixel;
    uint16_t xMin, yMin, xMax, yMax;
    uint16_t hDpi, vDpi;
    uint8_t palette[48];
    uint8_t reserved;
    uint8_t planes;
    uint16_t bytesPerLine;
    uint8_t filler[60];
};
#pragma pack(pop)
static_assert(sizeof(PCXHEADER) == 128, "PCX header is 128 bytes");
static_assert(offsetof(PCXHEADER, planes) == 65 && offsetof(PCXHEADER, bytesPerLine) == 66,
              "PCX header layout");

class CFilFltPcx : public CFilFltBase
{
public:
    CFilFltPcx();
    const char* GetType() const override { return "PCX"; }
    void OpenRead(const char* path) override;
    void OpenWrite(const char* path) override;
    void ReadDib(DibImage& image) override;
    void WriteDib(const DibImage& image) override;

    // The header written for a one-bit image of this size.
    static PCXHEADER MakeHeader(int width, int height);
    // Codes one row of bytesPerLine bytes (inverted when `invert`) into `out`.
    static void EncodeRow(const uint8_t* row, unsigned bytesPerLine, bool invert,
                          std::vector<uint8_t>& out);

private:
    int NextByte();
    void Put(uint8_t byte);
    void FlushOutput();

    uint8_t m_encoding;
    uint8_t m_planes;
    uint32_t m_lineBytes;  // bytes of one image line (bytes per plane line x planes)
    uint8_t m_buffer[512];
    unsigned m_bufferPos;
    unsigned m_bufferFill;
};

class CFilFltFax : public CFilFltBase
{
public:
    CFilFltFax();
    ~CFilFltFax() override;
    const char* GetType() const override { return "FAX"; }
    void OpenRead(const char* path) override;
    void OpenWrite(const char* path) override;
    void CloseFile() override;
    unsigned GetPage() const override { return m_page; }
    unsigned GetPageCount() const override { return m_doc.GetPageCount(); }
    void SetPage(unsigned page) override;
    void ReadDib(DibImage& image) override;
    void WriteDib(const DibImage& image) override;
    void CopyPage(CFilFltBase& source) override;

private:
    // The document, drawing each decoded line into the page image.
    class CDrawingFaxFile : public CFaxFile
    {
    public:
        CFilFltFax* m_owner = nullptr;

    protected:
        int OnReadLine(int* positions, int count) override;
    };
    int DrawLine(const int* positions, int count);
    // Decodes the open page without drawing: its lines up to the last one that holds codes.
    unsigned CountLines();

    CDrawingFaxFile m_doc;
    unsigned m_page;
    // Drawing state while a page is read.
    uint32_t m_stride;
    uint8_t* m_row;      // the current row
    uint8_t* m_pixels;   // start of the pixel buffer (the bottom row)
    int32_t m_clipWidth, m_clipHeight;
    int m_repeat;        // rows each coded line fills (2 on standard pages)
    // Counting the lines of a page instead of drawing them.
    bool m_counting;
    unsigned m_countedLines, m_dataLines;
};

// Writes a one-bit picture as the next page of an open fax document, one coded line per
// row from the top, black where the colour table's darker colour is. Rows wider than the
// document are cut, narrower rows are filled with white.
void FaxWriteImagePage(CFaxFile& doc, unsigned short page, const DibImage& image);
