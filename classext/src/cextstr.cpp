// The string classes.
#include "cextstr.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#if defined(_WIN32)
#include <shlwapi.h>
#else
#include <unistd.h>
#endif

namespace {

// String helpers built on the framework string: formatting and trimming, path splitting and
// normalizing, comma-delimited fields, resource texts, malloc-held texts and a reversible
// scrambling. The path getters share one routine that finds the part boundaries and then cut the
// text at them. Delimited fields are read in two passes, one measuring and one writing, so the
// target buffer can be sized exactly. Most changing methods work in the string's own buffer and
// return the string itself, so calls can be chained.
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

#if !defined(_WIN32)
// The host's full-path rule: relative paths join the current directory; "." and ".." parts
// are resolved by name. 0 when the result does not fit.
int FullPath(const char* path, char* out, size_t size)
{
    char joined[4096];
    if (path[0] == '/') {
        if (strlen(path) >= sizeof joined)
            return 0;
        strcpy(joined, path);
    } else {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return 0;
        // snprintf returns the length it needed, so a value that reaches the buffer size means the
        // path was cut.
        if ((size_t)snprintf(joined, sizeof joined, "%s/%s", cwd, path) >= sizeof joined)
            return 0;
    }
    std::string result;
    const char* p = joined;
    std::string parts[512];
    int n = 0;
    while (*p) {
        while (IsSeparator(*p))
            ++p;
        const char* start = p;
        while (*p && !IsSeparator(*p))
            ++p;
        std::string part(start, p);
        if (part.empty() || part == ".")
            continue;
        // A ".." at the root has nothing to drop and is ignored. With "/srv/app" as current
        // directory, "../x/./y" becomes "/srv/x/y".
        if (part == "..") {
            if (n > 0)
                --n;
            continue;
        }
        if (n == 512)
            return 0;
        parts[n++] = part;
    }
    for (int i = 0; i < n; ++i)
        result += "/" + parts[i];
    if (result.empty())
        result = "/";
    // The size counts the terminator, so a result of exactly size characters does not fit.
    if (result.size() >= size)
        return 0;
    strcpy(out, result.c_str());
    return (int)result.size();
}
#endif

}  // namespace

// ---------------------------------------------------------------- CAnsiString

CAnsiString::CAnsiString(const char* text, int length)
{
    SetBuffer(text, length);
}

// Null data or a length of zero or less empties the string.
CAnsiString& CAnsiString::SetBuffer(const char* data, int length)
{
    if (data == nullptr || length <= 0) {
        Empty();
        return *this;
    }
    char* buffer = GetBuffer(length);
    memcpy(buffer, data, (size_t)length);
    buffer[length] = '\0';
    // With -1 the length is measured up to the first NUL, so five bytes "ab\0cd" leave a text of
    // length 2.
    CString::ReleaseBuffer(-1);
    return *this;
}

// <windows.h> maps the names AnsiToOem and OemToAnsi to CharToOemA and OemToCharA, so the
// framework string's conversions are called by their qualified names.
CAnsiString& CAnsiString::CharToOemA()
{
    CString::AnsiToOem();
    return *this;
}

CAnsiString& CAnsiString::OemToCharA()
{
    CString::OemToAnsi();
    return *this;
}

CAnsiString& CAnsiString::MakeUpper()
{
    CString::MakeUpper();
    return *this;
}

CAnsiString& CAnsiString::MakeLower()
{
    CString::MakeLower();
    return *this;
}

CAnsiString CAnsiString::GetUpper() const
{
    CAnsiString copy(*this);
    copy.MakeUpper();
    return copy;
}

CAnsiString CAnsiString::GetLower() const
{
    CAnsiString copy(*this);
    copy.MakeLower();
    return copy;
}

// Both sides are upper-cased in copies, so this string stays as it is. The index fits the original
// text too, since the conversion keeps the length. Null is searched for as an empty text.
int CAnsiString::FindNoCase(const char* text) const
{
    CAnsiString needle(text ? text : "");
    return GetUpper().Find((const char*)needle.MakeUpper());
}

// A null format gives an empty text, and a result longer than formatBufferSize - 1 characters is
// cut. The text is built in a local buffer first, so an argument may point into this very string.
CAnsiString& CAnsiString::FormatV(const char* format, va_list args)
{
    char buffer[formatBufferSize];
    buffer[0] = '\0';
    if (format != nullptr) {
#if defined(_WIN32)
        wvnsprintfA(buffer, formatBufferSize, format, args);
#else
        vsnprintf(buffer, formatBufferSize, format, args);
#endif
        // wvnsprintfA does not promise a terminator when the text is cut.
        buffer[formatBufferSize - 1] = '\0';
    }
    CString::operator=(buffer);
    return *this;
}

CAnsiString& AFX_CDECL CAnsiString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
    return *this;
}

// An id that cannot be loaded yields an empty format and so an empty text.
CAnsiString& AFX_CDECL CAnsiString::Format(UINT id, ...)
{
    CResString format(id);
    va_list args;
    va_start(args, id);
    FormatV(format, args);
    va_end(args);
    return *this;
}

// Removes spaces at both ends but no tabs or line ends; inner spaces stay. For "  ab " end stops
// at 4 and start at 2, which leaves "ab".
CAnsiString& CAnsiString::TrimSpaces()
{
    // A text can hold NULs only inside its buffer; trailing ones show as a shorter length.
    int end = GetLength();
    const char* p = *this;
    while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == '\0'))
        --end;
    int start = 0;
    while (start < end && p[start] == ' ')
        ++start;
    if (start == 0 && end == GetLength())
        return *this;
    CString::operator=(Mid(start, end - start));
    return *this;
}

// Returns the text before the first delimiter and removes it from this string, with at most
// maxSkip of the delimiters behind it; a negative maxSkip drops the whole run. "a,,b" cut at ","
// gives "a" and leaves ",b" for a maxSkip of 1, "b" for -1. Without a delimiter the whole text is
// the token and the string ends up empty.
CAnsiString CAnsiString::GetToken(const char* delimiters, int maxSkip)
{
    if (delimiters == nullptr)
        delimiters = " ";
    const char* p = *this;
    int length = GetLength();
    int end = 0;
    while (end < length && strchr(delimiters, p[end]) == nullptr)
        ++end;
    CAnsiString token(Left(end));
    int rest = end;
    while (rest < length && (maxSkip < 0 || rest - end < maxSkip)
           && strchr(delimiters, p[rest]) != nullptr)
        ++rest;
    CString::operator=(Mid(rest));
    return token;
}

// ---------------------------------------------------------------- CPathString

int CPathString::Normalize(const char* path)
{
    // Null means this string's own text. On a return of 0 the string keeps what it held, since it
    // is assigned only at the end.
    CString source(path ? CString(path) : CString(*this));
    char full[maxPath + 1];
#if defined(_WIN32)
    char* filePart = nullptr;
    DWORD n = GetFullPathNameA(source.IsEmpty() ? "." : (const char*)source, maxPath, full,
                               &filePart);
    if (n == 0 || n >= (DWORD)maxPath)
        return 0;
#else
    int n = FullPath(source.IsEmpty() ? "." : (const char*)source, full, maxPath);
    if (n == 0)
        return 0;
#endif
    int len = (int)strlen(full);
    int srcLen = source.GetLength();
    char last = srcLen ? source[srcLen - 1] : '\0';
    // A source that names a directory by its form (empty, or ending in a colon or separator) must
    // end in a separator, or GetDirectory would take its last part for a file name. FullPath drops
    // the trailing one: "docs/" under "/srv" comes back as "/srv/docs" and is made "/srv/docs/"
    // here.
    if ((srcLen == 0 || last == ':' || IsSeparator(last)) && len > 0 && !IsSeparator(full[len - 1])) {
        if (len + 1 >= maxPath)
            return 0;
#if defined(_WIN32)
        full[len++] = '\\';
#else
        full[len++] = '/';
#endif
        full[len] = '\0';
    }
    CString::operator=(full);
    return 1;
}

// Sets this string as well as returning it. The result ends in a separator, so a file name can be
// appended directly; if the system call fails, it is empty.
CAnsiString CPathString::CurrDirectory()
{
    char dir[maxPath + 2];
#if defined(_WIN32)
    DWORD n = GetCurrentDirectoryA(maxPath, dir);
    if (n == 0 || n >= (DWORD)maxPath)
        dir[0] = '\0';
#else
    if (getcwd(dir, maxPath) == nullptr)
        dir[0] = '\0';
#endif
    size_t len = strlen(dir);
    if (len > 0 && !IsSeparator(dir[len - 1])) {
#if defined(_WIN32)
        dir[len++] = '\\';
#else
        dir[len++] = '/';
#endif
        dir[len] = '\0';
    }
    CString::operator=(dir);
    return *this;
}

int CPathString::GotoDirectory() const
{
    // Only the part up to the last separator counts: "/srv/docs" changes to "/srv/", "/srv/docs/"
    // to docs itself. A bare file name has no directory part and returns 0.
    CAnsiString dir = GetDirectory();
    if (dir.IsEmpty())
        return 0;
#if defined(_WIN32)
    return SetCurrentDirectoryA(dir) ? 1 : 0;
#else
    return chdir(dir) == 0 ? 1 : 0;
#endif
}

// Finds the offsets the getters cut at, with driveEnd <= dirEnd <= dot. "C:\dir.x\file.tar.gz"
// gives 2, 9 and 17: the last dot of the file name counts, and a dot in a directory name does not.
// Without a dot, dot equals the length.
void CPathString::Split(int& driveEnd, int& dirEnd, int& dot) const
{
    const char* p = *this;
    int length = GetLength();
    driveEnd = (length >= 2 && p[1] == ':') ? 2 : 0;
    dirEnd = driveEnd;
    for (int i = driveEnd; i < length; ++i)
        if (IsSeparator(p[i]))
            dirEnd = i + 1;
    dot = length;
    for (int i = length - 1; i >= dirEnd; --i)
        if (p[i] == '.') {
            dot = i;
            break;
        }
}

CAnsiString CPathString::GetDriveName() const
{
    int drive, dir, dot;
    Split(drive, dir, dot);
    return Left(drive);
}

// Excludes the drive; GetDirectory returns drive and directory together.
CAnsiString CPathString::GetDirName() const
{
    int drive, dir, dot;
    Split(drive, dir, dot);
    return Mid(drive, dir - drive);
}

// A name that starts with its only dot, such as ".profile", has an empty base name and the
// extension "profile".
CAnsiString CPathString::GetBaseName() const
{
    int drive, dir, dot;
    Split(drive, dir, dot);
    return Mid(dir, dot - dir);
}

int CPathString::IsDeviceName(const char* path)
{
    if (path == nullptr)
        return 0;
    // The tests run left to right and stop at the first mismatch, so a short path is not read past
    // its terminator.
    if ((path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/') &&
        path[2] == '.' && (path[3] == '\\' || path[3] == '/'))
        return 1;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    size_t n = 0;
    // An extension or trailing spaces do not hide a device: "C:\tmp\nul.txt" is cut to "nul" and
    // matches NUL.
    while (name[n] != '\0' && name[n] != '.')
        ++n;
    while (n > 0 && name[n - 1] == ' ')
        --n;
    char upper[8] = {};
    // The longest name in the table has 7 characters, so anything longer cannot match, and the
    // zeroed buffer keeps a terminator for strcmp.
    if (n == 0 || n >= sizeof upper)
        return 0;
    for (size_t i = 0; i < n; ++i)
        upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? char(name[i] - 'a' + 'A') : name[i];
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    for (const char* d : devices)
        if (strcmp(upper, d) == 0)
            return 1;
    // Exactly four characters with a digit from 1 to 9: COM1 matches, COM0 and COM10 do not.
    return n == 4 && (strncmp(upper, "COM", 3) == 0 || strncmp(upper, "LPT", 3) == 0) && upper[3] >= '1' &&
           upper[3] <= '9';
}

CAnsiString CPathString::GetExtension() const
{
    int drive, dir, dot;
    Split(drive, dir, dot);
    // Without a dot, dot + 1 would lie beyond the end of the text. A name ending in a dot also
    // gives an empty extension.
    return dot < GetLength() ? Mid(dot + 1) : CAnsiString();
}

CAnsiString CPathString::GetFileName() const
{
    int drive, dir, dot;
    Split(drive, dir, dot);
    return Mid(dir);
}

CAnsiString CPathString::GetDirectory() const
{
    int drive, dir, dot;
    Split(drive, dir, dot);
    return Left(dir);
}

// Compares without regard to case. The extension is given without its dot, so "txt" can match and
// ".txt" cannot; null or an empty text matches a path that has no extension.
int CPathString::HasExtension(const char* extension) const
{
    CAnsiString wanted(extension ? extension : "");
    return GetExtension().MakeUpper() == (const char*)wanted.MakeUpper() ? 1 : 0;
}

// ---------------------------------------------------------------- CDelimString

const CAnsiString& CDelimString::PutField(const char* text)
{
    // The field is written straight into a buffer of its greatest length (every character a
    // quote, doubled), not grown a character at a time.
    const char* source = text ? text : "";
    const int length = (int)strlen(source);
    const int old = GetLength();
    // Room for the old text, a comma, two quotes and every character doubled. Appending a"b to an
    // empty string writes "a""b". An empty field is written as "", so the next call finds a
    // non-empty string and adds its comma.
    char* out = GetBuffer(old + 3 + 2 * length) + old;
    char* const start = out;
    if (old != 0)
        *out++ = ',';
    *out++ = '"';
    for (const char* p = source; *p; ++p) {
        if (*p == '"')
            *out++ = '"';
        *out++ = *p;
    }
    *out++ = '"';
    // The length is passed because no terminator was written behind the last quote.
    ReleaseBuffer(old + (int)(out - start));
    return *this;
}

namespace {

// Where a delimited field that starts at p (left characters) ends (at its comma, or at left)
// and how long it is unquoted; copy is where its text stands as it is, or null when quotes
// have to be taken out of it.
struct FieldScan
{
    int end;
    int size;
    const char* copy;
};

FieldScan ScanField(const char* p, int left)
{
    // The usual field, quoted and without a quote inside: its closing quote is found at once.
    if (p[0] == '"' && left >= 2) {
        const char* close = static_cast<const char*>(memchr(p + 1, '"', (size_t)left - 1));
        // The quote closes the field only if the text ends or a comma follows. For "ab",x the
        // close is at 3, giving end 4 and size 2. In "a""b" another quote follows, so the loop
        // below has to count.
        if (close != nullptr && (close + 1 == p + left || close[1] == ','))
            return FieldScan{(int)(close - p) + 1, (int)(close - p) - 1, p + 1};
    }
    int end = 0, size = 0, quotes = 0;
    for (bool quoted = false; end < left; ++end) {
        const char c = p[end];
        if (c == '"') {
            ++quotes;
            // A doubled quote inside quotes stands for one character: "a""b",c ends at 6 with size
            // 3. A comma ends the field only outside quotes, and a quote left open runs to the end
            // of the text.
            if (quoted && end + 1 < left && p[end + 1] == '"') {
                ++size;
                ++end;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            break;
        } else {
            ++size;
        }
    }
    if (quotes == 0)
        return FieldScan{end, size, p};
    if (quotes == 2 && p[0] == '"' && p[end - 1] == '"')
        return FieldScan{end, size, p + 1};   // quoted, no quote inside
    return FieldScan{end, size, nullptr};
}

// Writes the field's text (scan.size characters) to out.
void WriteField(const char* p, int left, const FieldScan& scan, char* out)
{
    if (scan.copy != nullptr) {
        memcpy(out, scan.copy, (size_t)scan.size);
        return;
    }
    // The quotes must be taken out by the same rules ScanField counted with, since out is sized
    // for scan.size characters and not checked here.
    bool quoted = false;
    for (int i = 0; i < scan.end; ++i) {
        if (p[i] == '"') {
            if (quoted && i + 1 < left && p[i + 1] == '"') {
                *out++ = '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else {
            *out++ = p[i];
        }
    }
}

}  // namespace

// Reads the field at pos and moves pos behind its comma, or to length after the last field. A
// caller can loop while pos < length; a call beyond that gives an empty field. field must not be
// the string that text points into, because its buffer is rewritten while text is read.
void CDelimString::TakeField(const char* text, int length, int& pos, CString& field)
{
    if (text == nullptr || pos < 0 || pos >= length) {
        pos = length > 0 ? length : 0;
        field.Empty();
        return;
    }
    const char* p = text + pos;
    const int left = length - pos;
    // One pass finds where the field ends and how long it is unquoted, the second writes it.
    const FieldScan scan = ScanField(p, left);
    // In "a,b" the first field ends at 1 and pos becomes 2; the second reaches the end and pos
    // becomes 3, the length.
    pos = scan.end < left ? pos + scan.end + 1 : length;
    if (scan.size == 0) {
        if (!field.IsEmpty()) {
            field.GetBuffer(0);
            field.ReleaseBuffer(0);
        }
        return;
    }
    WriteField(p, left, scan, field.GetBuffer(scan.size));
    field.ReleaseBuffer(scan.size);
}

// Writes to a plain buffer without a terminator and returns the number of characters. A field is
// no longer unquoted than as it stands, so length - pos bytes are enough. 0 means an empty field
// or the end of the text, which only pos before the call tells apart.
int CDelimString::TakeField(const char* text, int length, int& pos, char* out)
{
    if (text == nullptr || pos < 0 || pos >= length) {
        pos = length > 0 ? length : 0;
        return 0;
    }
    const char* p = text + pos;
    const int left = length - pos;
    const FieldScan scan = ScanField(p, left);
    pos = scan.end < left ? pos + scan.end + 1 : length;
    if (scan.size != 0)
        WriteField(p, left, scan, out);
    return scan.size;
}

CAnsiString CDelimString::GetField()
{
    const int length = GetLength();
    int pos = 0;
    CAnsiString field;
    TakeField(*this, length, pos, field);
    // What follows the comma moves to the front of this string's own buffer: no new string
    // for every field taken.
    if (pos < length) {
        const int left = length - pos;
        char* own = GetBuffer(length);
        // The ranges can overlap, hence memmove. From "a","b" the first field leaves pos at 4, and
        // the last 3 characters move to the front.
        memmove(own, own + pos, (size_t)left);
        ReleaseBuffer(left);
    } else {
        Empty();
    }
    return field;
}

// ---------------------------------------------------------------- CResString

CResString::CResString(UINT id)
{
    if (!LoadString(id))
        Empty();
}

// ---------------------------------------------------------------- CGlobalString

char* CGlobalString::Alloc(unsigned size)
{
    return static_cast<char*>(malloc(size));
}

void CGlobalString::Free()
{
    free(m_text);
    m_text = nullptr;
}

// Null and empty texts are both held as a null pointer. If memory runs out, the old text is kept
// when the call throws and dropped when it does not.
void CGlobalString::Copy(const char* text, bool throwOnFailure)
{
    char* block = nullptr;
    if (text != nullptr && *text != '\0') {
        size_t length = strlen(text);
        block = Alloc((unsigned)length + 1);
        if (block == nullptr) {
            if (throwOnFailure)
                AfxThrowMemoryException();
            Free();
            return;
        }
        memcpy(block, text, length + 1);
    }
    // Freed only after the new block is filled, so text may point into the old one.
    free(m_text);
    m_text = block;
}

unsigned CGlobalString::GetLength() const
{
    return m_text ? (unsigned)strlen(m_text) : 0;
}

// The old text is dropped, not carried over. The caller fills the length characters before the
// terminator; the block stays owned by this object.
char* CGlobalString::GetBufferSetLength(unsigned length)
{
    Free();
    char* block = Alloc(length + 1);
    if (block == nullptr)
        AfxThrowMemoryException();
    block[length] = '\0';
    m_text = block;
    return block;
}

namespace {

// Runs one of the framework string's in-place conversions over a plain text.
template <class Op> void Convert(char* text, Op op)
{
    if (text == nullptr)
        return;
    CString s(text);
    op(s);
    // The conversions keep the length (one byte per character in the ANSI code page).
    memcpy(text, (const char*)s, strlen(text));
}

}  // namespace

void CGlobalString::CharToOemA()
{
    Convert(m_text, [](CString& s) { s.AnsiToOem(); });
}

void CGlobalString::OemToCharA()
{
    Convert(m_text, [](CString& s) { s.OemToAnsi(); });
}

void CGlobalString::MakeUpper()
{
    Convert(m_text, [](CString& s) { s.MakeUpper(); });
}

void CGlobalString::MakeLower()
{
    Convert(m_text, [](CString& s) { s.MakeLower(); });
}

CGlobalString CGlobalString::GetUpper() const
{
    CGlobalString copy(*this);
    copy.MakeUpper();
    return copy;
}

CGlobalString CGlobalString::GetLower() const
{
    CGlobalString copy(*this);
    copy.MakeLower();
    return copy;
}

// ---------------------------------------------------------------- CCryptString

unsigned char CCryptString::NextKey(unsigned char key)
{
    do
        key = (unsigned char)((key * 7 + 5) % 31 + 1);
    while (key == '\t' || key == '\n' || key == '\r');
    return key;
}

// The key sequence depends on the position only, not on the text, so a second run restores the
// original: with key 4, 'A' (0x41) becomes 'E' (0x45), and 0x45 with key 4 is 'A' again.
void CCryptString::Scramble()
{
    int length = GetLength();
    if (length == 0)
        return;
    // The buffer is taken at full length: a byte that scrambles to zero stays part of the
    // text (only possible for a control character that no password holds).
    char* p = GetBuffer(length);
    unsigned char key = FirstKey();
    for (int i = 0; i < length; ++i) {
        p[i] = (char)((unsigned char)p[i] ^ key);
        key = NextKey(key);
    }
    // The explicit length matters: measuring up to the first NUL would cut the text at a byte that
    // became zero.
    CString::ReleaseBuffer(length);
}

// Nothing in the string marks it as scrambled, and a second call would undo the first; the caller
// has to keep the version that Decrypt asks for.
void CCryptString::Encrypt()
{
    Scramble();
}

void CCryptString::Decrypt(uint16_t textVersion)
{
    // Text of another version is left as it stands, since running the keys over it would garble
    // it.
    if (textVersion == version)
        Scramble();
}
