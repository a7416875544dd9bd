// The phone-book records: persons and groups, their names, sort texts and file fields.
#include "phonebook.h"
#include "pbkio.h"

#include <limits.h>
#include <new>
#include <typeinfo>
#include <utility>
#include <string.h>

namespace {

// The fields of the entered record as the tagged file gives them.
class CTaggedFieldSource
{
public:
    explicit CTaggedFieldSource(CTaggedFile& file) : m_file(file) {}
    bool Descend(uint32_t& tag, uint32_t& size) { return m_file.DescendField(&tag, &size) != 0; }
    void Ascend() { m_file.AscendField(); }
    unsigned Read(void* buffer, unsigned count) { return m_file.Read(buffer, count); }
    CString Text(uint32_t size) { return PbkReadText(m_file, size); }
    // The text of the field: read into held, which text then points into.
    void TextView(uint32_t size, CString& held, const char*& text, int& length)
    {
        // The pointer leads into held's buffer, so the caller has to keep held alive and unchanged
        // until the text has been copied. Fill does so with one held string for each text.
        held = PbkReadText(m_file, size);
        text = held;
        length = held.GetLength();
    }

private:
    CTaggedFile& m_file;
};

// The same fields taken from the bytes of the record's field in a file image: reads are
// confined to the field entered, as the tagged file confines them, and a field that would
// reach past the record ends the walk.
class CImageFieldSource : public CImageFields
{
public:
    using CImageFields::CImageFields;
    unsigned Read(void* buffer, unsigned count)
    {
        // Without a buffer nothing is read and the read position stays where it is.
        if (buffer == nullptr)
            return 0;
        // The count is cut to what is left of the field: with 3 bytes left, a request for 4 copies
        // 3 and returns 3. A caller that needs all its bytes has to check the result.
        if (count > m_fieldEnd - m_at)
            count = m_fieldEnd - m_at;
        memcpy(buffer, m_data + m_at, count);
        m_at += count;
        return count;
    }
    CString Text(uint32_t size)
    {
        const char* text;
        int length;
        CString held;
        TextView(size, held, text, length);
        return CString(text, length);
    }
    // The text of the field where it stands in the image (held is not needed).
    void TextView(uint32_t size, CString&, const char*& text, int& length)
    {
        // No NUL follows the text in the image, as the next field's header may stand right behind
        // it. The text is therefore only usable together with its length, and only while the image
        // stays in memory.
        const uint32_t count = size < m_fieldEnd - m_at ? size : m_fieldEnd - m_at;
        text = reinterpret_cast<const char*>(m_data + m_at);
        length = (int)count;
        m_at += count;
    }
};

// Fields written through the tagged file.
class CTaggedFieldSink
{
public:
    explicit CTaggedFieldSink(CTaggedFile& file) : m_file(file) {}
    void Block(uint32_t tag, const void* data, unsigned count) { PbkWriteBlock(m_file, tag, data, count); }
    void IDs(uint32_t tag, const uint16_t* ids, unsigned count) { PbkWriteIDs(m_file, tag, ids, count); }

private:
    CTaggedFile& m_file;
};

// The same fields laid out at the end of an image, byte for byte.
class CImageFieldSink
{
public:
    explicit CImageFieldSink(std::vector<uint8_t>& image) : m_image(image) {}
    void Block(uint32_t tag, const void* data, unsigned count)
    {
        // The header is the tag and then the size of the data without the header, 4 bytes each,
        // which is the layout CImageFields::Descend reads back.
        uint8_t header[8];
        PbkPutU32(header, tag);
        PbkPutU32(header + 4, count);
        m_image.insert(m_image.end(), header, header + 8);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_image.insert(m_image.end(), bytes, bytes + count);
    }
    void IDs(uint32_t tag, const uint16_t* ids, unsigned count)
    {
        // Header and IDs are reserved in one step, so the pointer stays good while both are
        // written: three IDs take 8 + 6 = 14 bytes. Another Grow may move the bytes and would make
        // it stale.
        uint8_t* at = Grow(8 + 2 * (size_t)count);
        PbkPutU32(at, tag);
        PbkPutU32(at + 4, count * 2u);
        for (unsigned i = 0; i < count; ++i)
            PbkPutU16(at + 8 + 2 * i, ids[i]);
    }

private:
    uint8_t* Grow(size_t count)
    {
        // The old size is kept as an offset, not a pointer, because resize may move the buffer.
        const size_t old = m_image.size();
        m_image.resize(old + count);
        return m_image.data() + old;
    }
    std::vector<uint8_t>& m_image;
};

// An empty text leaves no field behind, so a reader cannot tell an empty text from one that was
// never written.
template <class Sink>
void PutText(Sink& sink, uint32_t tag, const CString& text)
{
    if (!text.IsEmpty())
        sink.Block(tag, (const char*)text, (unsigned)text.GetLength());
}

// Where the text stands without its leading and trailing spaces: its first byte at start,
// and its length (0 for null).
int TrimmedBounds(const char* text, size_t& start)
{
    // The end is cut first and the start may not pass it, so a text of spaces ends with both at 0
    // and length 0. For " Ann " end stops at 4 and start at 1, which gives length 3. Only spaces
    // count; tabs and line breaks stay.
    start = 0;
    size_t end = text != nullptr ? strlen(text) : 0;
    while (end > 0 && text[end - 1] == ' ')
        --end;
    while (start < end && text[start] == ' ')
        ++start;
    // The limit is checked before the cast below, which would otherwise squeeze a larger size into
    // an int.
    if (end - start > (size_t)INT_MAX / 2)
        AfxThrowMemoryException();
    return (int)(end - start);
}

// The text without leading and trailing spaces, in one string made for it.
CString Trimmed(const char* text)
{
    size_t start;
    const int length = TrimmedBounds(text, start);
    return text != nullptr ? CString(text + start, length) : CString();
}

// Cuts at whichever of CR and LF comes first: "a\r\nb" gives "a", and a text that begins with a
// line break gives an empty string.
CString FirstLine(const CString& text)
{
    int end = text.FindOneOf("\r\n");
    return end < 0 ? text : text.Left(end);
}

// The digit that places a record among the others: persons always "1"; groups above them
// with groups-first and below with groups-last, in both directions.
const char* GroupPrefix(int sortKey)
{
    // The sorting code negates its result for a descending list, so the digit is turned beforehand
    // to cancel that. With groups first and descending, "2" against "1" compares greater, the
    // negation makes it less, and the group still stands on top. If both group bits are set,
    // groups first wins.
    const bool descending = (sortKey & PBK_SORT_DESCENDING) != 0;
    if (sortKey & PBK_SORT_GROUPS_FIRST)
        return descending ? "2" : "0";
    if (sortKey & PBK_SORT_GROUPS_LAST)
        return descending ? "0" : "2";
    return "1";
}

// A record's sort text without its placing digit: a person's kept one, another record's made
// here.
class CSortField
{
public:
    // For a person the text points into what the record itself keeps, so this object must not
    // outlive a change of the record's texts or of its sort key. For other records it points into
    // m_made.
    CSortField(CPhoneRecordItem* record, int sortKey, int format)
    {
        if (record->IsEntry()) {
            const unsigned char* head;
            m_text = static_cast<CPhoneEntryItem*>(record)->SortField(sortKey, format, head);
            return;
        }
        m_made = record->GetSortText(sortKey, format);
        // Skips exactly one character, so every GetSortText of a record has to start with a
        // placing digit of one byte, or be empty.
        m_text = m_made.IsEmpty() ? "" : (const char*)m_made + 1;
    }
    const char* Text() const { return m_text; }

private:
    const char* m_text = "";
    CString m_made;
};

// What a person's sort text is for a key and format: the field, names as one (0 and 1),
// with the name order bit where it matters.
int SortCacheKey(int sortKey, int format)
{
    // KeepSortHead and SortField mask this key with PBK_SORT_FIELD_MASK and expect 0 for names, so
    // the name order bit has to lie outside that mask. Fields above 1 do not depend on the name
    // order, and changing it does not make their kept beginnings again.
    const int field = sortKey & PBK_SORT_FIELD_MASK;
    if (field > 1)
        return field;
    return format & PBK_FORMAT_LAST_NAME_FIRST;
}

#if !defined(_WIN32)
// The order of two kept beginnings of sort texts as the order of their bytes, eight at a
// time; 0 when they are the same.
int CompareHeads(const unsigned char* a, const unsigned char* b)
{
    // On a little-endian machine the bytes are swapped so that the first one weighs most.
    // Unswapped, "ab" would load as 0x6261 and "b" as 0x62, and "ab" would wrongly come out
    // greater; swapped, 0x61 against 0x62 decides in the top byte.
    for (int i = 0; i < 24; i += 8) {
        uint64_t x, y;
        // Copied rather than read through a cast pointer, as the kept bytes need not be aligned
        // for a 64-bit load.
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        if (x != y) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            x = __builtin_bswap64(x);
            y = __builtin_bswap64(y);
#endif
            return x < y ? -1 : 1;
        }
    }
    return 0;
}
#endif

// The digit a record's sort text starts with (see GroupPrefix).
char PlacingDigit(CPhoneRecordItem* record, int sortKey, int format)
{
    // Persons and groups get their digit without making a sort text; only another kind of record
    // has to build its whole text for it.
    if (record->IsEntry())
        return '1';
    if (record->IsGroup())
        return GroupPrefix(sortKey)[0];
    const CString text = record->GetSortText(sortKey, format);
    return text.IsEmpty() ? '\0' : text[0];
}

}  // namespace

// ---------------------------------------------------------------- CPhoneRecordItem

int CPhoneRecordItem::OnSortItem(CDataListItem* other, int sortKey, int format)
{
    // A list sorts records of the two kinds by the thousand: their exact type is checked
    // first, as it costs less than the cast that finds a base.
    CPhoneRecordItem* record = nullptr;
    if (other != nullptr) {
        const std::type_info& kind = typeid(*other);
        if (kind == typeid(CPhoneEntryItem))
            record = static_cast<CPhoneEntryItem*>(other);
        else if (kind == typeid(CPhoneGroupItem))
            record = static_cast<CPhoneGroupItem*>(other);
        else
            record = dynamic_cast<CPhoneRecordItem*>(other);
    }
    // An item that is no phone-book record has no placing digit known here, so the general
    // comparison of whole sort texts is used.
    if (record == nullptr)
        return CDataListItem::OnSortItem(other, sortKey, format);
    int result;
    if (IsEntry() && record->IsEntry()) {
        // Two persons (the same placing digit): their kept sort texts decide. Only where
        // the kept beginnings cannot tell are the texts themselves compared.
        CPhoneEntryItem* a = static_cast<CPhoneEntryItem*>(this);
        CPhoneEntryItem* b = static_cast<CPhoneEntryItem*>(record);
        const int key = SortCacheKey(sortKey, format);
        const unsigned char* head;
        // The key is checked here to spare the call in the common case, as a sort compares the
        // same records many times with one key. After these two steps both beginnings belong to
        // the same key and may be compared.
        if (m_nSortKey != key)
            a->KeepSortHead(sortKey, format);
        if (record->m_nSortKey != key)
            b->KeepSortHead(sortKey, format);
#if defined(_WIN32)
        // The system's string order is not the byte order, so the kept beginnings cannot decide
        // here and the whole texts are compared.
        result = PbkCompareSortTexts(a->SortField(sortKey, format, head), b->SortField(sortKey, format, head));
#else
        // The native order is the order of the bytes (PbkCompareSortTexts).
        static_assert(kSortHead == 24, "CompareHeads compares 24 bytes");
        result = CompareHeads(m_SortHead, record->m_SortHead);
        // KeepSortHead fills the rest of a short text with zeros, so a last byte of 0 means the
        // text ended within the kept part and equal beginnings are equal texts. A text of 10
        // characters is settled by the first 24 bytes; one of 24 or more has to be compared in
        // full.
        if (result == 0 && m_SortHead[kSortHead - 1] != 0)
            result = PbkCompareSortTexts(a->SortField(sortKey, format, head), b->SortField(sortKey, format, head));
#endif
    } else {
        // The texts start with one digit each: when the digits differ they decide, else the rest.
        const char mine = PlacingDigit(this, sortKey, format), theirs = PlacingDigit(record, sortKey, format);
        // The digits go through the same comparison as whole texts would, so the outcome agrees
        // with the order of the full sort texts. The remaining texts are fetched only when the
        // digits are equal.
        if (mine != theirs) {
            const char a[2] = {mine, '\0'}, b[2] = {theirs, '\0'};
            result = PbkCompareSortTexts(a, b);
        } else {
            const CSortField a(this, sortKey, format), b(record, sortKey, format);
            result = PbkCompareSortTexts(a.Text(), b.Text());
        }
    }
    return (sortKey & PBK_SORT_DESCENDING) ? -result : result;
}

CPhoneRecordItem::~CPhoneRecordItem() {}

// The base has no fields to write or read and reports 0, where persons and groups report 1.
int CPhoneRecordItem::Flush(CTaggedFile&) { return 0; }

int CPhoneRecordItem::Fill(CTaggedFile&) { return 0; }

// ---------------------------------------------------------------- CPhoneEntryItem

CPhoneEntryItem::CPhoneEntryItem()
    : CPhoneRecordItem(typeEntry), m_nUsePollingPassword(0), m_bPolling(0), m_bReserved(0)
{
}

CPhoneEntryItem::~CPhoneEntryItem() {}

// Lays the texts into one block in index order, each followed by a NUL, and notes the offset of
// each NUL. "Ann", "Lee" and then empty texts give the ends 3, 7, 8, 9 and so on, so a text starts
// one past the end before it. The kept sort text is not touched: a caller that changes texts has
// to call ForgetSortText.
void CPhoneEntryItem::StoreTexts(const char* const texts[textCount], const int lengths[textCount])
{
    size_t total = 0;
    for (int i = 0; i < textCount; ++i)
        total += (size_t)lengths[i];
    // A record without any text keeps no block at all, and its ends are all 0.
    if (total == 0) {
        m_Texts.Empty();
        memset(m_nTextEnd, 0, sizeof m_nTextEnd);
        return;
    }
    // One NUL for each text, the empty ones included.
    total += textCount;
    if (total > (size_t)INT_MAX / 2)
        AfxThrowMemoryException();
    // The new block is made beside the old one, which the texts may lie in.
    CString block;
    char* out = block.GetBuffer((int)total);
    uint32_t ends[textCount];
    uint32_t at = 0;
    for (int i = 0; i < textCount; ++i) {
        if (lengths[i] != 0)
            memcpy(out + at, texts[i], (size_t)lengths[i]);
        at += (uint32_t)lengths[i];
        ends[i] = at;
        out[at++] = '\0';
    }
    // The length has to be passed, as the block holds NULs between the texts and would otherwise
    // be cut at the first one.
    block.ReleaseBuffer((int)total);
    // Block and ends only make sense together and are replaced together, after the last step that
    // can throw. If memory runs out above, the record still has its old texts.
    m_Texts = std::move(block);
    memcpy(m_nTextEnd, ends, sizeof m_nTextEnd);
}

// Changing one text lays out all of them again. The new text may itself point into this record's
// block, because StoreTexts reads everything before it lets the old block go.
void CPhoneEntryItem::StoreText(int index, const char* text)
{
    const char* texts[textCount];
    int lengths[textCount];
    for (int i = 0; i < textCount; ++i) {
        texts[i] = TextAt(i);
        lengths[i] = TextLength(i);
    }
    size_t start;
    lengths[index] = TrimmedBounds(text, start);
    // Null is stored as an empty text; TrimmedBounds has given it length 0.
    texts[index] = text != nullptr ? text + start : "";
    StoreTexts(texts, lengths);
    ForgetSortText();
}

void CPhoneEntryItem::SetFirstName(const char* text) { StoreText(textFirstName, text); }
void CPhoneEntryItem::SetLastName(const char* text) { StoreText(textLastName, text); }
void CPhoneEntryItem::SetCompany(const char* text) { StoreText(textCompany, text); }
void CPhoneEntryItem::SetFaxNumber(const char* text) { StoreText(textFaxNumber, text); }
void CPhoneEntryItem::SetVoiceNumber(const char* text) { StoreText(textVoiceNumber, text); }
void CPhoneEntryItem::SetComments(const char* text) { StoreText(textComments, text); }
void CPhoneEntryItem::SetCoversheet(const char* text) { StoreText(textCoversheet, text); }
void CPhoneEntryItem::SetPollingPassword(const char* text) { StoreText(textPollingPassword, text); }

// Sets the first six texts in a single layout instead of one for each. The texts need no closing
// NUL, as their lengths bound them, and they may lie in a larger line.
void CPhoneEntryItem::SetLineTexts(const char* const texts[6], const int lengths[6])
{
    const char* all[textCount];
    int sizes[textCount];
    for (int i = 0; i < 6; ++i) {
        const char* p = texts[i];
        // The text also ends at a NUL inside the given length, so that no text in the block
        // carries one in its middle from here. After that it is trimmed as TrimmedBounds does.
        size_t end = lengths[i] > 0 ? strnlen(p, (size_t)lengths[i]) : 0, start = 0;
        while (end > 0 && p[end - 1] == ' ')
            --end;
        while (start < end && p[start] == ' ')
            ++start;
        all[i] = p + start;
        sizes[i] = (int)(end - start);
    }
    // The texts from index 6 on are not part of the line and are carried over as they are.
    for (int i = 6; i < textCount; ++i) {
        all[i] = TextAt(i);
        sizes[i] = TextLength(i);
    }
    StoreTexts(all, sizes);
    ForgetSortText();
}

// With one of the two names missing, the other is returned alone, without a separator. With both,
// "Ann" and "Lee" give "Ann Lee", or "Lee, Ann" when the last name goes first: 3 + 2 + 3 = 8
// characters.
CString CPhoneEntryItem::GetName(int format) const
{
    const int first = TextLength(textFirstName), last = TextLength(textLastName);
    if (first == 0)
        return Text(textLastName);
    if (last == 0)
        return Text(textFirstName);
    const bool lastFirst = (format & PBK_FORMAT_LAST_NAME_FIRST) != 0;
    const char* a = TextAt(lastFirst ? textLastName : textFirstName);
    const char* b = TextAt(lastFirst ? textFirstName : textLastName);
    const int na = lastFirst ? last : first, nb = lastFirst ? first : last;
    const char* between = lastFirst ? ", " : " ";
    // Made in one string of its length (an import makes one for every arriving person).
    const int nm = (int)strlen(between);
    CString name;
    char* p = name.GetBuffer(na + nm + nb);
    memcpy(p, a, (size_t)na);
    memcpy(p + na, between, (size_t)nm);
    memcpy(p + na + nm, b, (size_t)nb);
    name.ReleaseBuffer(na + nm + nb);
    return name;
}

// The kept sort text is derived from the texts and has to be forgotten with them, or a sort would
// still place the record by its old name.
void CPhoneEntryItem::Empty()
{
    ForgetSortText();
    m_Texts.Empty();
    memset(m_nTextEnd, 0, sizeof m_nTextEnd);
    m_nUsePollingPassword = 0;
    m_bPolling = 0;
    m_bReserved = 0;
}

void CPhoneEntryItem::Copy(CPhoneEntryItem* source)
{
    // This check has to come before Empty, which would otherwise wipe the very texts to be copied.
    if (source == this)
        return;
    // A null source therefore leaves an empty record. m_bReserved stays at the 0 set here, as it
    // is not taken over below, and IsSameAs leaves it out too.
    Empty();
    if (source == nullptr)
        return;
    m_Texts = source->m_Texts;   // one block, shared until either changes
    memcpy(m_nTextEnd, source->m_nTextEnd, sizeof m_nTextEnd);
    m_nUsePollingPassword = source->m_nUsePollingPassword;
    m_bPolling = source->m_bPolling;
}

int CPhoneEntryItem::IsSameAs(const CPhoneEntryItem& other) const
{
    // Texts compare as strings do: the same length and the same characters up to a NUL.
    for (int i = 0; i < textCount; ++i)
        if (TextLength(i) != other.TextLength(i) || strcmp(TextAt(i), other.TextAt(i)) != 0)
            return 0;
    return m_nUsePollingPassword == other.m_nUsePollingPassword && m_bPolling == other.m_bPolling;
}

// Gives the text of GetItemText as one or three pieces without making a string, and returns their
// number. The pieces point into the record's block or to a literal and hold only until a text
// changes. They must follow the same rules as GetItemText, since the kept beginning comes from
// here and the full text from there.
int CPhoneEntryItem::GetItemTextPieces(int format, const char* pieces[3], int lengths[3]) const
{
    const int first = TextLength(textFirstName), last = TextLength(textLastName);
    int only = -1;
    // A record with neither name shows its fax number; if that is missing as well, the result is
    // one piece of length 0.
    if (first == 0)
        only = last == 0 ? textFaxNumber : textLastName;
    else if (last == 0)
        only = textFirstName;
    if (only >= 0) {
        pieces[0] = TextAt(only);
        lengths[0] = TextLength(only);
        return 1;
    }
    const bool lastFirst = (format & PBK_FORMAT_LAST_NAME_FIRST) != 0;
    pieces[0] = TextAt(lastFirst ? textLastName : textFirstName);
    lengths[0] = lastFirst ? last : first;
    pieces[1] = lastFirst ? ", " : " ";
    lengths[1] = lastFirst ? 2 : 1;
    pieces[2] = TextAt(lastFirst ? textFirstName : textLastName);
    lengths[2] = lastFirst ? first : last;
    return 3;
}

// Column numbers are not sort fields: column 2 is the voice number, while sort field 2 is the
// company.
CString CPhoneEntryItem::GetColumnText(int column, int format) const
{
    switch (column) {
    case 0: return GetName(format);
    case 1: return Text(textCompany);
    case 2: return Text(textVoiceNumber);
    case 3: return Text(textFaxNumber);
    case 4: return FirstLine(Text(textComments));
    default: return CString();
    }
}

CString CPhoneEntryItem::GetItemText(int format)
{
    CString name = GetName(format);
    return name.IsEmpty() ? Text(textFaxNumber) : name;
}

// Does nothing while the key stays the same, so a changed text is noticed only if ForgetSortText
// was called after the change.
void CPhoneEntryItem::KeepSortHead(int sortKey, int format)
{
    const int key = SortCacheKey(sortKey, format);
    if (key == m_nSortKey)
        return;
    const char* pieces[3];
    int lengths[3];
    int count = 1;
    switch (key & PBK_SORT_FIELD_MASK) {
    case 0: count = GetItemTextPieces(format, pieces, lengths); break;
    case 2: pieces[0] = TextAt(textCompany); lengths[0] = TextLength(textCompany); break;
    case 3: pieces[0] = TextAt(textFaxNumber); lengths[0] = TextLength(textFaxNumber); break;
    case 4: pieces[0] = TextAt(textVoiceNumber); lengths[0] = TextLength(textVoiceNumber); break;
    case 5: pieces[0] = TextAt(textComments); lengths[0] = TextLength(textComments); break;
    // A field a person has no text for gives a beginning of zeros, so persons compare equal under
    // it.
    default: count = 0; break;
    }
    // The first bytes of the text the pieces make, up to its first NUL byte.
    int n = 0;
    bool ended = false;
    // Copying stops at a NUL, where the full comparison of the texts would stop too, even if later
    // pieces remain.
    for (int i = 0; i < count && !ended && n < kSortHead; ++i) {
        for (int k = 0; k < lengths[i] && n < kSortHead; ++k) {
            if (pieces[i][k] == '\0') {
                ended = true;
                break;
            }
            m_SortHead[n++] = (unsigned char)pieces[i][k];
        }
    }
    // "Bo" becomes 2 bytes and 22 zeros. Without the fill, bytes kept for an earlier key would
    // take part in the comparison, and the test of the last byte in OnSortItem would mean nothing.
    memset(m_SortHead + n, 0, (size_t)(kSortHead - n));
    // The full text belonged to the earlier key; SortField makes it again only when a comparison
    // needs it.
    m_SortText.Empty();
    m_bSortTextMade = false;
    m_nSortKey = key;
}

// The pointer returned holds until the record's texts or its sort key change. Only the name text
// has to be put together and kept; the others stand ready in the block, each closed by its NUL.
const char* CPhoneEntryItem::SortField(int sortKey, int format, const unsigned char*& head)
{
    head = m_SortHead;
    KeepSortHead(sortKey, format);
    switch (m_nSortKey & PBK_SORT_FIELD_MASK) {
    case 0:
        // A flag tells whether the text was made, as an empty text is a valid result and could not
        // show it.
        if (!m_bSortTextMade) {
            m_SortText = GetItemText(format);
            m_bSortTextMade = true;
        }
        return m_SortText;
    case 2: return TextAt(textCompany);
    case 3: return TextAt(textFaxNumber);
    case 4: return TextAt(textVoiceNumber);
    case 5: return TextAt(textComments);
    default: return "";
    }
}

// The choice of field has to match KeepSortHead and SortField, or persons would sort differently
// among themselves than against other records. The "1" in front is the placing digit that
// GroupPrefix and PlacingDigit count on.
CString CPhoneEntryItem::GetSortText(int sortKey, int format)
{
    CString text;
    switch (sortKey & PBK_SORT_FIELD_MASK) {
    case 0:
    case 1: text = GetItemText(format); break;
    case 2: text = Text(textCompany); break;
    case 3: text = Text(textFaxNumber); break;
    case 4: text = Text(textVoiceNumber); break;
    case 5: text = Text(textComments); break;
    default: break;
    }
    return CString("1") + text;
}

// ---------------------------------------------------------------- CPhoneRecordFields

// One reading and one writing of each kind of record, for the tagged file and for an image.
struct CPhoneRecordFields
{
    template <class Sink>
    static void Flush(CPhoneEntryItem& entry, Sink& sink)
    {
        // Indexed by the text's number in the record, so the order here has to follow the order of
        // the text indexes.
        static const uint32_t tags[] = {PBK_TAG_NAME, PBK_TAG_LAST_NAME, PBK_TAG_COMPANY, PBK_TAG_FAX_NUMBER,
                                        PBK_TAG_VOICE_NUMBER, PBK_TAG_COMMENTS, PBK_TAG_COVERSHEET};
        for (int i = CPhoneEntryItem::textFirstName; i <= CPhoneEntryItem::textCoversheet; ++i)
            if (entry.TextLength(i) != 0)
                sink.Block(tags[i], entry.TextAt(i), (unsigned)entry.TextLength(i));

        // The version goes out before the password, because Fill needs it at hand when it meets
        // the password field.
        uint8_t version[2];
        PbkPutU16(version, CCryptString::GetVersion());
        sink.Block(PBK_TAG_PASSWORD_VERSION, version, sizeof version);
        if (entry.TextLength(CPhoneEntryItem::textPollingPassword) != 0) {
            // The password is scrambled in a temporary string on its way out; Fill reverses this
            // with Decrypt.
            CCryptString scrambled(entry.Text(CPhoneEntryItem::textPollingPassword));
            scrambled.Encrypt();
            PutText(sink, PBK_TAG_POLLING_PASSWORD, scrambled);
        }
        uint8_t flag[4];
        PbkPutU32(flag, (uint32_t)entry.m_nUsePollingPassword);
        sink.Block(PBK_TAG_USE_PASSWORD, flag, sizeof flag);
        const uint8_t polling[2] = {entry.m_bPolling, entry.m_bReserved};
        sink.Block(PBK_TAG_POLLING, polling, sizeof polling);
    }

    // Fields that do not occur leave the record's values as they are, and of two fields with the
    // same tag the later one wins. Filling a record that is not empty therefore merges into it.
    template <class Source>
    static void Fill(CPhoneEntryItem& entry, Source& source)
    {
        typedef CPhoneEntryItem E;
        entry.ForgetSortText();
        // The texts the fields bring are gathered (where the source keeps them, or in held)
        // and go into the record's block at the end, all at once.
        const char* texts[E::textCount];
        int lengths[E::textCount];
        for (int i = 0; i < E::textCount; ++i) {
            texts[i] = entry.TextAt(i);
            lengths[i] = entry.TextLength(i);
        }
        // These strings have to live until StoreTexts below, since texts may point into them.
        CString held[E::textCount];
        bool changed = false;
        // The scramble version applies to the next password of the same record only.
        uint8_t pendingVersion[2] = {0, 0};
        uint32_t tag, size;
        while (source.Descend(tag, size)) {
            int text = -1;
            switch (tag) {
            case PBK_TAG_NAME: text = E::textFirstName; break;
            case PBK_TAG_LAST_NAME: text = E::textLastName; break;
            case PBK_TAG_COMPANY: text = E::textCompany; break;
            case PBK_TAG_FAX_NUMBER: text = E::textFaxNumber; break;
            case PBK_TAG_VOICE_NUMBER: text = E::textVoiceNumber; break;
            case PBK_TAG_COMMENTS: text = E::textComments; break;
            case PBK_TAG_COVERSHEET: text = E::textCoversheet; break;
            case PBK_TAG_PASSWORD_VERSION:
                source.Read(pendingVersion, size < 2 ? size : 2);
                break;
            case PBK_TAG_POLLING_PASSWORD:
                // An empty password field is passed over and also leaves the version waiting for a
                // later password.
                if (size != 0) {
                    CCryptString password(source.Text(size));
                    password.Decrypt(PbkGetU16(pendingVersion));
                    // The decrypted string ends with this block, so its text is moved to held
                    // before texts points to it.
                    CString& kept = held[E::textPollingPassword];
                    kept = password;
                    texts[E::textPollingPassword] = kept;
                    lengths[E::textPollingPassword] = kept.GetLength();
                    changed = true;
                    pendingVersion[0] = pendingVersion[1] = 0;
                }
                break;
            case PBK_TAG_USE_PASSWORD: {
                // The bytes start as the present value, so a short field replaces only the low
                // ones: over a value of 0, a single byte 01 gives 1.
                uint8_t flag[4];
                PbkPutU32(flag, (uint32_t)entry.m_nUsePollingPassword);
                source.Read(flag, size < 4 ? size : 4);
                entry.m_nUsePollingPassword = (int32_t)PbkGetU32(flag);
                break;
            }
            case PBK_TAG_POLLING: {
                // Preset for the same reason: a field of one byte changes m_bPolling and leaves
                // m_bReserved alone.
                uint8_t word[2] = {entry.m_bPolling, entry.m_bReserved};
                source.Read(word, size < 2 ? size : 2);
                entry.m_bPolling = word[0];
                entry.m_bReserved = word[1];
                break;
            }
            default: break;
            }
            // An empty text field does not clear the text the record has.
            if (text >= 0 && size != 0) {
                source.TextView(size, held[text], texts[text], lengths[text]);
                changed = true;
            }
            // Reached for unknown tags too, which is how they are skipped. In an image only Ascend
            // moves on to the next header; without it Descend would enter the same field again.
            source.Ascend();
        }
        if (changed)
            entry.StoreTexts(texts, lengths);
    }

    template <class Sink>
    static void Flush(CPhoneGroupItem& group, Sink& sink)
    {
        PutText(sink, PBK_TAG_NAME, group.m_strName);
        PutText(sink, PBK_TAG_COMMENTS, group.m_strComments);
        // Writes all slots, those set to 0 by RemoveRecordID included, so the members keep their
        // slots in the file.
        if (group.m_pMembers != nullptr)
            sink.IDs(PBK_TAG_MEMBERS, group.m_pMembers, group.m_wMemberCount);
    }

    template <class Source>
    static void Fill(CPhoneGroupItem& group, Source& source)
    {
        uint32_t tag, size;
        while (source.Descend(tag, size)) {
            switch (tag) {
            case PBK_TAG_NAME:
                if (size != 0)
                    group.m_strName = source.Text(size);
                break;
            case PBK_TAG_COMMENTS:
                if (size != 0)
                    group.m_strComments = source.Text(size);
                break;
            case PBK_TAG_MEMBERS: {
                const unsigned maxMembers = CPhoneGroupItem::maxMembers;
                // An odd last byte is dropped, so a size of 7 gives 3 IDs, and a longer list is
                // cut to the maximum.
                const unsigned count = size / 2 > maxMembers ? maxMembers : size / 2;
                uint8_t* bytes = count ? new (std::nothrow) uint8_t[count * 2u] : nullptr;
                uint16_t* ids = count ? new (std::nothrow) uint16_t[count] : nullptr;
                // An empty field, a failed allocation or a short read all end in the other branch,
                // which leaves the group without members. An empty text field, in contrast,
                // changes nothing.
                if (bytes != nullptr && ids != nullptr && source.Read(bytes, count * 2u) == count * 2u) {
                    // Put together byte by byte, so the result does not depend on the machine's
                    // byte order.
                    for (unsigned i = 0; i < count; ++i)
                        ids[i] = PbkGetU16(bytes + 2 * i);
                    // ids now belongs to the group and must not be deleted here; bytes is only a
                    // work buffer and is freed below on both paths.
                    group.ReplaceMembers(ids, count);
                } else {
                    delete[] ids;
                    group.ReplaceMembers(nullptr, 0);
                }
                delete[] bytes;
                break;
            }
            default: break;
            }
            source.Ascend();
        }
    }

    // A person's and a group's fields through the tagged file and over a file image.
    template <class Record>
    static int FlushFile(Record& record, CTaggedFile& file)
    {
        CTaggedFieldSink sink(file);
        Flush(record, sink);
        return 1;
    }
    template <class Record>
    static int FillFile(Record& record, CTaggedFile& file)
    {
        CTaggedFieldSource source(file);
        Fill(record, source);
        return 1;
    }
    // The bytes are needed only during the call, as the record ends up with copies of its own.
    template <class Record>
    static int FillImage(Record& record, const uint8_t* data, uint32_t size)
    {
        CImageFieldSource source(data, size);
        Fill(record, source);
        return 1;
    }
    template <class Record>
    static void FlushImage(Record& record, std::vector<uint8_t>& image)
    {
        CImageFieldSink sink(image);
        Flush(record, sink);
    }
};

int CPhoneEntryItem::Flush(CTaggedFile& file) { return CPhoneRecordFields::FlushFile(*this, file); }

int CPhoneEntryItem::Fill(CTaggedFile& file) { return CPhoneRecordFields::FillFile(*this, file); }

int CPhoneEntryItem::FillImage(const uint8_t* data, uint32_t size) { return CPhoneRecordFields::FillImage(*this, data, size); }

void CPhoneEntryItem::FlushImage(std::vector<uint8_t>& image) { CPhoneRecordFields::FlushImage(*this, image); }

// ---------------------------------------------------------------- CPhoneGroupItem

CPhoneGroupItem::CPhoneGroupItem() : CPhoneRecordItem(typeGroup), m_wMemberCount(0), m_pMembers(nullptr) {}

CPhoneGroupItem::~CPhoneGroupItem() { delete[] m_pMembers; }

void CPhoneGroupItem::SetName(const char* text) { m_strName = Trimmed(text); }

void CPhoneGroupItem::SetComments(const char* text) { m_strComments = Trimmed(text); }

// Takes over ids, which has to come from new[], and frees the old list. With count 0 it frees ids
// as well. Afterwards m_pMembers is null exactly when m_wMemberCount is 0. The count has to fit 16
// bits, which the callers see to with maxMembers.
void CPhoneGroupItem::ReplaceMembers(uint16_t* ids, unsigned count)
{
    delete[] m_pMembers;
    m_pMembers = count != 0 ? ids : nullptr;
    m_wMemberCount = m_pMembers ? (uint16_t)count : 0;
    if (m_pMembers == nullptr)
        delete[] ids;
}

void CPhoneGroupItem::SetMembers(const unsigned short* ids, int count)
{
    if (ids == nullptr || count <= 0) {
        ReplaceMembers(nullptr, 0);
        return;
    }
    const unsigned n = count > maxMembers ? (unsigned)maxMembers : (unsigned)count;
    // The copy is made before the old list is freed, so ids may be the group's own list. If memory
    // runs out, the group is left without members.
    uint16_t* copy = new (std::nothrow) uint16_t[n];
    if (copy != nullptr)
        memcpy(copy, ids, n * sizeof(uint16_t));
    ReplaceMembers(copy, copy ? n : 0);
}

// A full group ignores the new ID, and so does one that gets no memory; both keep the members they
// have. An ID already present is added a second time.
void CPhoneGroupItem::AppendMember(unsigned short id)
{
    if (m_wMemberCount >= maxMembers)
        return;
    uint16_t* grown = new (std::nothrow) uint16_t[m_wMemberCount + 1u];
    if (grown == nullptr)
        return;
    if (m_wMemberCount != 0)
        memcpy(grown, m_pMembers, m_wMemberCount * sizeof(uint16_t));
    grown[m_wMemberCount] = id;
    ReplaceMembers(grown, m_wMemberCount + 1u);
}

// Clears the slots instead of closing the gap, so other members keep their slot numbers: removing
// 5 from {5, 9, 5} leaves {0, 9, 0}. m_wMemberCount stays 3, while GetMemberCount then gives 1.
void CPhoneGroupItem::RemoveRecordID(unsigned short id)
{
    for (unsigned i = 0; i < m_wMemberCount; ++i)
        if (m_pMembers[i] == id)
            m_pMembers[i] = 0;
}

// Asking for 0 finds a cleared slot, as 0 marks one.
int CPhoneGroupItem::ContainsRecordID(unsigned short id) const
{
    for (unsigned i = 0; i < m_wMemberCount; ++i)
        if (m_pMembers[i] == id)
            return 1;
    return 0;
}

int CPhoneGroupItem::GetMemberCount() const
{
    int count = 0;
    for (unsigned i = 0; i < m_wMemberCount; ++i)
        if (m_pMembers[i] != 0)
            ++count;
    return count;
}

// Returns 0 for a slot out of range as well as for a cleared one. GetMemberCount is no bound for
// slot: in {0, 9, 0} it gives 1, yet the member stands in slot 1.
unsigned short CPhoneGroupItem::GetMember(int slot) const
{
    return slot >= 0 && slot < m_wMemberCount ? m_pMembers[slot] : 0;
}

void CPhoneGroupItem::Empty()
{
    m_strName.Empty();
    m_strComments.Empty();
    ReplaceMembers(nullptr, 0);
}

// Empty first, so that a null source gives an empty group. The slots are copied as they stand,
// cleared ones included.
void CPhoneGroupItem::Copy(CPhoneGroupItem* source)
{
    if (source == this)
        return;
    Empty();
    if (source == nullptr)
        return;
    m_strName = source->m_strName;
    m_strComments = source->m_strComments;
    SetMembers(source->m_pMembers, source->m_wMemberCount);
}

// The label takes the company's column; a group has nothing for the two number columns.
CString CPhoneGroupItem::GetColumnText(int column, int) const
{
    switch (column) {
    case 0: return m_strName;
    case 1: return GetGroupLabel();
    case 4: return FirstLine(m_strComments);
    default: return CString();
    }
}

CString CPhoneGroupItem::GetItemText(int)
{
    // The label is added only to a name, so a nameless group gives an empty text, as in
    // GetItemTextW.
    if (m_strName.IsEmpty())
        return CString();
    return m_strName + "  " + GetGroupLabel();
}

// A group has no numbers, so for sort fields 3 and 4 only the digit remains and groups compare
// equal to each other. The digit has to stay a single character, because CSortField skips exactly
// one.
CString CPhoneGroupItem::GetSortText(int sortKey, int format)
{
    CString text;
    switch (sortKey & PBK_SORT_FIELD_MASK) {
    case 0:
    case 1: text = (format & PBK_FORMAT_GROUP_BARE_NAME) ? m_strName : GetItemText(format); break;
    case 2: text = GetGroupLabel(); break;
    case 5: text = m_strComments; break;
    default: break;
    }
    return CString(GroupPrefix(sortKey)) + text;
}

int CPhoneGroupItem::Flush(CTaggedFile& file) { return CPhoneRecordFields::FlushFile(*this, file); }

int CPhoneGroupItem::Fill(CTaggedFile& file) { return CPhoneRecordFields::FillFile(*this, file); }

int CPhoneGroupItem::FillImage(const uint8_t* data, uint32_t size) { return CPhoneRecordFields::FillImage(*this, data, size); }

void CPhoneGroupItem::FlushImage(std::vector<uint8_t>& image) { CPhoneRecordFields::FlushImage(*this, image); }
