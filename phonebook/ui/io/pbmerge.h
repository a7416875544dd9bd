// Entries that arrive from a text file or the clipboard and how they join a phone book.
//
// Two records are duplicates when they have the same record type and the same item text
// (first name, a space, last name), compared byte for byte. Arriving entries are held in a
// batch until every line or record is read and every question answered; only the merge
// changes the phone book. Portable: no Windows header.
#pragma once

#include <phonebook.h>

#include <stdint.h>

#include <string>
#include <vector>

class CStdioFile;

// Distinct names (item texts, see CPhoneEntryBatch) numbered in the order they first came,
// found by their hash: one buffer holds their bytes one after the other, and a table of
// open addressing their numbers. A name is given in the pieces the entry keeps it in, so
// that no string is made for each entry looked at.
class CPhoneNameSet
{
public:
    struct Pieces
    {
        const char* text[3];
        int length[3];
        int count;
        size_t total;
        uint64_t hash;
    };
    // The item text of a person, as its pieces and their hash.
    static void Of(const CPhoneEntryItem& entry, Pieces& pieces);

    // The number of the name; added tells whether it was new.
    int Insert(const Pieces& name, bool& added);
    // The number of the name, or -1 when the set does not hold it.
    int Find(const Pieces& name) const;
    // 1 when name number n is the name given.
    bool Is(int n, const Pieces& name) const { return Matches(m_names[(size_t)n], name); }
    int GetCount() const { return (int)m_names.size(); }
    bool IsEmpty() const { return m_names.empty(); }
    void Reserve(size_t names);
    void Clear();

private:
    struct Name
    {
        size_t offset;
        size_t length;
        uint64_t hash;
    };
    bool Matches(const Name& name, const Pieces& pieces) const;
    void Rehash(size_t slots);

    std::vector<char> m_text;
    std::vector<Name> m_names;
    // A power of two of them, at most half of them taken: the number of a name (-1 free)
    // and the upper half of its hash, which tells most other names apart without them.
    struct Slot
    {
        int32_t name;
        uint32_t tag;
    };
    std::vector<Slot> m_slots;
};

class CPhoneEntryBatch
{
public:
    // How entries that duplicate one of the phone book are merged.
    enum Answer
    {
        answerNone = 0,   // no question was asked: every entry is added
        answerReplace,    // "Yes": the arriving entry takes the place of the duplicate
        answerKeep,       // "No": the arriving entry is dropped
    };

    CPhoneEntryBatch() {}
    // Destroys the entries that were not merged.
    ~CPhoneEntryBatch() { DeleteAll(); }

    // Takes the entry; 1 when an entry added before it has the same name.
    int Add(CPhoneEntryItem* entry);
    int GetCount() const { return (int)m_entries.size(); }
    CPhoneEntryItem* GetAt(int index) const { return m_entries[(size_t)index]; }
    void DeleteAll();

    // 1 when any entry of the batch has a duplicate among the records of the phone book.
    int HasDuplicateIn(CPhoneRecordList& records) const;

    // Moves the entries into the phone book in their order (the batch is empty afterwards).
    // With answerReplace or answerKeep, each entry is first looked up among the phone book's
    // records, which by then hold the entries merged before it; the first duplicate found
    // is replaced by the arriving entry (answerReplace: the old one is removed, out of every
    // group as a deleted entry is, and the arriving one added with a record ID of its own), or
    // the arriving entry is dropped (answerKeep). Every other entry is added with a new record
    // ID. Answers the number of entries added or put in place of another.
    int MergeInto(CPhoneBuffer& book, Answer answer);

    static std::string NameKey(CPhoneRecordItem& record);

private:
    CPhoneEntryBatch(const CPhoneEntryBatch&) = delete;
    CPhoneEntryBatch& operator=(const CPhoneEntryBatch&) = delete;

    std::vector<CPhoneEntryItem*> m_entries;
    // The names of the entries as they were added, and the number of each entry's.
    CPhoneNameSet m_names;
    std::vector<int> m_nameOf;
};

// The reading half of the text import: one record line per line of the file, whatever its
// length (a line is never split into two records); a line that ends inside a quoted field
// goes on with the next (a field that holds a line break, as export writes a comment of
// several lines). Then the duplicate question and the merge.
// The Windows side supplies the code-page conversion and the question.
class CPhoneTextImport
{
public:
    virtual ~CPhoneTextImport() {}

    // Reads every line of the file, then merges the entries into the phone book. Throws: the
    // file's errors, error 23 (VLERR_INVALID_FORMAT) for a line whose entry has neither first
    // nor last name, and the null exception when the question was cancelled; the phone book
    // is unchanged then. Answers the number of entries merged.
    int Run(CStdioFile& file, CPhoneBuffer& book);

protected:
    // Converts one line as read (without its line break) to the program's character set.
    virtual void ConvertLine(CString&) {}
    // The duplicate question, asked once: answerReplace, answerKeep, or a thrown null
    // exception for Cancel.
    virtual CPhoneEntryBatch::Answer AskReplace() { return CPhoneEntryBatch::answerReplace; }
};
