// Merging arriving entries into a phone book, and reading a text file of record lines.
#include "pbmerge.h"

#include "pbclipblock.h"

#include <afxfile.h>

std::string CPhoneEntryBatch::NameKey(CPhoneRecordItem& record)
{
    // A person's item text is its sort text by name, which it keeps (a list sorts by it too).
    if (record.IsEntry()) {
        const unsigned char* head;
        const CString& text = static_cast<CPhoneEntryItem&>(record).SortField(0, 1, head);
        return std::string((const char*)text, (size_t)text.GetLength());
    }
    const CString text = record.GetItemText(1);
    return std::string((const char*)text, (size_t)text.GetLength());
}

int CPhoneEntryBatch::Add(CPhoneEntryItem* entry)
{
    m_entries.Add(entry);
    return m_names.insert(NameKey(*entry)).second ? 0 : 1;
}

void CPhoneEntryBatch::DeleteAll()
{
    for (int i = 0; i < m_entries.GetSize(); ++i)
        delete GetAt(i);
    m_entries.RemoveAll();
    m_names.clear();
}

int CPhoneEntryBatch::HasDuplicateIn(CPhoneRecordList& records) const
{
    if (m_names.empty())
        return 0;
    POSITION position = records.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* record = records.GetNextRecord(position);
        if (record->IsEntry() && m_names.count(NameKey(*record)) != 0)
            return 1;
    }
    return 0;
}

int CPhoneEntryBatch::MergeInto(CPhoneBuffer& book, Answer answer)
{
    // The first entry of each name in the phone book, in the record set's order; entries
    // merged later join it, so an arriving entry also meets those merged before it.
    std::unordered_map<std::string, CPhoneRecordItem*> first;
    if (answer != answerNone) {
        first.reserve((size_t)book.GetRecordList().GetCount() + (size_t)m_entries.GetSize());
        POSITION position = book.GetStartPosition();
        while (position != nullptr) {
            CPhoneRecordItem* record = book.GetNextRecord(position);
            if (record->IsEntry())
                first.emplace(NameKey(*record), record);
        }
    }

    // The persons replaced leave their groups all at once at the end: the IDs they free may
    // be given to arriving entries before then, but no group gains a member here, so the
    // groups end as if each had been deleted on its own.
    std::vector<bool> replaced;
    int merged = 0;
    const int count = m_entries.GetSize();
    for (int i = 0; i < count; ++i) {
        CPhoneEntryItem* entry = GetAt(i);
        m_entries[i] = nullptr;
        CPhoneRecordItem** duplicate = nullptr;
        std::string key;
        if (answer != answerNone) {
            key = NameKey(*entry);
            auto found = first.find(key);
            if (found != first.end())
                duplicate = &found->second;
        }
        if (duplicate != nullptr && answer == answerKeep) {
            delete entry;
            continue;
        }
        // The arriving entry is a record of its own, with a new ID, put in before the one it
        // replaces goes (so it never takes that one's ID): the groups that held the old
        // entry lose it, as when it is deleted, and never name a person they were not given.
        entry->SetRecordID(0);
        if (book.AddRecord(entry) == nullptr) {
            delete entry;   // every record ID is taken: the old entry stays
            continue;
        }
        ++merged;
        if (duplicate != nullptr) {
            if (replaced.empty())
                replaced.resize(0x10000);
            replaced[(*duplicate)->GetRecordID()] = true;
            delete book.GetRecordList().DetachRecord(*duplicate);
            *duplicate = entry;
        } else if (answer != answerNone) {
            first.emplace(key, entry);
        }
    }
    if (!replaced.empty()) {
        book.GetRecordList().DropMembers(replaced);
        book.SetEdited(1);
    }
    m_entries.RemoveAll();
    m_names.clear();
    return merged;
}

namespace {

// 1 when the text holds an odd number of quotes (a line that leaves a quoted field open, or
// closes one left open).
int OddQuotes(const CString& text)
{
    int quotes = 0;
    for (const char* p = text; *p != '\0'; ++p)
        quotes += *p == '"' ? 1 : 0;
    return quotes % 2;
}

}  // namespace

int CPhoneTextImport::Run(CStdioFile& file, CPhoneBuffer& book)
{
    CPhoneEntryBatch batch;
    CPhoneEntryBatch::Answer answer = CPhoneEntryBatch::answerNone;
    CString line, more;
    while (file.ReadString(line)) {
        ConvertLine(line);
        // A quoted field left open holds a line break (a comment of several lines): the record
        // goes on on the next line. Only the new line's quotes are counted, so that a quote
        // never closed costs one pass over the file, not one per line.
        int open = OddQuotes(line);
        while (open && file.ReadString(more)) {
            ConvertLine(more);
            open ^= OddQuotes(more);
            line += "\r\n";
            line += more;
        }
        CPhoneEntryItem* entry = CPhoneRecordLine::NewEntry(line);
        if (entry->GetName(0).IsEmpty()) {
            delete entry;
            ThrowErrorException(VLERR_INVALID_FORMAT);
        }
        if (batch.Add(entry) && answer == CPhoneEntryBatch::answerNone)
            answer = AskReplace();
    }
    if (answer == CPhoneEntryBatch::answerNone && batch.HasDuplicateIn(book.GetRecordList()))
        answer = AskReplace();
    return batch.MergeInto(book, answer);
}
