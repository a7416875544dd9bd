// The phone-book data library VLPEXT32: the records of a phone book (persons and groups of
// persons), the map that holds them by 16-bit record ID, the record set shared by every
// object that has the same phone book open, and the phone-book file on the tagged file.
//
// Phone-book file: a tagged file whose only top-level field is the container 0xF050424B.
// Inside it: 0x10000000 the phone book's name, 0xF0000001 the record list, which holds one
// container per record, 0xF0000000 + ID for a person and 0xF0010000 + ID for a group. The
// fields of a record are listed with the tags below. Readers skip every field they do not
// know and accept the records in any order. A phone book numbers a new record above every ID
// it has given out; when a record with the highest of them has gone, the container also
// holds 0x20000001, that ID, so that it is never given to another record.
#pragma once

#include "pbkver.h"

#include <afx.h>
#include <afxcoll.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#if defined(_WIN32)
#include <datalist.h>
#else
#include "pbkitem_native.h"
#endif

#include <cextstr.h>
#include <errexc.h>
#include <taggedfile.h>

// Reads and writes the fields of a record for both the tagged file and a file image
// (pbkrecord.cpp).
struct CPhoneRecordFields;

// Tags of the phone-book file.
enum : uint32_t
{
    PBK_TAG_PHONEBOOK = 0xF050424B,     // the phone book
    PBK_TAG_NAME = 0x10000000,          // phone book's name; first name; group name
    PBK_TAG_RECORDS = 0xF0000001,       // the record list
    PBK_TAG_HIGHEST_ID = 0x20000001,    // uint16 the highest record ID given out, when no record holds it
    PBK_TAG_ENTRY = 0xF0000000,         // + record ID: a person
    PBK_TAG_GROUP = 0xF0010000,         // + record ID: a group
    PBK_TAG_LAST_NAME = 0x10000001,
    PBK_TAG_COMPANY = 0x10000002,
    PBK_TAG_FAX_NUMBER = 0x10000003,
    PBK_TAG_VOICE_NUMBER = 0x10000004,
    PBK_TAG_COMMENTS = 0x10000005,      // person's and group's comments
    PBK_TAG_COVERSHEET = 0x1000000A,
    PBK_TAG_PASSWORD_VERSION = 0x20000020,  // uint16 scramble version of the next password
    PBK_TAG_POLLING_PASSWORD = 0x1000001E,  // scrambled polling password
    PBK_TAG_USE_PASSWORD = 0x2000001F,      // int32 use-polling-password flag
    PBK_TAG_POLLING = 0x00000014,           // polling byte, reserved byte
    PBK_TAG_MEMBERS = 0x2000001E,           // uint16 record IDs of a group, 0 = removed
};

// Values of the integer arguments the lists hand to the records:
//   format  bit 11 (0x800): last name first; bit 1 (0x2): a group sorts by its bare name;
//   sortKey bits 0-2: the field (0, 1 name; 2 company; 3 fax number; 4 voice number;
//           5 comments), 0x100 groups first, 0x200 groups last, 0x8000 descending.
enum
{
    PBK_FORMAT_LAST_NAME_FIRST = 0x800,
    PBK_FORMAT_GROUP_BARE_NAME = 0x2,
    PBK_SORT_FIELD_MASK = 0x7,
    PBK_SORT_GROUPS_FIRST = 0x100,
    PBK_SORT_GROUPS_LAST = 0x200,
    PBK_SORT_DESCENDING = 0x8000,
};

// A record of a phone book: a person (type 1) or a group (type 2), numbered by its record ID
// (0 while it is not numbered yet).
class PEXT_API CPhoneRecordItem : public CDataListItem
{
public:
    enum { typeEntry = 1, typeGroup = 2 };

    // The order of two records as the order of their sort texts (GetSortText), found
    // without making those texts where a record's field is the text.
    int OnSortItem(CDataListItem* other, int sortKey, int format) override;

    // Slot order after the four list-item operations: destructor, Flush, Fill,
    // GetFirstName, GetComments, GetParentGroupID, AppendMember.
    virtual ~CPhoneRecordItem() = 0;
    // Writes the record's fields into the open record field; 0 here.
    virtual int Flush(CTaggedFile& file);
    // Reads the record's fields from the entered record field; 0 here.
    virtual int Fill(CTaggedFile& file);
    virtual CString GetFirstName() = 0;
    virtual CString GetComments() = 0;
    virtual unsigned GetParentGroupID() = 0;
    virtual void AppendMember(unsigned short id) = 0;

    int GetRecordType() const { return m_nRecordType; }
    int IsEntry() const { return m_nRecordType == typeEntry; }
    int IsGroup() const { return m_nRecordType == typeGroup; }
    unsigned short GetRecordID() const { return m_wRecordID; }
    void SetRecordID(unsigned short id) { m_wRecordID = id; }

    int32_t m_nRecordType;      // fixed by the derived class
    uint16_t m_wRecordID;
    uint32_t m_dwParentGroupID; // kept and copied, never stored in the file

protected:
    explicit CPhoneRecordItem(int type) : m_nRecordType(type), m_wRecordID(0), m_dwParentGroupID(0) {}

    // A person keeps the sort text a list sorts by (CPhoneEntryItem::SortField): which text
    // it is (the field, 0 for the names, with the name order bit; -1 none) and its first
    // bytes up to its end, then zeros. They stand here, beside the record's type, so that a
    // comparison of two persons mostly reads one line of memory of each: a list of 50,000
    // compares each about thirty times, scattered over the heap.
    enum { kSortHead = 24 };
    int32_t m_nSortKey = -1;
    unsigned char m_SortHead[kSortHead] = {};

private:
    CPhoneRecordItem(const CPhoneRecordItem&) = delete;
    CPhoneRecordItem& operator=(const CPhoneRecordItem&) = delete;
};

// One person. Texts are stored without leading and trailing spaces; the polling password is
// plain text in memory and scrambled in the file.
class PEXT_API CPhoneEntryItem : public CPhoneRecordItem
{
public:
    CPhoneEntryItem();

    void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int column, int format) override;
    CString GetItemText(int format) override;
    CString GetSortText(int sortKey, int format) override;
    ~CPhoneEntryItem() override;
    int Flush(CTaggedFile& file) override;
    int Fill(CTaggedFile& file) override;
    CString GetFirstName() override { return Text(textFirstName); }
    CString GetComments() override { return Text(textComments); }
    unsigned GetParentGroupID() override { return m_dwParentGroupID; }
    void AppendMember(unsigned short) override {}

    CString GetLastName() const { return Text(textLastName); }
    CString GetCompany() const { return Text(textCompany); }
    CString GetFaxNumber() const { return Text(textFaxNumber); }
    CString GetVoiceNumber() const { return Text(textVoiceNumber); }
    CString GetCoversheet() const { return Text(textCoversheet); }
    CString GetPollingPassword() const { return Text(textPollingPassword); }
    void SetFirstName(const char* text);
    void SetLastName(const char* text);
    void SetCompany(const char* text);
    void SetFaxNumber(const char* text);
    void SetVoiceNumber(const char* text);
    void SetComments(const char* text);
    void SetCoversheet(const char* text);
    void SetPollingPassword(const char* text);

    int GetUsePollingPasswordFlag() const { return m_nUsePollingPassword; }
    void SetUsePollingPasswordFlag(int flag) { m_nUsePollingPassword = flag; }
    int GetPolling() const { return m_bPolling != 0 ? 1 : 0; }
    void SetPolling(int polling) { m_bPolling = polling != 0 ? 1 : 0; }
    int IsManualDial() const { return TextLength(textFaxNumber) == 0 ? 1 : 0; }

    // The text of a list column: 0 name, 1 company, 2 voice number, 3 fax number, 4 the
    // first line of the comments; empty for any other.
    CString GetColumnText(int column, int format) const;
    // "First Last", or "Last, First" with format bit 0x800; the one that is set when the
    // other is empty.
    CString GetName(int format) const;
    void Empty();
    // Empty, then the texts and flags of source (when not null); ID, type and parent stay.
    void Copy(CPhoneEntryItem* source);

    // 1 when every field of other (texts, flags) is the same as this one's.
    int IsSameAs(const CPhoneEntryItem& other) const;

    // 1 when the person has a first or a last name (GetName is not empty).
    int HasName() const { return TextLength(textFirstName) != 0 || TextLength(textLastName) != 0; }
    // The item text (GetItemText(format)) as the pieces that make it, one after the other,
    // without making it: the number of pieces (1 to 3; a piece may be empty). Texts may hold
    // NUL bytes (read from a file), so every piece has its length.
    int GetItemTextPieces(int format, const char* pieces[3], int lengths[3]) const;
    // Stores the six texts of a record line (first name, last name, company, fax number,
    // voice number, comments; lengths[i] bytes at texts[i]) as the setters store them: up
    // to a NUL byte, without leading and trailing spaces. One block is made for them all.
    void SetLineTexts(const char* const texts[6], const int lengths[6]);

    // The record's fields read from, and written into, the bytes of its field in a file
    // image, as Fill and Flush read and write them through the tagged file.
    int FillImage(const uint8_t* data, uint32_t size);
    void FlushImage(std::vector<uint8_t>& image);

    // The sort text of the key a list sorts by, without its placing digit (see
    // CPhoneRecordItem::OnSortItem), up to its first NUL byte: made when it is first asked
    // for and kept until a field changes or another key is asked for (a field's own text is
    // the sort text itself); its first bytes in head (kSortHead of them, or up to its end
    // and zeros after it).
    const char* SortField(int sortKey, int format, const unsigned char*& head);
    // Keeps the first bytes of the sort text of the key (see SortField) without making the
    // text: comparisons that the first bytes decide need no more.
    void KeepSortHead(int sortKey, int format);

private:
    // The eight texts, in this order, are kept in one block: each is followed by a NUL byte,
    // the one of text i standing at m_nTextEnd[i]; the block is empty while every text is.
    // A person read from a file or a text line costs one block for its texts, not one for
    // each. The texts are changed through the members above, which drop the kept sort text.
    enum TextIndex
    {
        textFirstName,
        textLastName,
        textCompany,
        textFaxNumber,
        textVoiceNumber,
        textComments,
        textCoversheet,
        textPollingPassword,
        textCount
    };
    const char* TextAt(int index) const
    {
        return m_Texts.IsEmpty() ? "" : (const char*)m_Texts + (index == 0 ? 0 : m_nTextEnd[index - 1] + 1);
    }
    int TextLength(int index) const
    {
        return m_Texts.IsEmpty() ? 0 : (int)(m_nTextEnd[index] - (index == 0 ? 0 : m_nTextEnd[index - 1] + 1));
    }
    CString Text(int index) const { return CString(TextAt(index), TextLength(index)); }
    // Makes the block anew from the eight texts (lengths[i] bytes at texts[i], which may lie
    // in the old block).
    void StoreTexts(const char* const texts[textCount], const int lengths[textCount]);

    CString m_Texts;
    uint32_t m_nTextEnd[textCount] = {};

public:
    int32_t m_nUsePollingPassword;
    uint8_t m_bPolling;     // 0 or 1; stored with the reserved byte after it as one word
    uint8_t m_bReserved;

private:
    friend struct CPhoneRecordFields;

    void ForgetSortText() { m_nSortKey = -1; }
    // Stores a text without its leading and trailing spaces (the setters).
    void StoreText(int index, const char* text);

    CString m_SortText;     // the kept sort text by name (its head is in the base)
    bool m_bSortTextMade = false;   // m_SortText is made for the kept key
};

// A named set of persons, by record ID. A slot holding 0 is a member that was removed: the
// array keeps its length and the file keeps the zero.
class PEXT_API CPhoneGroupItem : public CPhoneRecordItem, public CWideTextItem
{
public:
    enum { maxMembers = 0xFFFF };

    CPhoneGroupItem();

    void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int column, int format) override;
    CString GetItemText(int format) override;
    CString GetSortText(int sortKey, int format) override;
    ~CPhoneGroupItem() override;
    int Flush(CTaggedFile& file) override;
    int Fill(CTaggedFile& file) override;
    CString GetFirstName() override { return m_strName; }
    CString GetComments() override { return m_strComments; }
    unsigned GetParentGroupID() override { return m_dwParentGroupID; }
    // Adds one slot at the end (no check for duplicates); a full array stays as it is.
    void AppendMember(unsigned short id) override;

    // The text of a list column: 0 name, 1 the group label, 4 the first line of the
    // comments; empty for any other.
    CString GetColumnText(int column, int format) const;
    CString GetName() const { return m_strName; }
    void SetName(const char* text);
    void SetComments(const char* text);

    // Replaces the members by a copy of count IDs; count <= 0 leaves no member array.
    void SetMembers(const unsigned short* ids, int count);
    void RemoveRecordID(unsigned short id);
    int ContainsRecordID(unsigned short id) const;
    // Slots that are not 0.
    int GetMemberCount() const;
    // Every slot, removed ones included.
    int GetSlotCount() const { return m_wMemberCount; }
    unsigned short GetMember(int slot) const;
    void Empty();
    void Copy(CPhoneGroupItem* source);

    // As CPhoneEntryItem::FillImage and FlushImage.
    int FillImage(const uint8_t* data, uint32_t size);
    void FlushImage(std::vector<uint8_t>& image);

    // The label shown after a group's name: string 1 of the library. In the ANSI code page
    // (which may lack its characters) and as it is written (drawn by the lists).
    static CString GetGroupLabel();
    static std::wstring GetGroupLabelW();
    // The item text in UTF-16: the name, two spaces and the label as it is written.
    std::wstring GetItemTextW(int format) override;

    uint16_t m_wMemberCount;
    uint16_t* m_pMembers;   // owned; null when the group has no member array
    CString m_strName;
    CString m_strComments;

private:
    friend struct CPhoneRecordFields;

    // Takes ownership of ids (count slots, at most maxMembers).
    void ReplaceMembers(uint16_t* ids, unsigned count);
};

// Which 16-bit IDs (1 to 65535) a map holds, one bit each, so that the smallest free ID is
// found without asking the map for every one below it. Every ID below the first-free mark is
// known to be taken, so a search starts there and skips whole words of taken IDs. The bits
// (8 KB) are made at the first search, from the map, and follow it through Mark from then
// on; when their count differs from the map's (entries put in or taken out through the map's
// own members) they are built again, and an ID the bits call free but the map holds is
// marked and passed over.
class CFreeIDSet
{
public:
    CFreeIDSet() = default;
    ~CFreeIDSet() { delete[] m_used; }
    void Clear()
    {
        delete[] m_used;
        m_used = nullptr;
        m_nUsed = 0;
        m_nFirstFree = 1;
    }
    void Mark(unsigned id, bool used)
    {
        if (m_used == nullptr || id > 0xFFFF)
            return;
        uint32_t& word = m_used[id >> 5];
        const uint32_t bit = 1u << (id & 31);
        if (((word & bit) != 0) == used)
            return;
        word ^= bit;
        m_nUsed += used ? 1 : -1;
        if (!used && id < m_nFirstFree)
            m_nFirstFree = id;
    }
    void Sync(const CMapWordToPtr& map)
    {
        if (m_used != nullptr && m_nUsed == map.GetCount())
            return;
        if (m_used == nullptr)
            m_used = new uint32_t[kWords];
        memset(m_used, 0, kWords * sizeof(uint32_t));
        m_nUsed = 0;
        m_nFirstFree = 1;
        POSITION position = map.GetStartPosition();
        while (position != nullptr) {
            WORD key;
            void* value;
            map.GetNextAssoc(position, key, value);
            Mark(key, true);
        }
    }
    // The smallest ID from 1 to 65535 that the map does not hold, or 0 when all are taken.
    // The ID stays free until it is marked.
    unsigned Lowest(const CMapWordToPtr& map)
    {
        Sync(map);
        for (unsigned id = m_nFirstFree ? m_nFirstFree : 1; id <= 0xFFFF;) {
            const uint32_t word = m_used[id >> 5] | ((1u << (id & 31)) - 1);   // bits below id count as taken
            if (word == 0xFFFFFFFFu) {
                id = (id | 31) + 1;
                continue;
            }
            id = (id & ~31u) + (unsigned)__builtin_ctz(~word);
            if (id > 0xFFFF)
                break;
            void* value;
            if (map.Lookup((WORD)id, value)) {   // bits out of step: trust the map
                Mark(id, true);
                continue;
            }
            m_nFirstFree = id;
            return id;
        }
        m_nFirstFree = 0x10000;
        return 0;
    }

private:
    enum { kWords = 0x10000 / 32 };
    uint32_t* m_used = nullptr;
    int m_nUsed = 0;
    unsigned m_nFirstFree = 1;

    CFreeIDSet(const CFreeIDSet&) = delete;
    CFreeIDSet& operator=(const CFreeIDSet&) = delete;
};

// Map from record ID to record. The list owns its records and deletes them; a record taken
// out with RemoveRecord belongs to the caller.
class PEXT_API CPhoneRecordList : public CMapWordToPtr
{
public:
    CPhoneRecordList();
    ~CPhoneRecordList() override;

    CPhoneRecordItem* GetNextRecord(POSITION& position) const;
    CPhoneRecordItem* GetRecord(unsigned short id) const;
    // Numbers a record of ID 0 with the smallest free ID and stores it under its ID; a
    // different record stored under that ID before is deleted. Returns record once the list
    // holds it (and owns it). When every ID is taken the record is not stored: it keeps ID 0,
    // stays the caller's, and null is returned (as for a null record).
    CPhoneRecordItem* AddRecord(CPhoneRecordItem* record);
    // Takes the record out of the list (a person also out of every group) without deleting it.
    CPhoneRecordItem* RemoveRecord(CPhoneRecordItem* record);
    // Takes the record out as RemoveRecord does, but a person's ID stays in the groups: a
    // caller that takes out many persons clears them all in one walk of the groups
    // (DropMembers), before any group is given a member again.
    CPhoneRecordItem* DetachRecord(CPhoneRecordItem* record);
    // Clears, in every group, the slots whose ID is flagged in ids (indexed by ID).
    void DropMembers(const std::vector<bool>& ids);
    // Deletes every record.
    void DeleteAll();
    // Takes every record out without deleting it: the caller holds them from then on.
    void DetachAll();

    int Flush(CTaggedFile& file);
    int Fill(CTaggedFile& file);
    // Fill from the size bytes of the record list's field in a file image that has been
    // found well formed: the same records, in the same order, without the tagged file.
    int FillImage(const uint8_t* data, uint32_t size);

private:
    CPhoneRecordList(const CPhoneRecordList&) = delete;
    CPhoneRecordList& operator=(const CPhoneRecordList&) = delete;

    // After each record added: the hash table and the next block of the map's nodes grow
    // with the list, from kFirstBlock nodes a block to kLastBlock.
    void GrowTable();
    enum { kFirstBlock = 10, kLastBlock = 256 };
    // 1 when the list holds this very record under its ID (not only another of that ID).
    bool Holds(const CPhoneRecordItem* record) const;

    // Which IDs are stored: numbering finds the smallest free ID fast.
    CFreeIDSet m_IDs;
    // How many groups the list holds: taking a person out looks through the groups only
    // when there is one.
    int m_nGroups = 0;
};

// The records of one open phone book, shared by the CPhoneFile objects that hold it.
class PEXT_API CPhoneBuffer
{
public:
    CPhoneBuffer();
    ~CPhoneBuffer();

    void SetName(const char* name) { m_strName = name ? name : ""; }
    CString GetName() const { return m_strName; }
    void Attach() { ++m_nRefCount; }
    // 1 when no holder is left.
    int Detach();

    POSITION GetStartPosition() const { return m_RecordList.GetStartPosition(); }
    CPhoneRecordItem* GetNextRecord(POSITION& position) const { return m_RecordList.GetNextRecord(position); }
    CPhoneRecordItem* GetRecord(unsigned short id) const { return m_RecordList.GetRecord(id); }
    // As the list's AddRecord (null when the record was not stored); a stored record sets the
    // edited flag. A record of ID 0 is numbered above every ID the phone book has given out
    // (GetHighestID), so that an ID names one record in every version of the file, which
    // is how the saves of several writers join (CPhoneFile::Save); once the highest ID has
    // been given out, with the smallest free one.
    CPhoneRecordItem* AddRecord(CPhoneRecordItem* record);
    CPhoneRecordItem* RemoveRecord(CPhoneRecordItem* record);
    CPhoneRecordItem* EditRecord(CPhoneRecordItem* record);
    CPhoneRecordList& GetRecordList() { return m_RecordList; }

    int IsEdited() const { return m_bEdited; }
    void SetEdited(int edited) { m_bEdited = edited; }
    int IsEmpty() const { return m_RecordList.IsEmpty() ? 1 : 0; }
    int IsValid() const { return m_bValid; }
    void SetValid(int valid) { m_bValid = valid; }
    // 1 when the records came from a damaged file (see CPhoneFile::IsDamaged).
    int IsDamaged() const { return m_bDamaged; }
    void SetDamaged(int damaged) { m_bDamaged = damaged; }

    // Write into / read from whatever field the caller has open.
    int Flush(CTaggedFile& file);
    int Fill(CTaggedFile& file);
    // Fill from the size bytes of the phone book's field in a file image that has been found
    // well formed (see CPhoneRecordList::FillImage).
    int FillImage(const uint8_t* data, uint32_t size);

    // The highest record ID the phone book has given out: the file's mark of it
    // (PBK_TAG_HIGHEST_ID), every ID its records and their groups named when it was read, and
    // every ID stored since.
    unsigned GetHighestID() const { return m_nHighestID; }
    void RaiseHighestID(unsigned id);

    // Keeps a record that the record set no longer holds alive until the record set goes:
    // a list may still show it (see CPhoneFile::Save).
    void Retire(CPhoneRecordItem* record);

    int m_bValid;
    int m_bEdited;
    int m_nRefCount;
    CString m_strName;
    CPhoneRecordList m_RecordList;
    int m_bDamaged;
    // The file's bytes as this record set last read or wrote them; empty when it came from
    // no file. A save over that file compares them with what the file holds now.
    std::vector<uint8_t> m_Base;
    // Records taken out because another writer had removed them (see Retire).
    std::vector<CPhoneRecordItem*> m_Retired;
    // See GetHighestID.
    unsigned m_nHighestID;

private:
    CPhoneBuffer(const CPhoneBuffer&) = delete;
    CPhoneBuffer& operator=(const CPhoneBuffer&) = delete;
};

// One phone book as the programs see it: a shared record set and the path of its file.
class PEXT_API CPhoneFile
{
public:
    CPhoneFile();
    // Shares other's record set, as Copy does.
    CPhoneFile(CPhoneFile& other);
    ~CPhoneFile();
    CPhoneFile& operator=(CPhoneFile& other) { Copy(other); return *this; }

    // Writes an empty phone book at path and holds it. 1 on success.
    int New(const char* path);
    // Reads the phone book at path. 1 on success; otherwise an empty record set that is not
    // valid, an empty path and the reason in GetLastError.
    //
    // A file whose header and phone-book container are sound but whose rest is damaged
    // (stray bytes after the records, a file cut short, a record whose fields overrun it)
    // still opens: with the records that are whole, and IsDamaged() answering 1 so that the
    // caller can tell the user that some of the phone book may be missing. A file damaged
    // before its records (no tagged-file header, another first field) is refused.
    int Open(const char* path);
    // Writes the record set to path (null: the own path). The new file is written under a
    // unique temporary name in the same folder and replaces the old one only once it is
    // complete; on failure nothing changes. Before the first save over a damaged file, that
    // file is kept as PATH.damaged (or PATH.damaged.2, .3 ...: an earlier copy is never
    // overwritten); when no copy can be made, the save fails. 1 on success.
    //
    // Several programs may hold the same phone book. A save over the file the record set was
    // read from (or last written to) starts from that file as it is now: when another writer
    // has saved it meanwhile, the other's changes join this record set first, record by
    // record: what only the other changed, added or removed is taken over; what this record
    // set changed, added or removed is kept (a record this side removed stays when the other
    // changed it meanwhile, and one the other removed stays when this side changed it); a
    // record both changed is this side's. A group's slot emptied because its person was
    // deleted is no change of the group. A record added here under an ID the other gave to a
    // record it added takes an ID above every one either has used, and this side's groups
    // follow it; a member whose person is gone is a removed member. Saves of one file by
    // several programs take turns. TookOtherChanges then answers 1.
    int Save(const char* path);
    // 1 when the last Save took over changes another writer had saved.
    int TookOtherChanges() const { return m_bTookOtherChanges; }
    // 1 while the record set holds what could be read of a damaged file (see Open), until
    // it is saved.
    int IsDamaged() const { return m_pBuffer ? m_pBuffer->IsDamaged() : 0; }
    // Lets go of the record set; the last holder deletes it, and with remove != 0 first
    // deletes the file.
    void Close(int remove);
    void Copy(CPhoneFile& other);

#if defined(_WIN32)
    // The default phone book, configuration string 10900.
    int SetDefault();
    int OpenDefault();
#endif

    CString GetPathName() const { return m_strPath; }
    CString GetUniqueName() const { return m_strPath; }
    CString GetFileName() const { return m_strPath.GetFileName(); }
    int GotoDirectory() const { return m_strPath.GotoDirectory(); }

    POSITION GetStartPosition() const { return m_pBuffer ? m_pBuffer->GetStartPosition() : nullptr; }
    CPhoneRecordItem* GetNextRecord(POSITION& position) const;
    CPhoneRecordItem* GetRecord(unsigned short id) const;
    // As the buffer's AddRecord; null also when the file holds no buffer. A record that is
    // not stored stays the caller's.
    CPhoneRecordItem* AddRecord(CPhoneRecordItem* record);
    CPhoneRecordItem* RemoveRecord(CPhoneRecordItem* record);
    CPhoneRecordItem* EditRecord(CPhoneRecordItem* record);
    CPhoneBuffer* GetBuffer() const { return m_pBuffer; }

    int IsEdited() const { return m_pBuffer ? m_pBuffer->IsEdited() : 0; }
    int IsValidFile() const { return m_pBuffer ? m_pBuffer->IsValid() : 0; }
    void ValidateFile(int valid) { if (m_pBuffer) m_pBuffer->SetValid(valid); }

    // Why the last New, Open or Save failed, a number of the shared error list: 0 none,
    // VLERR_BAD_PATH the path is not usable, VLERR_ACCESS_DENIED the file could not be opened
    // or written, VLERR_DISK_FULL no room for it on the disk (or another cause of the list
    // that the system told), VLERR_OUT_OF_MEMORY, VLERR_INVALID_FORMAT not a phone book or a
    // damaged one.
    unsigned GetLastError() const { return m_nLastError; }

    CPhoneBuffer* m_pBuffer;
    CPathString m_strPath;
    unsigned m_nLastError;
    int m_bTookOtherChanges;

private:
    // Close, a fresh record set, no path; the normalized path, or 0 when it is not usable.
    int Restart(const char* path, CPathString& normalized);
    int WriteBuffer(const char* path, bool keepDamaged);
    int ReadBuffer(const char* path, CPhoneBuffer& buffer);
    // Reads a phone book from the bytes of its file, which become the buffer's base.
    int ReadImage(std::vector<uint8_t>& bytes, CPhoneBuffer& buffer);
    int ReadRecords(const std::vector<uint8_t>& bytes, CPhoneBuffer& buffer);
    // Takes over what another writer saved at path since the base was read; 1 when the file
    // differed from the base.
    int TakeOtherChanges(const char* path);
};

// A file written beside a target, as a phone book is saved: made empty under a name no other
// file has, in the target's folder, and put in the target's place only once it is complete,
// so that a write that fails leaves the target as it was. The new file is removed unless
// Replace put it in place.
class PEXT_API CPhoneFileBeside
{
public:
    explicit CPhoneFileBeside(const char* path);
    ~CPhoneFileBeside();
    // The new file; empty when none could be made.
    const CString& GetName() const { return m_strName; }
    // The new file takes the target's place. 1 on success.
    int Replace();

private:
    CPhoneFileBeside(const CPhoneFileBeside&) = delete;
    CPhoneFileBeside& operator=(const CPhoneFileBeside&) = delete;

    CString m_strTarget;
    CString m_strName;
    int m_bReplaced;
};

// While it lives, no other save of the same phone-book file runs, in any process, whatever
// spelling of its path each gives. Held() answers 0 when the turn did not come in time: a
// save takes milliseconds, and a program that stops while it holds the turn gives it up as
// it ends.
class PEXT_API CPhoneFileLock
{
public:
    enum { turnTimeout = 30000 };   // ms
    explicit CPhoneFileLock(const char* path, unsigned timeout = turnTimeout);
    ~CPhoneFileLock();
    int Held() const { return m_bHeld; }

private:
    CPhoneFileLock(const CPhoneFileLock&) = delete;
    CPhoneFileLock& operator=(const CPhoneFileLock&) = delete;

    void* m_hLock;
    int m_nLock;
    int m_bHeld;
};
