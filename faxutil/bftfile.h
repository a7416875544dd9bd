// CBftFile: a binary file transfer package. One data file of any kind travels the fax path
// as a tagged file "name.BFT" that holds the file's bytes and a description of the file (its
// name, its length, an implementation string and optionally a text for the user) in up to
// four alternative encodings, so that a receiver that understands any one of them can
// restore the file:
//
//   0xF0544642 package
//     0x20000000  uint16 use count (jobs that still refer to the package)
//     0x00000001  uint16 encodings present: 1 compact, 2 BER, 4 text, 8 bare
//     11, 21, 31, 41  the compact, BER, text and bare descriptions
//     100         the data file's bytes
//
// A reader also takes fields 10, 20, 30 and 40: the same descriptions with the data following
// them inside the same field.
//
// Calling order: to package, __Open(package, 1), __EncodeFile(data file), __Close; to
// restore, __Open(package, 0), read the name and the length, __DecodeFile(target), __Close;
// to count users, __Open(package, 0), SetUseCount, __Close.
//
// Results are 1 for success and 0 for failure with the failure in m_error; nothing throws.
#pragma once

#include <afx.h>
#include <stdint.h>

#include <string>

#include "cextstr.h"
#include "errexc.h"
#include "taggedfile.h"
#include "utilver.h"

class CBftJob;

class UTIL_API CBftFile : public CTaggedFile
{
public:
    enum : uint32_t {
        tagPackage = 0xF0544642,
        tagUseCount = 0x20000000,
        tagEncodings = 0x00000001,
        tagCompact = 11,
        tagBer = 21,
        tagText = 31,
        tagBare = 41,
        tagData = 100,
    };
    // Bits of the encodings word.
    enum { encCompact = 1, encBer = 2, encText = 4, encBare = 8, encAll = 15 };
    // Texts longer than this are cut (names in the compact form, the user-visible text).
    enum { maxNameLength = 256, maxUserTextLength = 256 };

    CBftFile();
    ~CBftFile();

    // The extension must be "BFT" (error 24). Creating writes into a scratch file beside the
    // package, which takes the package's name only when __EncodeFile succeeded and the
    // package is closed; reading also decodes the description (name, length, text).
    int __Open(const char* path, int create);
    // Stores a changed use count, closes the file and clears name, text, use count and length.
    // A package being created that holds no complete data file is discarded.
    int __Close();
    // Packages the data file at path (opened for reading only) into a package being created.
    int __EncodeFile(const char* path);
    // Restores the data file into path; a null path decodes the description only. A target
    // that could not be completed is deleted.
    int __DecodeFile(const char* path);
    void SetUseCount(unsigned short count);

    unsigned short GetUseCount() const { return m_wUseCount; }
    // The data file's name without any folder and without characters a file name cannot
    // hold (empty when the package names none), its length (unknownLength when the package
    // does not say) and the text for the user.
    const char* GetFileName() const { return m_FileName; }
    uint32_t GetFileLength() const { return m_dwFileLength; }
    const char* GetUserText() const { return m_UserText; }
    void SetUserText(const char* text);
    void SetEncodings(unsigned short encodings) { m_wEncodings = encodings; }
    unsigned short GetEncodings() const { return m_wEncodings; }
    int IsPackageOpen() const { return m_bOpen; }

#if defined(_WIN32)
    // The job-status window asked for a cancel after every block copied.
    void SetJobWnd(HWND wnd);
    HWND GetJobWnd() const;
#endif

    // The description's forms as written into fields 11, 21 and 31 (for a data file of the
    // given name and length and the object's user-visible text).
    std::string BuildCompact(const char* name, uint32_t length) const;
    std::string BuildBer(const char* name, uint32_t length) const;
    std::string BuildText(const char* name, uint32_t length) const;

    // The name as a package may give it, reduced to a bare file name: no folder part, no
    // characters a file name cannot hold, never "." or "..".
    static CString SafeFileName(const char* name);

    static const uint32_t unknownLength = 0xFFFFFFFFu;
    // Written into the BER form's implementation element.
    static const char kImplementation[];

    CGlbExc m_error;
    CGlobalString m_FileName;
    CGlobalString m_UserText;
    uint32_t m_dwFileLength;

private:
    CBftFile(const CBftFile&) = delete;
    CBftFile& operator=(const CBftFile&) = delete;

    struct Description;
    int Fail(int error);
    int FailWith(CException* e);
    void Clear();
    int ReadDescription(uint32_t tag, uint32_t size, Description& d);
    int CopyData(const char* target, uint32_t available);

    CBftJob* m_pJob;          // the job link
    int m_bOpen;
    int m_bCreated;           // opened with create: the scratch file is being written
    int m_bEncoded;           // the data file was packaged whole
    int m_bUseCountChanged;
    unsigned short m_wUseCount;
    uint32_t m_dwBodyPos;     // inside the package field, just after the header fields
    unsigned short m_wEncodings;
    CString m_strPath;        // the package
    CString m_strScratch;     // the file being written while a package is created
};
