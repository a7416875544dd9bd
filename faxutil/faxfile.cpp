// CFaxFile: fax documents over tagged files, pages coded with T.4.
#include "faxfile.h"

#include <string.h>

#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const uint32_t kMaxKeptBytes = 16u << 20;  // unknown header fields kept in memory at most

void PutU16(uint8_t* p, unsigned short v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

unsigned short GetU16(const uint8_t* p) { return (unsigned short)(p[0] | p[1] << 8); }

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

// The part of a path after its last directory separator.
const char* FileNamePart(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            name = p + 1;
    return name;
}

// Position of the extension's dot in the file-name part, or -1.
int ExtensionDot(const CString& path)
{
    const char* s = path;
    const char* name = FileNamePart(s);
    const char* dot = strrchr(name, '.');
    return dot ? (int)(dot - s) : -1;
}

bool SameText(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = (char)(x - 32);
        if (y >= 'a' && y <= 'z') y = (char)(y - 32);
        if (x != y)
            return false;
    }
    return *a == *b;
}

bool AllDigits(const char* s)
{
    if (!*s)
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// Reads a whole field of the tagged file (positioned on its data) into out.
bool ReadAll(CTaggedFile& file, uint32_t size, std::vector<uint8_t>& out, size_t at)
{
    try {
        out.resize(at + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t done = 0;
    while (done < size) {
        unsigned chunk = size - done > 65536 ? 65536 : size - done;
        unsigned n = file.Read(out.data() + at + done, chunk);
        if (n == 0)
            return false;
        done += n;
    }
    return true;
}

// Writes bytes, reporting whether all of them went out.
bool WriteAll(CTaggedFile& file, const uint8_t* data, size_t size)
{
    while (size > 0) {
        unsigned chunk = size > 65536 ? 65536 : (unsigned)size;
        if (file.Write(data, chunk) != chunk)
            return false;
        data += chunk;
        size -= chunk;
    }
    return true;
}

}  // namespace

CFaxFile::CFaxFile()
    : m_open(0), m_headerChanged(0), m_pageOpen(0), m_pageChanged(0), m_created(0),
      m_writeFailed(0), m_twoD(0), m_olderForm(0), m_pageNumber(0), m_pageCountBefore(0),
      m_lastError(0)
{
    ResetHeader();
}

CFaxFile::~CFaxFile()
{
    Close();
}

void CFaxFile::ResetHeader()
{
    m_useCount = 0;
    m_pageCount = 0;
    m_width = 1728;
    m_horizontal = 204;
    m_vertical = 98;
    m_rotation = 0;
    m_formats = format1D;
    m_pageHeight = 0;
    m_description.Empty();
    m_keywords.Empty();
    m_keptInner.clear();
    m_keptOuter.clear();
}

int CFaxFile::Fail(unsigned error)
{
    m_lastError = error;
    return 0;
}

SIZE CFaxFile::GetResolution() const
{
    SIZE s;
    s.cx = m_horizontal;
    s.cy = m_vertical;
    return s;
}

CString CFaxFile::PageFileName(const char* documentName, unsigned page)
{
    CString base(documentName);
    int dot = ExtensionDot(base);
    if (dot >= 0)
        base = base.Left(dot);
    CString ext;
    ext.Format(".%03u", page);
    return base + ext;
}

// ---------------------------------------------------------------------------------------
// Document

int CFaxFile::Open(const char* name, int create)
{
    if (m_open)
        return Fail(errUnknown);
    m_lastError = 0;   // a fresh open reports only its own failures
    m_headerChanged = 0;
    m_created = 0;
    m_olderForm = 0;
    ResetHeader();
    if (name == nullptr || *name == '\0')
        return Fail(errAccessDenied);

    // The name may be the document's, a page file's or a bare base name.
    CString path(name);
    int dot = ExtensionDot(path);
    if (dot >= 0) {
        CString ext = path.Mid(dot + 1);
        if (!ext.IsEmpty() && !SameText(ext, "FAX") && !AllDigits(ext))
            return Fail(errInvalidFormat);
        if (!SameText(ext, "FAX"))
            path = path.Left(dot) + ".FAX";
    } else {
        path += ".FAX";
    }
    m_name = path;

    if (create) {
        // A new document replaces whatever document had this name, pages included.
        m_open = 1;
        m_created = 1;
        DeletePages(0, 0xFFFF);
        m_headerChanged = 0;
        if (!WriteHeader()) {
            unsigned error = m_lastError;
            m_open = 0;
            m_created = 0;
            m_name.Empty();
            return Fail(error);
        }
        return 1;
    }

    if (!ReadHeader()) {
        // A document that cannot be read stays on disk as it is.
        unsigned error = m_lastError;
        m_file.Close();
        ResetHeader();
        m_name.Empty();
        return Fail(error);
    }
    m_open = 1;
    return 1;
}

int CFaxFile::ReadHeader()
{
    if (!m_file.Open(m_name, 0))
        return Fail(m_file.GetLastError() ? m_file.GetLastError() : (unsigned)errAccessDenied);
    uint32_t tag = 0, size = 0;
    if (!m_file.DescendField(&tag, &size) || tag != tagDocument) {
        m_file.Close();
        return Fail(errInvalidFormat);
    }
    bool valid = false;
    while (m_file.DescendField(&tag, &size)) {
        uint8_t block[14] = {};
        switch (tag) {
        case tagUseCount: {
            if (m_file.Read(block, 2) == 2)
                m_useCount = GetU16(block);
            break;
        }
        case tagFormat: {
            unsigned want = size < 12 ? size : 12;
            unsigned got = m_file.Read(block, want);
            unsigned short* words[6] = {&m_pageCount, &m_width, &m_horizontal,
                                        &m_vertical, &m_rotation, &m_formats};
            for (unsigned i = 0; i < got / 2; ++i)
                *words[i] = GetU16(block + 2 * i);
            if (got == want && got > 0)
                valid = true;
            break;
        }
        case tagOldFormat: {
            // The older block, read only: page count, use count, width, resolutions,
            // rotation, formats. Close writes the header anew in the current form, which is
            // the only one the viewer reads.
            unsigned want = size < 14 ? size : 14;
            unsigned got = m_file.Read(block, want);
            unsigned short* words[7] = {&m_pageCount, &m_useCount, &m_width, &m_horizontal,
                                        &m_vertical, &m_rotation, &m_formats};
            for (unsigned i = 0; i < got / 2; ++i)
                *words[i] = GetU16(block + 2 * i);
            if (got == want && got > 0) {
                valid = true;
                m_olderForm = 1;
            }
            break;
        }
        case tagDescription:
        case tagKeywords: {
            if (size > 0) {
                std::vector<uint8_t> text;
                if (!ReadAll(m_file, size, text, 0)) {
                    m_file.Close();
                    return Fail(errInvalidFormat);
                }
                CString s((const char*)text.data(), (int)text.size());
                (tag == tagDescription ? m_description : m_keywords) = s;
            }
            break;
        }
        default: {
            if (m_keptInner.size() + size > kMaxKeptBytes) {
                m_file.Close();
                return Fail(errMemory);
            }
            size_t at = m_keptInner.size();
            m_keptInner.resize(at + 8);
            PutU32(&m_keptInner[at], tag);
            PutU32(&m_keptInner[at + 4], size);
            if (!ReadAll(m_file, size, m_keptInner, at + 8)) {
                m_file.Close();
                return Fail(errInvalidFormat);
            }
            break;
        }
        }
        m_file.AscendField();
    }
    m_file.AscendField();
    // Fields after the document field belong to other programs: kept as they are.
    while (m_file.DescendField(&tag, &size)) {
        if (m_keptOuter.size() + size > kMaxKeptBytes) {
            m_file.Close();
            return Fail(errMemory);
        }
        size_t at = m_keptOuter.size();
        m_keptOuter.resize(at + 8);
        PutU32(&m_keptOuter[at], tag);
        PutU32(&m_keptOuter[at + 4], size);
        if (!ReadAll(m_file, size, m_keptOuter, at + 8)) {
            m_file.Close();
            return Fail(errInvalidFormat);
        }
        m_file.AscendField();
    }
    // A field whose size reaches past its container shows a damaged file.
    unsigned fileError = m_file.GetLastError();
    m_file.Close();
    if (!valid || fileError == errInvalidFormat)
        return Fail(errInvalidFormat);
    return 1;
}

// Writes the document file anew: into a new file first, which then replaces the old one,
// so that a failed write (a full disk) leaves the old document file as it was.
int CFaxFile::WriteHeader()
{
    CString temp = m_name + "~";
    CTaggedFile out;
    if (!out.Open(temp, 1))
        return Fail(errAccessDenied);
    bool ok = out.CreateField(tagDocument, 0) != 0;
    uint8_t word[2];
    PutU16(word, m_useCount);
    ok = ok && out.CreateField(tagUseCount, 2) && out.Write(word, 2) == 2 && out.AscendField();
    uint8_t block[12];
    const unsigned short words[6] = {m_pageCount, m_width, m_horizontal, m_vertical, m_rotation, m_formats};
    for (int i = 0; i < 6; ++i)
        PutU16(block + 2 * i, words[i]);
    ok = ok && out.CreateField(tagFormat, 12) && out.Write(block, 12) == 12 && out.AscendField();
    if (ok && !m_description.IsEmpty())
        ok = out.CreateField(tagDescription, m_description.GetLength())
             && WriteAll(out, (const uint8_t*)(const char*)m_description, m_description.GetLength())
             && out.AscendField();
    if (ok && !m_keywords.IsEmpty())
        ok = out.CreateField(tagKeywords, m_keywords.GetLength())
             && WriteAll(out, (const uint8_t*)(const char*)m_keywords, m_keywords.GetLength())
             && out.AscendField();
    ok = ok && WriteAll(out, m_keptInner.data(), m_keptInner.size());
    ok = ok && out.AscendField();
    ok = ok && WriteAll(out, m_keptOuter.data(), m_keptOuter.size());
    if (!out.Close())
        ok = false;
    if (ok) {
        // Replaces the old file in one step where the system can (it cannot be lost halfway).
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path((const char*)temp),
                                std::filesystem::path((const char*)m_name), ec);
        ok = !ec;
    }
    if (!ok) {
        CTaggedFile::Remove(temp);
        return Fail(errDiskFull);
    }
    m_headerChanged = 0;
    return 1;
}

int CFaxFile::Close()
{
    if (!m_open)
        return 1;
    int ok = 1;
    if (m_pageOpen)
        ok = ClosePage();
    if (m_pageCount == 0 && (m_created || m_headerChanged)) {
        // A document without pages has no document file.
        CTaggedFile::Remove(m_name);
    } else if (m_headerChanged) {
        if (!WriteHeader())
            ok = 0;
    } else if (m_olderForm) {
        // Only the form of the header changes. Where the file cannot be written anew it
        // stays as it was, still readable here: no failure of the caller's work.
        unsigned error = m_lastError;
        WriteHeader();
        m_lastError = error;
    }
    m_name.Empty();
    m_description.Empty();
    m_keywords.Empty();
    m_keptInner.clear();
    m_keptOuter.clear();
    m_open = 0;
    m_headerChanged = 0;
    m_created = 0;
    m_olderForm = 0;
    return ok;
}

void CFaxFile::Copy(CFaxFile& other)
{
    Close();
    m_open = other.m_open;
    m_useCount = other.m_useCount;
    m_pageCount = other.m_pageCount;
    m_width = other.m_width;
    m_horizontal = other.m_horizontal;
    m_vertical = other.m_vertical;
    m_rotation = other.m_rotation;
    m_formats = other.m_formats;
    m_pageHeight = other.m_pageHeight;
    m_name = other.m_name;
    m_description = other.m_description;
    m_keywords = other.m_keywords;
    m_keptInner = other.m_keptInner;
    m_keptOuter = other.m_keptOuter;
    m_headerChanged = 0;
    m_created = 0;
    m_olderForm = 0;
}

void CFaxFile::SetFormats(unsigned short v)
{
    if (m_formats != v) { m_formats = v; m_headerChanged = 1; }
}

void CFaxFile::SetUseCount(unsigned short v)
{
    if (m_useCount != v) { m_useCount = v; m_headerChanged = 1; }
}

void CFaxFile::SetRotation(unsigned short v)
{
    if (m_rotation != v) { m_rotation = v; m_headerChanged = 1; }
}

void CFaxFile::SetImageWidth(unsigned short v)
{
    if (m_width != v) { m_width = v; m_headerChanged = 1; }
}

void CFaxFile::SetResolution(SIZE r)
{
    unsigned short h = (unsigned short)r.cx, v = (unsigned short)r.cy;
    if (m_horizontal != h || m_vertical != v) {
        m_horizontal = h;
        m_vertical = v;
        m_headerChanged = 1;
    }
}

void CFaxFile::SetKeywords(const char* s)
{
    m_keywords = s ? s : "";
    m_headerChanged = 1;
}

void CFaxFile::SetDescription(const char* s)
{
    m_description = s ? s : "";
    m_headerChanged = 1;
}

int CFaxFile::InsertPages(unsigned short, unsigned short)
{
    return 0;
}

int CFaxFile::DeletePages(unsigned short first, unsigned short last)
{
    if (!m_open)
        return 0;
    if (last < first)
        last = first;
    namespace fs = std::filesystem;
    const char* full = m_name;
    const char* file = FileNamePart(full);
    std::string dir(full, file - full);
    std::string base(file);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    std::vector<std::string> names;
#ifdef _WIN32
    // The names as this program's code page spells them, as the document's own name is: a
    // name with letters beyond ASCII (Relazione_\xE8.001) is one of its pages as well.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + base + ".*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
#else
    std::error_code ec;
    fs::path where = dir.empty() ? fs::path(".") : fs::path(dir);
    for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (it->is_regular_file(sec))
            names.push_back(it->path().filename().string());
    }
#endif
    for (const std::string& name : names) {
        size_t d = name.rfind('.');
        if (d == std::string::npos || d != base.size())
            continue;
#ifdef _WIN32
        if (!SameText(name.substr(0, d).c_str(), base.c_str()))
            continue;
#else
        if (name.compare(0, d, base) != 0)
            continue;
#endif
        std::string ext = name.substr(d + 1);
        if (!AllDigits(ext.c_str()) || ext.size() > 5)
            continue;
        unsigned long n = strtoul(ext.c_str(), nullptr, 10);
        if (n >= first && n <= last)
            CTaggedFile::Remove(PageFileName(m_name, (unsigned)n));
    }
    if (first < 1)
        first = 1;
    unsigned short before = m_pageCount;
    if (last <= m_pageCount) {
        for (unsigned p = last + 1u; p <= m_pageCount; ++p)
            CTaggedFile::Rename(PageFileName(m_name, p), PageFileName(m_name, first + (p - last - 1u)));
        m_pageCount = (unsigned short)(m_pageCount - (last - first + 1));
    } else if (first - 1 < m_pageCount) {
        m_pageCount = (unsigned short)(first - 1);
    }
    if (m_pageCount != before)
        m_headerChanged = 1;
    return m_headerChanged;
}

int CFaxFile::AttachPages(const CFaxFile& source, unsigned short first, unsigned short last)
{
    if (!m_open || !source.m_open)
        return Fail(errUnknown);
    if (last < first)
        last = first;
    if (first < 1)
        first = 1;
    if (last > source.m_pageCount)
        last = source.m_pageCount;
    // Pages keep the width and resolution they were coded for: a document takes only pages
    // of its own kind, unless it has no pages yet and takes the kind of the first it gets,
    // with the source's rotation, description and keywords. Its use count stays its own: it
    // counts the jobs that refer to this document, not to the source.
    const bool empty = m_pageCount == 0;
    if (!empty && (source.m_width != m_width || source.m_horizontal != m_horizontal
                   || source.m_vertical != m_vertical))
        return Fail(errNotSupported);
    int ok = 1;
    bool copied = false;
    for (unsigned p = first; p <= last; ++p) {
        if (m_pageCount == 0xFFFF
            || !CTaggedFile::Copy(PageFileName(m_name, m_pageCount + 1u), PageFileName(source.m_name, p))) {
            ok = Fail(errAccessDenied);
            break;
        }
        ++m_pageCount;
        copied = true;
        m_headerChanged = 1;
    }
    if (copied) {
        if (empty) {
            m_width = source.m_width;
            m_horizontal = source.m_horizontal;
            m_vertical = source.m_vertical;
            m_rotation = source.m_rotation;
            m_formats = source.m_formats;
            m_description = source.m_description;
            m_keywords = source.m_keywords;
        } else {
            // Every page of the document carries the codings the formats word names.
            m_formats = (unsigned short)((m_formats & source.m_formats) | format1D);
        }
    }
    return ok;
}

int CFaxFile::Remove(const char* name)
{
    CFaxFile doc;
    if (doc.Open(name, 0)) {
        CString path = doc.m_name;
        doc.DeletePages(0, 0xFFFF);
        doc.Close();
        CTaggedFile::Remove(path);
        return 1;
    }
    return CTaggedFile::Remove(name) == 0 ? 1 : 0;
}

int CFaxFile::SetUseCount(const char* name, unsigned short count)
{
    CFaxFile doc;
    if (!doc.Open(name, 0))
        return 0;
    doc.SetUseCount(count);
    return doc.Close();
}

// ---------------------------------------------------------------------------------------
// Pages

void CFaxFile::SetPageHeight(unsigned short height)
{
    if (m_pageHeight != height) {
        m_pageHeight = height;
        m_pageChanged = 1;
    }
}

int CFaxFile::OpenPage(unsigned short page, int create)
{
    if (!m_open)
        return Fail(errUnknown);
    if (m_pageOpen)
        ClosePage();
    if (page == 0)
        return Fail(errNotSupported);
    m_pageHeight = 0;
    m_pageChanged = 0;
    m_writeFailed = 0;
    m_pageNumber = page;
    CString path = PageFileName(m_name, page);

    if (create) {
        if (!m_file.Open(path, 1))
            return Fail(errAccessDenied);
        uint8_t zero[2] = {0, 0};
        bool ok = m_file.CreateField(tagPage, 0) && m_file.CreateField(tagPageHeight, 2)
                  && m_file.Write(zero, 2) == 2 && m_file.AscendField()
                  && m_file.CreateField(tagCodedData, 0) && m_file.CreateField(tagCoded1D, 0);
        if (!ok) {
            m_file.Close();
            CTaggedFile::Remove(path);
            return Fail(errDiskFull);
        }
        const int width = CodingWidth();
        m_enc1D.Begin(T4_CODING_1D, width, K());
        m_twoD = (m_formats & format2D) != 0;
        if (m_twoD)
            m_enc2D.Begin(T4_CODING_2D, width, K());
        m_pageCountBefore = m_pageCount;
        if (page > m_pageCount) {
            m_pageCount = page;
            m_headerChanged = 1;
        }
        m_pageOpen = 2;
        return 1;
    }

    if (!m_file.Open(path, 0))
        return Fail(m_file.GetLastError() ? m_file.GetLastError() : (unsigned)errAccessDenied);
    uint32_t tag = 0, size = 0;
    int coding = 0;
    unsigned short height = 0;
    if (m_file.DescendField(&tag, &size) && tag == tagPage) {
        while (!coding && m_file.DescendField(&tag, &size)) {
            if (tag == tagPageHeight) {
                uint8_t h[2] = {0, 0};
                unsigned got = m_file.Read(h, 2);
                height = got == 2 ? GetU16(h) : h[0];
            } else if (tag == tagCodedData && m_file.DescendField(&tag, &size)) {
                if (tag != tagCodedT6 && ReadAll(m_file, size, m_coded, 0)) {
                    coding = tag == tagCoded1D ? T4_CODING_1D : T4_CODING_2D;
                    m_decoder.Begin(m_coded.data(), m_coded.size(), coding, CodingWidth());
                    if (m_decoder.FindFirstEol() != 0)
                        coding = 0;  // coded data begins with an EOL
                }
                m_file.AscendField();
            }
            m_file.AscendField();
        }
    }
    m_file.Close();
    if (!coding) {
        m_coded.clear();
        m_decoder.Begin(nullptr, 0, T4_CODING_1D, CodingWidth());
        return Fail(errInvalidFormat);
    }
    m_pageHeight = height;
    if (height == 0) {
        // No height stored: count the lines, and store the count when the page is closed.
        int lines = T4CountLines(m_coded.data(), m_coded.size(), coding, CodingWidth());
        SetPageHeight((unsigned short)(lines > 0xFFFF ? 0xFFFF : lines));
    }
    m_pageOpen = 1;
    return 1;
}

int CFaxFile::Flush1D()
{
    if (m_enc1D.Size() == 0)
        return 1;
    bool ok = WriteAll(m_file, m_enc1D.Data(), m_enc1D.Size());
    m_enc1D.Clear();
    if (!ok) {
        m_writeFailed = 1;
        return Fail(errDiskFull);
    }
    return 1;
}

int CFaxFile::WritePageLine(int* positions, int count)
{
    static_assert(sizeof(int) == sizeof(int32_t), "lines are arrays of 32-bit positions");
    if (m_pageOpen != 2)
        return Fail(errUnknown);
    if (m_writeFailed)
        return Fail(errDiskFull);
    const int32_t* p = reinterpret_cast<const int32_t*>(positions);
    // A line past the width or going backwards is refused whole, in both codings.
    if (m_enc1D.WriteLine(p, count) != T4_LINE_OK)
        return Fail(errInvalidFormat);
    if (m_twoD)
        m_enc2D.WriteLine(p, count);
    if (count > 0) {
        if (m_pageHeight < 0xFFFF)
            ++m_pageHeight;
        m_pageChanged = 1;
    }
    if (m_enc1D.Size() >= 1024 && !Flush1D())
        return 0;
    return 1;
}

// Completes the page file being written: the RTC, the two-dimensional field, the height.
int CFaxFile::FinishWrittenPage()
{
    m_enc1D.End();
    if (!Flush1D())
        return 0;
    if (m_twoD && m_pageHeight > 0) {
        m_enc2D.End();
        bool ok = m_file.AscendField() && m_file.CreateField(tagCoded2D, (uint32_t)m_enc2D.Size())
                  && WriteAll(m_file, m_enc2D.Data(), m_enc2D.Size());
        m_enc2D.Clear();
        if (!ok)
            return Fail(errDiskFull);
    }
    if (m_pageChanged) {
        // Leave every field (their sizes are written), then store the height in its field.
        while (m_file.AscendField()) {
        }
        uint32_t tag = 0, size = 0;
        m_file.SeekToBegin();
        uint8_t h[2];
        PutU16(h, m_pageHeight);
        bool ok = m_file.DescendField(&tag, &size) && tag == tagPage
                  && m_file.DescendField(&tag, &size) && tag == tagPageHeight
                  && m_file.Write(h, size < 2 ? size : 2) == (size < 2 ? size : 2);
        if (!ok)
            return Fail(errDiskFull);
    }
    return 1;
}

int CFaxFile::ClosePage()
{
    if (!m_pageOpen)
        return 1;
    int ok = 1;
    CString path = PageFileName(m_name, m_pageNumber);
    if (m_pageOpen == 2) {
        ok = m_writeFailed ? 0 : FinishWrittenPage();
        if (!m_file.Close())
            ok = 0;
        if (!ok) {
            // A page that could not be stored whole is no page: nothing half-written stays.
            m_lastError = errDiskFull;
            CTaggedFile::Remove(path);
            if (m_pageCount == m_pageNumber && m_pageCountBefore < m_pageNumber) {
                m_pageCount = m_pageCountBefore;
            }
        }
        m_enc2D.Clear();
        m_enc1D.Clear();
    } else {
        // A page read whose height was not stored gets it now (where the file can be
        // written; the height is a hint, so a read-only page stays as it is).
        if (m_pageChanged) {
            CTaggedFile f;
            uint32_t tag = 0, size = 0;
            if (f.Open(path, 0) && f.DescendField(&tag, &size) && tag == tagPage) {
                while (f.DescendField(&tag, &size)) {
                    if (tag == tagPageHeight) {
                        uint8_t h[2];
                        PutU16(h, m_pageHeight);
                        f.Write(h, size < 2 ? size : 2);
                        break;
                    }
                    f.AscendField();
                }
            }
            f.Close();
        }
        m_coded.clear();
        m_decoder.Begin(nullptr, 0, T4_CODING_1D, CodingWidth());
    }
    m_pageOpen = 0;
    m_pageChanged = 0;
    m_twoD = 0;
    return ok;
}

int CFaxFile::ReadPageLine()
{
    if (m_pageOpen != 1)
        return -1;
    int n = m_decoder.ReadLine();
    if (n < 0)
        return -1;
    int r = OnReadLine(reinterpret_cast<int*>(m_decoder.Line()), n);
    return r < 0 ? r : n;
}

int CFaxFile::OnReadLine(int*, int)
{
    return -1;
}
