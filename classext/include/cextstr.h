// The string classes of the class-extension library: the framework string with code-page
// conversion, case, tokens and formatting (CAnsiString), paths (CPathString), comma-separated
// quoted fields (CDelimString), string resources (CResString), heap texts returned across
// modules (CGlobalString) and the scrambler of stored passwords (CCryptString).
#pragma once

#include "cextver.h"
#include <afx.h>

class CEXT_API CAnsiString : public CString
{
public:
    CAnsiString() {}
    CAnsiString(const char* text) : CString(text) {}
    CAnsiString(const CString& text) : CString(text) {}
    CAnsiString(const CAnsiString& text) : CString(text) {}
    // Copies length characters, then cuts the text at its first NUL.
    CAnsiString(const char* text, int length);

    CAnsiString& operator=(const char* text) { CString::operator=(text); return *this; }
    CAnsiString& operator=(const CString& text) { CString::operator=(text); return *this; }
    CAnsiString& operator=(const CAnsiString& text) { CString::operator=(text); return *this; }

    void ReleaseBuffer(int length = -1) { CString::ReleaseBuffer(length); }

    CAnsiString& CharToOemA();
    CAnsiString& OemToCharA();
    CAnsiString& MakeUpper();
    CAnsiString& MakeLower();
    CAnsiString GetUpper() const;
    CAnsiString GetLower() const;
    int Collate(const char* text) const { return CString::Collate(text); }
    int CollateNoCase(const char* text) const { return CString::CollateNoCase(text); }
    // Index of the first occurrence, comparing upper-case copies; -1 when absent.
    int FindNoCase(const char* text) const;
    // Copies length bytes, then cuts the text at its first NUL.
    CAnsiString& SetBuffer(const char* data, int length);
    // wsprintf rules into a buffer of 1,024 characters; a longer result is cut there.
    CAnsiString& AFX_CDECL Format(const char* format, ...);
    CAnsiString& AFX_CDECL Format(UINT id, ...);
    CAnsiString& FormatV(const char* format, va_list args);
    // Removes spaces and NULs at the end, then spaces at the start (tabs stay).
    CAnsiString& TrimSpaces();
    // Removes and returns the leading run of non-delimiters (null: a single space), then skips
    // at most maxSkip delimiters (-1: all that follow in a row).
    CAnsiString GetToken(const char* delimiters = nullptr, int maxSkip = -1);

    enum { formatBufferSize = 1024 };
};

class CEXT_API CPathString : public CAnsiString
{
public:
    enum { maxPath = 260 };

    CPathString() {}
    CPathString(const char* text) : CAnsiString(text) {}
    CPathString(const CString& text) : CAnsiString(text) {}
    CPathString(const CAnsiString& text) : CAnsiString(text) {}
    CPathString(const CPathString& text) : CAnsiString(text) {}
    CPathString(const char* text, int length) : CAnsiString(text, length) {}

    CPathString& operator=(const char* text) { CString::operator=(text); return *this; }
    CPathString& operator=(const CString& text) { CString::operator=(text); return *this; }
    CPathString& operator=(const CPathString& text) { CString::operator=(text); return *this; }

    // The absolute form of path (of the own text when null), at most 260 characters; a
    // directory, a bare drive or the empty path keeps a trailing separator. 0 when the path
    // cannot be made absolute; the text is then unchanged.
    int Normalize(const char* path = nullptr);
    CAnsiString CurrDirectory();
    int GotoDirectory() const;

    CAnsiString GetDriveName() const;
    CAnsiString GetDirName() const;
    CAnsiString GetBaseName() const;
    CAnsiString GetExtension() const;
    CAnsiString GetFileName() const;
    CAnsiString GetDirectory() const;
    int HasExtension(const char* extension) const;

    // 1 when opening the path would reach a device rather than a file: a file name (folder
    // removed, extension and trailing blanks ignored) of CON, PRN, AUX, NUL, COM1-COM9,
    // LPT1-LPT9, CLOCK$, CONIN$ or CONOUT$, in any case, or a path in the device namespace
    // (beginning "\\.\"). Reading such a "file" can wait for ever.
    static int IsDeviceName(const char* path);

private:
    void Split(int& driveEnd, int& dirEnd, int& dot) const;
};

class CEXT_API CDelimString : public CAnsiString
{
public:
    CDelimString() {}
    CDelimString(const char* text) : CAnsiString(text) {}
    CDelimString(const CString& text) : CAnsiString(text) {}
    CDelimString(const CDelimString& text) : CAnsiString(text) {}

    CDelimString& operator=(const char* text) { CString::operator=(text); return *this; }
    CDelimString& operator=(const CString& text) { CString::operator=(text); return *this; }
    CDelimString& operator=(const CDelimString& text) { CString::operator=(text); return *this; }

    // Appends one field, always quoted, inner quotes doubled, after a comma when not empty.
    const CAnsiString& PutField(const char* text);
    // Removes and returns the first field; the text keeps what follows its comma.
    CAnsiString GetField();
    // The field of text (length characters) that starts at pos, read as GetField reads the
    // first one, into field (in its own buffer when that is large enough); pos moves past
    // the field's comma (to length after the last field). A caller that takes every field of
    // a line this way leaves the line as it is and may make one buffer serve for them all.
    static void TakeField(const char* text, int length, int& pos, CString& field);
    // The same field written to out, which has room for length - pos characters (a field is
    // never longer than what is left of its line); its length.
    static int TakeField(const char* text, int length, int& pos, char* out);
};

class CEXT_API CResString : public CAnsiString
{
public:
    // The string resource id through the framework's resource search; empty when missing.
    explicit CResString(UINT id);
    CResString(const CResString& text) : CAnsiString(text) {}
    CResString& operator=(const CResString& text) { CString::operator=(text); return *this; }
    CResString& operator=(const char* text) { CString::operator=(text); return *this; }
    CResString& operator=(const CString& text) { CString::operator=(text); return *this; }
};

// A text held as one plain NUL-terminated block of the run-time library's heap (shared by
// every module), so that exported functions can return it by value. Null is the empty text.
class CEXT_API CGlobalString
{
public:
    CGlobalString() : m_text(nullptr) {}
    CGlobalString(const char* text) : m_text(nullptr) { Copy(text, false); }
    CGlobalString(const CGlobalString& other) : m_text(nullptr) { Copy(other.m_text, false); }
    ~CGlobalString() { Free(); }

    void Empty() { Free(); }
    CGlobalString& operator=(const char* text) { Copy(text, true); return *this; }
    CGlobalString& operator=(const CGlobalString& other) { Copy(other.m_text, true); return *this; }

    operator const char*() const { return m_text ? m_text : ""; }
    int IsEmpty() const { return m_text == nullptr; }
    unsigned GetLength() const;
    char* GetBufferSetLength(unsigned length);

    void CharToOemA();
    void OemToCharA();
    void MakeUpper();
    void MakeLower();
    CGlobalString GetUpper() const;
    CGlobalString GetLower() const;

private:
    static char* Alloc(unsigned size);
    // Replaces the text by a copy of text (an empty text is stored as null). The new block is
    // made before the old one is released, so a string may be assigned its own text.
    void Copy(const char* text, bool throwOnFailure);
    void Free();

    char* m_text;
};

// Scrambler of the passwords the suite stores itself (version 1). The same routine
// scrambles and unscrambles; the length never changes.
class CEXT_API CCryptString : public CString
{
public:
    enum { version = 1 };

    CCryptString() {}
    CCryptString(const CString& text) : CString(text) {}
    CCryptString(const char* text) : CString(text) {}
    CCryptString(char ch, int repeat) : CString(ch, repeat) {}
    CCryptString(const char* text, int length) : CString(text, length) {}

    CCryptString& operator=(const char* text) { CString::operator=(text); return *this; }
    CCryptString& operator=(const CString& text) { CString::operator=(text); return *this; }

    static uint16_t GetVersion() { return version; }
    void Encrypt();
    // Unscrambles when version is 1; any other version leaves the text as it is.
    void Decrypt(uint16_t textVersion);

    // The key sequence: a fixed start and a rule on the previous key alone. Every key lies in
    // 1..31 and is never a tab, line feed or carriage return, so no character that can be
    // typed into a password (tab, CR, LF and everything from the space up) scrambles to a
    // zero byte, and a scrambled password survives being stored as a C string.
    static unsigned char FirstKey() { return 0x15; }
    static unsigned char NextKey(unsigned char key);

private:
    void Scramble();
};
