// Cover sheet data: its texts, their fields in tagged files and cover sheet files.
#include "coversheet.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

// Line breaks don't count as blank, so SetText keeps them at either end of a text.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A drive letter alone counts as a folder: "C:logo.bmp" passes, "logo.bmp" does not.
bool HasFolder(const char* path)
{
    return strchr(path, '\\') || strchr(path, '/') || strchr(path, ':');
}

}  // namespace

CCoverSheetData::CCoverSheetData() : m_bFlag(0), m_bChanged(0), m_nPageCount(0), m_nLastError(0) {}

// Leaves m_nLastError as it is, so Load has to zero it separately, and ReadFields can reset the
// texts and then record its error.
void CCoverSheetData::Reset()
{
    m_bFlag = 0;
    m_bChanged = 0;
    m_nPageCount = 0;
    m_LogoPath.Empty();
    m_CoverFilePath.Empty();
    m_RecipientName.Empty();
    m_RecipientCompany.Empty();
    m_RecipientFax.Empty();
    m_Sender.Empty();
    m_Callback.Empty();
    m_CCText.Empty();
    m_Subject.Empty();
    m_Memo.Empty();
}

// Unlike Reset, this counts as an edit and leaves the data marked as changed.
void CCoverSheetData::Clear()
{
    Reset();
    m_bChanged = 1;
}

void CCoverSheetData::CopyFrom(const CCoverSheetData* other)
{
    // Copying from itself must stop here, as Clear would empty the source before its texts are
    // read.
    if (!other || other == this)
        return;
    Clear();
    m_LogoPath = other->m_LogoPath;
    m_CoverFilePath = other->m_CoverFilePath;
    m_RecipientName = other->m_RecipientName;
    m_RecipientCompany = other->m_RecipientCompany;
    m_RecipientFax = other->m_RecipientFax;
    m_Sender = other->m_Sender;
    m_Callback = other->m_Callback;
    m_CCText = other->m_CCText;
    m_Subject = other->m_Subject;
    m_Memo = other->m_Memo;
    m_bFlag = other->m_bFlag;
    // Replaces the mark set by Clear, so the copy counts as changed only if its source does.
    m_bChanged = other->m_bChanged;
}

// Shared by the setters. A null text is taken as empty, and m_bChanged is set only when the stored
// text really differs after trimming: setting " Rossi" over "Rossi" changes nothing.
void CCoverSheetData::SetText(CGlobalString& field, const char* text, bool trim)
{
    std::string t = text ? text : "";
    if (trim) {
        size_t first = 0, last = t.size();
        // "\t Rossi " has 8 characters and gives first = 2 and last = 7, so 5 are kept. In a text
        // of blanks only, first reaches the end and the result is empty.
        while (first < last && IsBlank(t[first]))
            ++first;
        while (last > first && IsBlank(t[last - 1]))
            --last;
        t = t.substr(first, last - first);
    }
    if (strcmp(field, t.c_str()) != 0) {
        field = t.c_str();
        m_bChanged = 1;
    }
}

// Of these setters only those for the recipient's name and company trim; the others store blanks
// at both ends as given.
void CCoverSheetData::SetLogoPath(const char* text) { SetText(m_LogoPath, text, false); }
void CCoverSheetData::SetRecipientName(const char* text) { SetText(m_RecipientName, text, true); }
void CCoverSheetData::SetRecipientCompany(const char* text) { SetText(m_RecipientCompany, text, true); }
void CCoverSheetData::SetRecipientFaxNumber(const char* text) { SetText(m_RecipientFax, text, false); }
void CCoverSheetData::SetSender(const char* text) { SetText(m_Sender, text, false); }
void CCoverSheetData::SetCallbackNumber(const char* text) { SetText(m_Callback, text, false); }
void CCoverSheetData::SetSubject(const char* text) { SetText(m_Subject, text, false); }
void CCoverSheetData::SetMemo(const char* text) { SetText(m_Memo, text, false); }

// Stops at the first failure and returns 0; fields already written stay in the file.
int CCoverSheetData::WriteFields(CTaggedFile& file) const
{
    const struct { uint32_t tag; const CGlobalString* text; } texts[] = {
        {tagLogo, &m_LogoPath},           {tagCoverFile, &m_CoverFilePath},
        {tagRecipientName, &m_RecipientName}, {tagRecipientCompany, &m_RecipientCompany},
        {tagSender, &m_Sender},           {tagCallback, &m_Callback},
        {tagCC, &m_CCText},               {tagSubject, &m_Subject},
        {tagMemo, &m_Memo},               {tagRecipientFax, &m_RecipientFax},
    };
    for (const auto& t : texts) {
        // An empty text gets no field; ReadFields starts from empty texts, so a missing field
        // reads back the same.
        if (t.text->IsEmpty())
            continue;
        // The length excludes the ending zero byte, which ReadFields supplies again.
        const unsigned length = t.text->GetLength();
        if (!file.CreateField(t.tag, length) || file.Write((const char*)*t.text, length) != length ||
            !file.AscendField())
            return 0;
    }
    // The flag is stored as a field without data: its presence alone means 1.
    if (m_bFlag && (!file.CreateField(tagFlag, 0) || !file.AscendField()))
        return 0;
    return 1;
}

// Expects the file to stand inside the cover sheet field, where Load puts it. Texts are assigned
// directly, not through SetText, so the data ends up unchanged.
int CCoverSheetData::ReadFields(CTaggedFile& file)
{
    Reset();
    uint32_t tag = 0, size = 0;
    while (file.DescendField(&tag, &size)) {
        CGlobalString* text = nullptr;
        switch (tag) {
        case tagLogo: text = &m_LogoPath; break;
        case tagCoverFile: text = &m_CoverFilePath; break;
        case tagRecipientName: text = &m_RecipientName; break;
        case tagRecipientCompany: text = &m_RecipientCompany; break;
        case tagSender: text = &m_Sender; break;
        case tagCallback: text = &m_Callback; break;
        case tagCC: text = &m_CCText; break;
        case tagSubject: text = &m_Subject; break;
        case tagMemo: text = &m_Memo; break;
        case tagRecipientFax: text = &m_RecipientFax; break;
        case tagFlag: m_bFlag = 1; break;
        // Unknown tags are passed over without an error.
        default: break;
        }
        if (text && size) {
            // The extra zero byte ends a text that fills its whole field.
            std::vector<char> bytes(size_t(size) + 1, '\0');
            if (file.Read(bytes.data(), size) != size) {
                // Drops the fields read so far, so a failed read never leaves half a cover sheet.
                Reset();
                m_nLastError = 22;
                return 0;
            }
            *text = bytes.data();   // a text ends at its first zero byte
        }
        // Closes every field, including those whose data was not read, before the next one is
        // looked for.
        file.AscendField();
    }
    // A field that claims more than the open field holds is damage, not the end.
    if (file.GetLastError() == CTaggedFile::errInvalidFormat) {
        Reset();
        m_nLastError = CTaggedFile::errInvalidFormat;
        return 0;
    }
    return 1;
}

// The old data is gone even when loading fails; m_nLastError then tells why.
int CCoverSheetData::Load(const char* path)
{
    Reset();
    m_nLastError = 0;
    CTaggedFile file;
    if (!path || !file.Open(path, 0)) {
        // A null path never reaches Open, so the file may have no error of its own to report.
        m_nLastError = file.GetLastError() ? file.GetLastError() : unsigned(CTaggedFile::errAccessDenied);
        return 0;
    }
    uint32_t tag = 0, size = 0;
    // The first field must be the cover sheet; it stays open because its inner fields hold the
    // texts.
    if (!file.DescendField(&tag, &size) || tag != tagCoverSheet) {
        m_nLastError = CTaggedFile::errInvalidFormat;
        file.Close();
        return 0;
    }
    if (!ReadFields(file)) {
        file.Close();
        return 0;
    }
    file.Close();
    // The path just opened wins over any path stored in the file.
    m_CoverFilePath = path;
    // A bare logo name is taken to lie beside the cover sheet file.
    if (!m_LogoPath.IsEmpty() && !HasFolder(m_LogoPath)) {
        std::string folder = path;
        const size_t cut = folder.find_last_of("\\/:");
        // Keeps the separator: for "C:\fax\a.cv" cut is 6 and the folder "C:\fax\", so "logo.bmp"
        // becomes "C:\fax\logo.bmp". Without a separator the name stays bare.
        folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
        m_LogoPath = (folder + (const char*)m_LogoPath).c_str();
    }
    return 1;
}
