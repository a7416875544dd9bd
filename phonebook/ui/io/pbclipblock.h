// The phone book's exchange forms, shared by every module that moves entries through text
// files or the clipboard (the phone-book dialog and the send-fax dialog's phone-book pane):
//
// Record line: the seven fields of one entry as delimited fields (every field quoted, inner
// quotes doubled, separated by commas): first name, last name, company, fax number, voice
// number, comments, polling flag ("1" or "0").
//
// Private clipboard block (registered format PBK_CLIPBOARD_FORMAT_NAME), little-endian uint32:
//   +0 total size, +4 n records, +8 offset of the offset table (12), +12 n offsets of the
//   record texts, then the texts, each a record line ended by a NUL byte.
//
// Portable: no Windows header; the module includes it and compiles pbclipblock.cpp (with
// vlpext and vlcext) into itself.
#pragma once

#include <phonebook.h>
#include <stddef.h>
#include <stdint.h>

#define PBK_CLIPBOARD_FORMAT_NAME "VELLORA PHONEBOOK CLIPBOARD FORMAT"

class CPhoneRecordLine
{
public:
    // The record line of an entry (no line break).
    static CString Build(const CPhoneEntryItem& entry);
    // Fills an entry from a record line: missing fields read as empty; the first name loses
    // its leading and trailing spaces; the polling field is read by its leading digits. The
    // fields that are not exchanged (cover sheet, polling password and its flag) are emptied.
    static void Read(const char* line, CPhoneEntryItem& entry);
};

class CPhoneClipBlock
{
public:
    CPhoneClipBlock();
    ~CPhoneClipBlock();

    // Appends one record line; 0 (block unchanged) when memory is short.
    int Append(const char* recordLine);
    int AppendEntry(const CPhoneEntryItem& entry) { return Append(CPhoneRecordLine::Build(entry)); }

    // The block as it stands (header filled in); null while nothing was ever appended and
    // the header could not be allocated.
    const unsigned char* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetCount() const;
    // Hands the heap block (malloc) to the caller, who frees it with free(); the object is
    // empty afterwards.
    unsigned char* Detach(uint32_t& size);

    // Reads the record lines of a block of `size` bytes as a reader must: the count at +4, the
    // table at the offset found at +8, the texts at the offsets of the table. Every count,
    // offset and text is checked to lie within the block before anything is taken; a block
    // that does not pass gives 0 and leaves `lines` empty.
    static int Parse(const void* block, size_t size, CStringArray& lines);

    // The plain text placed beside the block for one entry, lines ended by CR LF: name,
    // company, "<faxLabel>: fax", "<voiceLabel>: voice", "<commentsLabel>: comments", an
    // empty line.
    static CString BuildText(const CPhoneEntryItem& entry, const char* faxLabel,
                             const char* voiceLabel, const char* commentsLabel);

private:
    CPhoneClipBlock(const CPhoneClipBlock&) = delete;
    CPhoneClipBlock& operator=(const CPhoneClipBlock&) = delete;

    int Reserve(uint32_t size);
    void Put32(uint32_t offset, uint32_t value);

    unsigned char* m_data;
    uint32_t m_size;      // bytes in use: header, offset table and texts
    uint32_t m_capacity;
    uint32_t m_count;
    // The texts are kept after a table of this many slots; the table grows by moving them.
    uint32_t m_tableSlots;
};
