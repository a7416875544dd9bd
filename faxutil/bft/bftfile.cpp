// Binary file transfer packages: writing the four descriptions and the data, reading one
// description back and restoring the data file.
#include "bftfile.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#if defined(_WIN32) && VLUTIL_IMAGING_WIN
#include "printjob.h"

// The package's job link: asks the job-status window, pumping messages meanwhile.
class CBftJob : public CJob
{
public:
    int Poll() { return IsCancelled(1); }
};
#else
class CBftJob
{
public:
    // Without a job window nothing can cancel, so the copy loops that poll after each block run to
    // their end.
    int Poll() { return 0; }
#if defined(_WIN32)
    void SetJobWnd(HWND wnd) { m_hWnd = wnd; }
    HWND GetJobWnd() const { return m_hWnd; }
    HWND m_hWnd = NULL;
#endif
};
#endif

// Written as element 17 of the BER form only. The reader steps over that element, so changing the
// text does not affect decoding.
const char CBftFile::kImplementation[] = "HALVERN SYSTEMS, INC. Vellora Technology";

namespace {

// Bytes moved between two polls for cancellation, and the size of the stack buffers in both copy
// loops.
const unsigned kBlock = 512;
// A description is a few hundred bytes; more than this is not a description.
const uint32_t kMaxDescription = 16384;
const size_t kTextLine = 72;   // characters of the user-visible text per line of the text form
const unsigned kTextLines = 8;
// Must not be smaller than kTextLine: a 72-character line written by BuildText is then read back
// uncut.
const size_t kLineKept = 79;   // characters of a text-form line a reader keeps

// ---- BER ----

void PutBer32(std::string& out, uint32_t v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

// Up to 127 the length is a single byte. Above that it is 0x84 and four bytes, even where fewer
// would do: 300 becomes 84 00 00 01 2C.
void PutBerLength(std::string& out, size_t length)
{
    if (length <= 127) {
        out += char(length);
    } else {
        out += char(0x84);
        PutBer32(out, uint32_t(length));
    }
}

// 0x19 is the universal BER tag of a GraphicString. The length is taken from the std::string, so
// zero bytes inside the text are kept.
std::string GraphicString(const std::string& text)
{
    std::string s(1, char(0x19));
    PutBerLength(s, text.size());
    return s + text;
}

void PutElement(std::string& out, unsigned char tag, const std::string& content)
{
    out += char(tag);
    PutBerLength(out, content.size());
    out += content;
}

// ---- Compact form: values in groups of seven bits, most significant first ----

void PutGroups(std::string& out, uint32_t v)
{
    // Five groups hold 35 bits, enough for any 32-bit value.
    unsigned char groups[5];
    int n = 0;
    // The test stands at the end so that zero still gives one group, the byte 00.
    do {
        groups[n++] = (unsigned char)(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    // The groups were collected lowest first and go out in reverse; every one but the last carries
    // 0x80 as a sign that more follow. 300 gives the groups 2C and 02, written as 82 2C.
    while (n > 1)
        out += char(groups[--n] | 0x80);
    out += char(groups[0]);
}

// The name of a path without its folder.
const char* BaseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    return base;
}

// Looks for the dot in the base name only, so a dot in a folder name does not count. The
// comparisons stop at the first mismatch, so a short extension such as ".b" is not read past its
// terminator.
bool HasBftExtension(const char* path)
{
    const char* base = BaseName(path);
    const char* dot = strrchr(base, '.');
    if (!dot)
        return false;
    return (dot[1] == 'B' || dot[1] == 'b') && (dot[2] == 'F' || dot[2] == 'f') &&
           (dot[3] == 'T' || dot[3] == 't') && dot[4] == '\0';
}

// Puts the file at source in place of target (which may exist). 1 on success.
int ReplaceFile(const char* source, const char* target)
{
#if defined(_WIN32)
    // The source is a scratch file in the target's own folder, so this is a rename within one
    // directory and no data is copied.
    return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING) ? 1 : 0;
#else
    return rename(source, target) == 0 ? 1 : 0;
#endif
}

void RemoveFile(const char* path)
{
    if (path && *path)
        remove(path);
}

// A scratch name beside a file: the file's name with "~" and a counter, which no other
// package or data file of the folder is called.
CString ScratchName(const char* path)
{
    for (unsigned i = 0; i < 1000; ++i) {
        char suffix[16];
        // "a.bft" first tries "a.bft.~0", then "a.bft.~1" if that one can be opened, and so on.
        snprintf(suffix, sizeof suffix, ".~%u", i);
        CString name = CString(path) + suffix;
        FILE* f = fopen(name, "rb");
        if (!f)
            return name;
        fclose(f);
    }
    return CString(path) + ".~";
}

}  // namespace

// What a description says.
struct CBftFile::Description
{
    std::string name;
    std::string text;
    // Stays unknown when a text description ends without a :LENGTH: line; CopyData then takes all
    // the bytes available.
    uint32_t length = CBftFile::unknownLength;
    uint32_t dataOffset = 0;   // inside the description's field: where the data may follow
};

CBftFile::CBftFile()
    : m_dwFileLength(unknownLength), m_pJob(new CBftJob), m_bOpen(0), m_bCreated(0), m_bEncoded(0),
      m_bUseCountChanged(0), m_wUseCount(0), m_dwBodyPos(0), m_wEncodings(encAll)
{
}

CBftFile::~CBftFile()
{
    // Closing here still stores a changed use count and gives a finished new package its name; an
    // unfinished one is removed. The result is lost, so call __Close directly where it matters.
    __Close();
    delete m_pJob;
}

#if defined(_WIN32)
void CBftFile::SetJobWnd(HWND wnd) { m_pJob->SetJobWnd(wnd); }
HWND CBftFile::GetJobWnd() const { return m_pJob->GetJobWnd(); }
#endif

// A null pointer counts as an empty text, and an empty text is left out of all the descriptions.
// Longer texts are cut at maxUserTextLength.
void CBftFile::SetUserText(const char* text)
{
    std::string t = text ? text : "";
    if (t.size() > maxUserTextLength)
        t.resize(maxUserTextLength);
    m_UserText = t.c_str();
}

// Records the error and answers 0, so that callers can write "return Fail(...)".
int CBftFile::Fail(int error)
{
    CErrorException e(error);
    m_error.Copy(&e);
    return 0;
}

int CBftFile::FailWith(CException* e)
{
    m_error.Copy(e);
    return 0;
}

// Leaves m_error and m_wEncodings alone: an error recorded earlier can still be read after a
// close, and the chosen encodings are kept for the next package created.
void CBftFile::Clear()
{
    m_bOpen = 0;
    m_bCreated = 0;
    m_bEncoded = 0;
    m_bUseCountChanged = 0;
    m_wUseCount = 0;
    m_dwFileLength = unknownLength;
    m_dwBodyPos = 0;
    m_FileName.Empty();
    m_UserText.Empty();
    m_strPath.Empty();
    m_strScratch.Empty();
}

// Only marks the count; __Close writes it to the package. Setting the value already held causes no
// write.
void CBftFile::SetUseCount(unsigned short count)
{
    if (count != m_wUseCount)
        m_bUseCountChanged = 1;
    m_wUseCount = count;
}

// Reduces a name, possibly one read from a package, to its last component without control
// characters or the characters Windows reserves. Names of only dots and spaces become empty:
// "x/.." has the base name "..", which gives "".
CString CBftFile::SafeFileName(const char* name)
{
    CString safe;
    bool onlyDots = true;
    for (const char* p = BaseName(name ? name : ""); *p; ++p) {
        const unsigned char c = (unsigned char)*p;
        if (c < 0x20 || strchr("<>:\"/\\|?*", c))
            continue;
        if (c != '.' && c != ' ')
            onlyDots = false;
        safe += char(c);
    }
    if (onlyDots)
        safe.Empty();
    return safe;
}

// ---- Descriptions ----

std::string CBftFile::BuildCompact(const char* name, uint32_t length) const
{
    std::string n = name ? name : "";
    // Compact() keeps no more than maxNameLength characters of a name either, so writer and reader
    // agree on the limit.
    if (n.size() > maxNameLength)
        n.resize(maxNameLength);
    std::string out;
    out += char(0x72);
    out += char(0x80);   // outer element of unknown length
    // The low five bits of a tag are the element number Compact() looks at: 0x80 is 0 (name), 0x92
    // is 18 (user text) and 0xBE is 30 (file length). Strings follow their length directly,
    // without the inner GraphicString of the BER form.
    out += char(0x80);
    PutGroups(out, uint32_t(n.size()));
    out += n;
    if (!m_UserText.IsEmpty()) {
        const std::string t = (const char*)m_UserText;
        out += char(0x92);
        PutGroups(out, uint32_t(t.size()));
        out += t;
    }
    // Has to come last, because the reader stops at element 30 and takes the position after it as
    // the start of the data.
    out += char(0xBE);
    PutGroups(out, length);
    return out;
}

std::string CBftFile::BuildBer(const char* name, uint32_t length) const
{
    std::string body;
    // The tags from 0xA0 to 0xBD are constructed context tags: element 0 is the name, 17 the
    // implementation, 24 the compression and 29 the user text. Each wraps one GraphicString.
    PutElement(body, 0xA0, GraphicString(name ? name : ""));
    PutElement(body, 0xB1, GraphicString(kImplementation));
    // The eight zero bytes are appended as a std::string because a literal would end at the first
    // of them. The content is 12 + 8 = 20 bytes.
    PutElement(body, 0xB8, GraphicString(std::string("uncompressed") + std::string(8, '\0')));
    if (!m_UserText.IsEmpty())
        PutElement(body, 0xBD, GraphicString((const char*)m_UserText));
    // [30]: the data file's length; its content is the data, which follows in field 100.
    body += char(0x9E);
    body += char(0x84);
    PutBer32(body, length);
    std::string out;
    out += char(0x77);
    out += char(0x84);
    // The outer element counts the data too, although the data is stored in another field. The sum
    // is made in 64 bits and held at 0xFFFFFFFF, so a file near 4 GB does not wrap to a small
    // length.
    const uint64_t total = uint64_t(body.size()) + length;
    PutBer32(out, total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total));
    return out + body;
}

std::string CBftFile::BuildText(const char* name, uint32_t length) const
{
    // Forms a first line of its own, ended by the form feed, which Text() skips without looking at
    // it.
    std::string out = "\r\f";
    out += ":ADDITIONAL INFORMATION:\r\n";
    out += ":FILE NAME:\r\n";
    out += name ? name : "";
    out += "\r\n:LENGTH:\r\n";
    char number[16];
    snprintf(number, sizeof number, "%lu", (unsigned long)length);
    out += number;
    out += "\r\n";
    if (!m_UserText.IsEmpty()) {
        const std::string t = (const char*)m_UserText;
        out += ":USER VISIBLE STRING:\r\n";
        // All eight lines are written even for a short text, because the reader takes exactly that
        // many after the keyword. A text of 100 characters gives lines of 72 and 28 and six empty
        // ones.
        for (unsigned i = 0; i < kTextLines; ++i) {
            const size_t at = i * kTextLine;
            if (at < t.size())
                out += t.substr(at, kTextLine);
            out += "\r\n";
        }
    }
    // An empty line where a keyword is expected marks the end of the description.
    out += "\r\n";
    return out;
}

namespace {

// Reads the three forms of a description from its bytes. Each answers 0 or an error number.
class DescriptionReader
{
public:
    // Keeps the pointer and does not copy, so the bytes must outlive the reader.
    DescriptionReader(const unsigned char* data, uint32_t size) : m_p(data), m_n(size), m_at(0) {}

    uint32_t Offset() const { return m_at; }
    // Cannot wrap, since each method checks the bytes left before it moves m_at and so keeps m_at
    // at or below m_n.
    uint32_t Left() const { return m_n - m_at; }

    // Short form, or 0x81 to 0x84 and that many bytes; 0x80 (indefinite) is refused: such
    // an element cannot be stepped over.
    int BerLength(uint32_t& length)
    {
        if (m_at >= m_n)
            return VLERR_INVALID_FORMAT;
        const unsigned char first = m_p[m_at++];
        if (first < 0x80) {
            length = first;
            return 0;
        }
        const unsigned count = first & 0x7F;
        // A count of 0 is the indefinite form; more than four bytes would not fit in 32 bits. The
        // bytes are known to be there before the loop reads them.
        if (count == 0 || count > 4 || Left() < count)
            return VLERR_INVALID_FORMAT;
        length = 0;
        for (unsigned i = 0; i < count; ++i)
            length = (length << 8) | m_p[m_at++];
        return 0;
    }

    // Walks the elements up to number 30, which ends the description. Elements other than 0 and 29
    // are stepped over by their length, so unknown ones do no harm. Name and text stay as they
    // were if absent.
    int Ber(std::string& name, std::string& text, uint32_t& fileLength, uint32_t& dataOffset)
    {
        if (Left() < 1 || !(m_p[m_at] & 0x20))
            return VLERR_INVALID_FORMAT;
        ++m_at;
        // The outer length counts the data as well: nothing to bound it by here.
        if (m_at < m_n && m_p[m_at] == 0x80) {
            ++m_at;
        } else {
            uint32_t outer;
            if (int e = BerLength(outer))
                return e;
        }
        for (;;) {
            if (m_at >= m_n)
                return VLERR_INVALID_FORMAT;   // no [30]
            const unsigned char tag = m_p[m_at++];
            if ((tag & 0x1F) == 0x1F)
                return VLERR_INVALID_FORMAT;   // tag numbers above 30 are not written
            uint32_t length;
            if (int e = BerLength(length))
                return e;
            // Class bits 10 mean context-specific. Without this test a universal or application
            // tag with the same low bits would be taken for the name, the text or the length.
            const bool context = (tag & 0xC0) == 0x80;
            const unsigned number = tag & 0x1F;
            if (context && number == 30) {
                if (tag & 0x20) {
                    // Constructed: one inner element whose length counts.
                    if (m_at >= m_n)
                        return VLERR_INVALID_FORMAT;
                    ++m_at;
                    if (int e = BerLength(length))
                        return e;
                }
                // Zero stands for an unknown length, so CopyData goes by the size of the data
                // available; for an empty data field that is still zero bytes.
                fileLength = length == 0 ? CBftFile::unknownLength : length;
                dataOffset = m_at;
                return 0;
            }
            // Every other element lies inside the description's field.
            if (length > Left())
                return VLERR_INVALID_FORMAT;
            // Cannot overflow after the check above, as length is at most what is left.
            const uint32_t end = m_at + length;
            if (context && (number == 0 || number == 29)) {
                std::string value;
                if (tag & 0x20) {
                    // A second reader limited to this element keeps the inner string from reaching
                    // beyond it. For A0 05 19 03 61 2E 62 it skips the tag 19, reads the length 3
                    // and leaves "a.b" as the value.
                    DescriptionReader inner(m_p + m_at, length);
                    if (inner.Left() < 1)
                        return VLERR_INVALID_FORMAT;
                    ++inner.m_at;
                    uint32_t stringLength;
                    if (int e = inner.BerLength(stringLength))
                        return e;
                    if (stringLength > inner.Left())
                        return VLERR_INVALID_FORMAT;
                    value.assign((const char*)m_p + m_at + inner.m_at, stringLength);
                } else {
                    value.assign((const char*)m_p + m_at, length);
                }
                (number == 0 ? name : text) = value;
            }
            // Set from the outer length, so anything after the inner string in the same element is
            // skipped too.
            m_at = end;
        }
    }

    // Reverse of PutGroups: 82 2C gives 2 * 128 + 44 = 300. The number must end within maxGroups
    // bytes.
    int Groups(uint32_t& value, unsigned maxGroups)
    {
        // A first byte of 0x80 would be an empty leading group, which PutGroups does not write; in
        // the outer length it means "unknown", and Compact() handles that before calling here.
        if (m_at >= m_n || m_p[m_at] == 0x80)
            return VLERR_INVALID_FORMAT;
        uint64_t v = 0;
        for (unsigned i = 0; i < maxGroups; ++i) {
            if (m_at >= m_n)
                return VLERR_INVALID_FORMAT;
            const unsigned char b = m_p[m_at++];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) {
                // Five groups can carry 35 bits, so the value is built in 64 bits and refused if
                // it exceeds 32.
                if (v > 0xFFFFFFFFu)
                    return VLERR_INVALID_FORMAT;
                value = uint32_t(v);
                return 0;
            }
        }
        return VLERR_INVALID_FORMAT;
    }

    int Compact(std::string& name, std::string& text, uint32_t& fileLength, uint32_t& dataOffset)
    {
        if (Left() < 2)
            return VLERR_INVALID_FORMAT;
        ++m_at;
        if (m_p[m_at] == 0x80) {
            ++m_at;
        } else {
            // Read only to move past it; the elements are bounded by the bytes left instead.
            uint32_t outer;
            if (int e = Groups(outer, 5))
                return e;
        }
        for (;;) {
            if (m_at >= m_n)
                return VLERR_INVALID_FORMAT;
            const unsigned number = m_p[m_at++] & 0x1F;
            uint32_t value;
            // Name and text lengths may take three groups, up to 2097151; other lengths and the
            // file length may take five.
            if (int e = Groups(value, number == 0 || number == 18 ? 3 : 5))
                return e;
            if (number == 30) {
                fileLength = value;
                dataOffset = m_at;
                return 0;
            }
            // A name or text that runs past the bytes read is reported as a premature end, any
            // other element as a bad format.
            if (value > Left())
                return number == 0 || number == 18 ? VLERR_END_OF_FILE : VLERR_INVALID_FORMAT;
            if (number == 0 || number == 18) {
                const uint32_t kept = number == 0 && value > CBftFile::maxNameLength
                                          ? uint32_t(CBftFile::maxNameLength) : value;
                (number == 0 ? name : text).assign((const char*)m_p + m_at, kept);
            }
            // Moves by the full length even when the name kept was cut, or the next tag would be
            // read from the middle of the name.
            m_at += value;
        }
    }

    // One line up to LF or FF, CR dropped, at most 79 characters kept. False at the end.
    bool Line(std::string& line)
    {
        if (m_at >= m_n)
            return false;
        line.clear();
        while (m_at < m_n) {
            const char c = char(m_p[m_at++]);
            if (c == '\n' || c == '\f')
                break;
            // Characters beyond the limit are still consumed, so the next call starts at the next
            // line.
            if (c != '\r' && line.size() < kLineKept)
                line += c;
        }
        return true;
    }

    // Lets keywords match whatever their spacing and case: ":User Visible String:" becomes
    // ":USERVISIBLESTRING:". Only a to z are raised, independent of the locale.
    static std::string Squeezed(const std::string& s, bool upper)
    {
        std::string out;
        for (char c : s) {
            if (c == ' ')
                continue;
            out += upper && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
        return out;
    }

    // Reads pairs of a keyword line and its value until an empty line. Running out of bytes before
    // that line is an error, so a description cut short is not accepted.
    int Text(std::string& name, std::string& text, uint32_t& fileLength, uint32_t& dataOffset)
    {
        std::string line;
        if (!Line(line))
            return VLERR_INVALID_FORMAT;   // the first line is skipped
        for (;;) {
            if (!Line(line))
                return VLERR_INVALID_FORMAT;
            if (line.empty()) {
                // The position just after the empty line, where the data starts if it shares the
                // field.
                dataOffset = m_at;
                return 0;
            }
            const std::string key = Squeezed(line, true);
            // Compares only the beginning of the line, so anything after the closing colon is
            // ignored.
            auto is = [&](const char* keyword) { return key.compare(0, strlen(keyword), keyword) == 0; };
            // A heading without a value line; reading one would swallow the next keyword.
            if (is(":ADDITIONALINFORMATION:"))
                continue;
            if (is(":FILENAME:")) {
                if (!Line(line))
                    return VLERR_INVALID_FORMAT;
                name = Squeezed(line, false);
            } else if (is(":LENGTH:")) {
                if (!Line(line))
                    return VLERR_INVALID_FORMAT;
                const std::string digits = Squeezed(line, false);
                uint64_t v = 0;
                if (digits.empty())
                    return VLERR_INVALID_FORMAT;
                for (char c : digits) {
                    if (c < '0' || c > '9')
                        return VLERR_INVALID_FORMAT;
                    v = v * 10 + unsigned(c - '0');
                    // Checked after each digit, so the 64-bit value cannot overflow however many
                    // digits the line has.
                    if (v > 0xFFFFFFFFu)
                        return VLERR_INVALID_FORMAT;
                }
                fileLength = uint32_t(v);
            } else if (is(":USERVISIBLESTRING:")) {
                for (unsigned i = 0; i < kTextLines; ++i) {
                    if (!Line(line))
                        return VLERR_INVALID_FORMAT;
                    // Joined without a separator, since BuildText cuts the text every 72
                    // characters regardless of words.
                    text += line;
                }
                if (text.size() > CBftFile::maxUserTextLength)
                    text.resize(CBftFile::maxUserTextLength);
            } else if (!Line(line)) {
                return VLERR_INVALID_FORMAT;
            }
        }
    }

private:
    const unsigned char* m_p;
    uint32_t m_n;
    uint32_t m_at;
};

}  // namespace

// Reads the description of the field just entered (tag, size).
int CBftFile::ReadDescription(uint32_t tag, uint32_t size, Description& d)
{
    // The field may hold the whole data file after the description, so only its first 16384 bytes
    // are loaded.
    const uint32_t n = size < kMaxDescription ? size : kMaxDescription;
    std::vector<unsigned char> bytes(n ? n : 1);
    if (n && Read(bytes.data(), n) != n)
        return VLERR_END_OF_FILE;
    DescriptionReader reader(bytes.data(), n);
    switch (tag) {
    // The tag one below each form's own marks a field with the description and the data together;
    // the description is read the same way.
    case tagBer: case tagBer - 1:
        return reader.Ber(d.name, d.text, d.length, d.dataOffset);
    case tagCompact: case tagCompact - 1:
        return reader.Compact(d.name, d.text, d.length, d.dataOffset);
    case tagText: case tagText - 1:
        return reader.Text(d.name, d.text, d.length, d.dataOffset);
    default:
        // A bare field says nothing about the file: the name stays empty and the data starts at
        // the beginning.
        d.length = unknownLength;
        d.dataOffset = 0;
        return 0;
    }
}

// ---- Opening and closing ----

int CBftFile::__Open(const char* path, int create)
{
    if (m_bOpen)
        __Close();
    // The text for the user set before a package is created goes into it.
    const CGlobalString text = m_UserText;
    Clear();
    if (create)
        m_UserText = text;
    if (!path || !HasBftExtension(path))
        return Fail(VLERR_UNKNOWN_FILE_TYPE);
    m_strPath = path;
    if (create) {
        // A new package is built beside its final name, so a package already there is untouched
        // until __Close replaces it.
        m_strScratch = ScratchName(path);
        if (!Open(m_strScratch, 1)) {
            Clear();
            return Fail(VLERR_ACCESS_DENIED);
        }
        const unsigned char zero[2] = {0, 0};
        // The package field is deliberately left open: the fields __EncodeFile adds later must lie
        // inside it.
        if (!CreateField(tagPackage, 0) || !CreateField(tagUseCount, 2) || Write(zero, 2) != 2 ||
            !AscendField()) {
            Close();
            RemoveFile(m_strScratch);
            Clear();
            return Fail(VLERR_ACCESS_DENIED);
        }
        m_dwBodyPos = GetPosition();
        m_bOpen = 1;
        m_bCreated = 1;
        return 1;
    }

    if (!Open(path, 0)) {
        Clear();
        return Fail(VLERR_ACCESS_DENIED);
    }
    uint32_t tag = 0, size = 0;
    if (!DescendField(&tag, &size) || tag != tagPackage) {
        Close();
        Clear();
        return Fail(VLERR_ACCESS_DENIED);
    }
    m_bOpen = 1;
    // Assumed when the package has no encodings field.
    m_wEncodings = encCompact;
    m_dwBodyPos = GetPosition();
    // The use count and the encodings are the first fields of their tag and size wherever
    // they stand (a package from elsewhere may put other fields before them); __Close writes
    // the count back into the same field. The descriptions begin after the header fields
    // that lead the package.
    bool described = false, haveCount = false, haveEncodings = false, leading = true;
    while (DescendField(&tag, &size)) {
        unsigned char word[2];
        const bool header = (tag == tagUseCount && !haveCount) || (tag == tagEncodings && !haveEncodings);
        if (header && size == 2 && Read(word, 2) == 2) {
            // Low byte first, as __EncodeFile and __Close write it: 05 00 is 5.
            const unsigned short value = (unsigned short)(word[0] | (word[1] << 8));
            if (tag == tagUseCount) {
                m_wUseCount = value;
                haveCount = true;
            } else {
                m_wEncodings = value;
                haveEncodings = true;
            }
            AscendField();
            // Moves on only while header fields come without a gap. A use count found after
            // another field is still read, but must not shift the start past a description.
            if (leading)
                m_dwBodyPos = GetPosition();
            continue;
        }
        leading = false;
        if (tag != tagUseCount && tag != tagEncodings)
            described = true;
        if (!AscendField())
            break;
    }
    // Without a target this only reads the description, which fills in name, text and length and
    // refuses a package that has none readable.
    if (!__DecodeFile(NULL)) {
        // Saved because __Close may record an error of its own.
        const CGlbExc error = m_error;
        __Close();
        m_error = error;
        return 0;
    }
    return 1;
}

int CBftFile::__Close()
{
    // Closing a package that is not open succeeds, so repeated calls are harmless.
    if (!m_bOpen) {
        Clear();
        return 1;
    }
    int ok = 1;
    if (m_bUseCountChanged) {
        // Back to the start of the package; the use-count field of two bytes takes the count.
        while (AscendField()) {
        }
        bool written = false;
        uint32_t tag = 0, size = 0;
        if (Seek(int32_t(GetDataOffset()), 0) == GetDataOffset() && DescendField(&tag, &size) &&
            tag == tagPackage) {
            while (DescendField(&tag, &size)) {
                // The same choice as in __Open, the first use-count field of two bytes, so the
                // count returns to where it was read.
                if (tag == tagUseCount && size == 2) {
                    const unsigned char word[2] = {(unsigned char)m_wUseCount, (unsigned char)(m_wUseCount >> 8)};
                    written = Write(word, 2) == 2;
                    break;
                }
                AscendField();
            }
        }
        if (!written)
            ok = Fail(VLERR_ACCESS_DENIED);
    }
    // Close() stands first so that it runs even after a failed count; testing ok then keeps the
    // earlier error.
    if (!Close() && ok)
        ok = Fail(m_bCreated ? VLERR_DISK_FULL : VLERR_ACCESS_DENIED);
    if (m_bCreated) {
        // Only a whole package takes the package's name.
        if (ok && m_bEncoded && !ReplaceFile(m_strScratch, m_strPath))
            ok = Fail(VLERR_ACCESS_DENIED);
        // Runs after Close() and before Clear(), which empties the scratch path.
        if (!ok || !m_bEncoded)
            RemoveFile(m_strScratch);
    }
    Clear();
    return ok;
}

// ---- Packaging ----

int CBftFile::__EncodeFile(const char* path)
{
    if (!m_bOpen || !m_bCreated || m_bEncoded)
        return Fail(VLERR_NOT_SUPPORTED);
    int ok = 0;
    CFile data;
    CFileException openError;
    if (!path || !data.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &openError)) {
        if (!path)
            Fail(VLERR_FILE_NOT_FOUND);
        else
            FailWith(&openError);
    } else {
        try {
            const char* name = BaseName(path);
            // Taken once and used in every description and as the size of the data field, so the
            // copy below must deliver exactly this many bytes.
            const uint32_t length = data.GetLength();
            const unsigned char encodings[2] = {(unsigned char)m_wEncodings, (unsigned char)(m_wEncodings >> 8)};
            bool written = Seek(int32_t(m_dwBodyPos), 0) == m_dwBodyPos && CreateField(tagEncodings, 2) &&
                           Write(encodings, 2) == 2 && AscendField();
            struct { unsigned bit; uint32_t tag; std::string bytes; } forms[] = {
                {encCompact, tagCompact, BuildCompact(name, length)},
                {encBer, tagBer, BuildBer(name, length)},
                {encText, tagText, BuildText(name, length)},
                {encBare, tagBare, std::string()},
            };
            // One field per chosen form, all describing the single data field that follows. After
            // a failed write the remaining forms are skipped.
            for (const auto& f : forms) {
                if (!written || !(m_wEncodings & f.bit))
                    continue;
                written = CreateField(f.tag, uint32_t(f.bytes.size())) &&
                          (f.bytes.empty() || Write(f.bytes.data(), unsigned(f.bytes.size())) == f.bytes.size()) &&
                          AscendField();
            }
            written = written && CreateField(tagData, length);
            bool cancelled = false, shortRead = false;
            unsigned char block[kBlock];
            for (uint32_t done = 0; written && done < length;) {
                // A file of 1200 bytes goes in blocks of 512, 512 and 176; an empty file skips the
                // loop.
                const unsigned want = length - done < kBlock ? unsigned(length - done) : kBlock;
                const unsigned got = data.Read(block, want);
                if (got != want) {
                    shortRead = true;
                    break;
                }
                written = Write(block, got) == got;
                done += got;
                if (m_pJob->Poll()) {
                    cancelled = true;
                    break;
                }
            }
            if (shortRead) {
                Fail(VLERR_END_OF_FILE);   // the file shrank while it was read
            } else if (cancelled) {
                CException cancel;
                FailWith(&cancel);
            } else if (!written || !AscendField()) {
                Fail(VLERR_DISK_FULL);
            } else {
                m_FileName = SafeFileName(name);
                m_dwFileLength = length;
                // Set only once the data field is closed; __Close gives the package its real name
                // on the strength of this flag.
                m_bEncoded = 1;
                ok = 1;
            }
        } catch (CException* e) {
            FailWith(e);
            e->Delete();
        }
        data.Abort();
    }
    if (!ok) {
        // A package that does not hold the whole file is no package: none is left.
        const CGlbExc error = m_error;
        __Close();
        m_error = error;
    }
    return ok;
}

// ---- Restoring ----

int CBftFile::CopyData(const char* target, uint32_t available)
{
    // A known length the package does not hold is a truncated package: nothing is written.
    if (m_dwFileLength != unknownLength && m_dwFileLength > available)
        return Fail(VLERR_END_OF_FILE);
    // Bytes beyond a known length are ignored.
    const uint32_t length = m_dwFileLength != unknownLength ? m_dwFileLength : available;
    // The file is written under a scratch name and takes the target's name when it is whole,
    // so a file already there stays as it was when the restore fails.
    const CString scratch = ScratchName(target);
    CFile out;
    CFileException openError;
    if (!out.Open(scratch, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &openError))
        return FailWith(&openError);
    int ok = 0;
    try {
        unsigned char block[kBlock];
        bool cancelled = false, shortRead = false;
        for (uint32_t done = 0; done < length;) {
            const unsigned want = length - done < kBlock ? unsigned(length - done) : kBlock;
            const unsigned got = Read(block, want);
            if (got != want) {
                shortRead = true;
                break;
            }
            out.Write(block, got);
            done += got;
            if (m_pJob->Poll()) {
                cancelled = true;
                break;
            }
        }
        // On the device before it takes the file's name (a failed flush throws).
        if (!shortRead && !cancelled)
            out.Flush();
        // Closed before the rename and inside the try, so an error on closing also counts as a
        // failed restore.
        out.Close();
        if (shortRead) {
            Fail(VLERR_END_OF_FILE);
        } else if (cancelled) {
            CException cancel;
            FailWith(&cancel);
        } else if (!ReplaceFile(scratch, target)) {
            Fail(VLERR_ACCESS_DENIED);
        } else {
            ok = 1;
        }
    } catch (CException* e) {
        FailWith(e);
        e->Delete();
        out.Abort();
    }
    if (!ok)
        RemoveFile(scratch);
    return ok;
}

// With a null path only the name, text and length are refreshed. The target is the caller's path;
// the name in the package is not used to choose it.
int CBftFile::__DecodeFile(const char* path)
{
    if (!m_bOpen || m_bCreated)
        return Fail(VLERR_NOT_SUPPORTED);
    // Only the package field is open here.
    while (AscendField()) {
    }
    uint32_t tag = 0, size = 0;
    if (Seek(int32_t(GetDataOffset()), 0) != GetDataOffset() || !DescendField(&tag, &size) || tag != tagPackage)
        return Fail(VLERR_INVALID_FORMAT);
    if (Seek(int32_t(m_dwBodyPos), 0) != m_dwBodyPos)
        return Fail(VLERR_INVALID_FORMAT);
    // When several forms are present the order is BER, compact, text, bare: a package with both
    // the compact and the BER bit is read through BER. The others are not tried if that one is
    // missing.
    uint32_t odd;
    if (m_wEncodings & encBer)
        odd = tagBer;
    else if (m_wEncodings & encCompact)
        odd = tagCompact;
    else if (m_wEncodings & encText)
        odd = tagText;
    else
        odd = tagBare;
    bool found = false;
    while (DescendField(&tag, &size)) {
        // The form's own tag keeps its data in a separate field, the tag one below has it after
        // the description.
        if (tag == odd || tag == odd - 1) {
            found = true;
            break;
        }
        AscendField();
    }
    if (!found)
        return Fail(VLERR_INVALID_FORMAT);
    Description d;
    if (int e = ReadDescription(tag, size, d)) {
        AscendField();
        return Fail(e);
    }
    m_FileName = SafeFileName(d.name.c_str());
    m_UserText = d.text.c_str();
    m_dwFileLength = d.length;
    if (!path) {
        AscendField();
        return 1;
    }
    uint32_t available;
    if (tag == odd) {
        // The data field is looked for after the description, so it must follow it in the package.
        AscendField();
        found = false;
        while (DescendField(&tag, &size)) {
            if (tag == tagData) {
                found = true;
                break;
            }
            AscendField();
        }
        if (!found)
            return Fail(VLERR_INVALID_FORMAT);
        available = size;
    } else {
        // The first test also keeps the subtraction below from wrapping. With a field of 1000
        // bytes and a description of 40, 960 are available.
        if (d.dataOffset > size || Seek(int32_t(d.dataOffset), 0) != d.dataOffset) {
            AscendField();
            return Fail(VLERR_INVALID_FORMAT);
        }
        available = size - d.dataOffset;
    }
    const int ok = CopyData(path, available);
    // Leaves the data field whether or not the copy worked, so the package can be decoded again.
    AscendField();
    return ok;
}
