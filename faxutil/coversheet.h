// CCoverSheetData: the texts of a cover page (logo image, recipient name, company and fax
// number, sender, callback number, CC text, subject, memo), read from cover sheet files
// ("name.CVR", outermost field 0xF0525643), edited by the send dialogs and kept inside job
// files. Each text is stored as a field of its own, only when it is not empty.
#pragma once

#include <afx.h>
#include <stdint.h>

#include "cextstr.h"
#include "taggedfile.h"
#include "utilver.h"

class UTIL_API CCoverSheetData
{
public:
    enum : uint32_t {
        tagCoverSheet = 0xF0525643,   // outermost field of a cover sheet file
        tagLogo = 0x10000000,
        tagCoverFile = 0x1000000A,
        tagRecipientName = 0x10000014,
        tagRecipientCompany = 0x10000015,
        tagSender = 0x10000016,
        tagCallback = 0x10000017,
        tagCC = 0x10000018,
        tagSubject = 0x10000019,
        tagMemo = 0x1000001A,
        tagRecipientFax = 0x1000001B,
        tagFlag = 30,
    };

    CCoverSheetData();

    // Empties every text; flag, changed flag and page count 0.
    void Reset();
    // Reset, then marks the data changed.
    void Clear();
    // Clear, then the other's texts, flag and changed flag (nothing when other is null).
    void CopyFrom(const CCoverSheetData* other);

    // Each setter marks the data changed when the text differs from the one stored. Name and
    // company lose their leading and trailing blanks first.
    void SetLogoPath(const char* text);
    void SetRecipientName(const char* text);
    void SetRecipientCompany(const char* text);
    void SetRecipientFaxNumber(const char* text);
    void SetSender(const char* text);
    void SetCallbackNumber(const char* text);
    void SetSubject(const char* text);
    void SetMemo(const char* text);

    const char* GetLogoPath() const { return m_LogoPath; }
    const char* GetCoverFilePath() const { return m_CoverFilePath; }
    const char* GetRecipientName() const { return m_RecipientName; }
    const char* GetRecipientCompany() const { return m_RecipientCompany; }
    const char* GetRecipientFaxNumber() const { return m_RecipientFax; }
    const char* GetSender() const { return m_Sender; }
    const char* GetCallbackNumber() const { return m_Callback; }
    const char* GetCCText() const { return m_CCText; }
    const char* GetSubject() const { return m_Subject; }
    const char* GetMemo() const { return m_Memo; }

    // Pages of the fax without the cover page (set by the transaction code).
    int GetPageCount() const { return m_nPageCount; }
    void SetPageCount(int count) { m_nPageCount = count; }
    int GetFlag() const { return m_bFlag; }
    void SetFlag(int flag) { m_bFlag = flag ? 1 : 0; }
    int IsChanged() const { return m_bChanged; }
    void SetChanged(int changed) { m_bChanged = changed ? 1 : 0; }

    // Writes the fields into the open field of the file. 1, or 0 when a write failed.
    int WriteFields(CTaggedFile& file) const;
    // Reset, then reads the fields up to the end of the open field (unknown ones are
    // skipped). 0 when a field is damaged: the data is then reset.
    int ReadFields(CTaggedFile& file);
    // Reads a cover sheet file; the cover sheet file path becomes path and a logo named
    // without a folder is taken from path's folder. 1 on success; 0 on any failure, with the
    // data reset and the error number in GetLastError (14 the file cannot be opened, 23 it is
    // no cover sheet or is damaged).
    int Load(const char* path);
    unsigned GetLastError() const { return m_nLastError; }

private:
    void SetText(CGlobalString& field, const char* text, bool trim);

    int m_bFlag;
    int m_bChanged;
    int m_nPageCount;
    CGlobalString m_LogoPath;
    CGlobalString m_CoverFilePath;
    CGlobalString m_RecipientName;
    CGlobalString m_RecipientCompany;
    CGlobalString m_RecipientFax;
    CGlobalString m_Sender;
    CGlobalString m_Callback;
    CGlobalString m_CCText;
    CGlobalString m_Subject;
    CGlobalString m_Memo;
    unsigned m_nLastError;
};
