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
// Portable: no Windows header. A module that exchanges entries includes this header and
// compiles pbclipblock.cpp into itself (it needs the phone-book records, vlpext).
#pragma once

#include <phonebook.h>
#include <stddef.h>
#include <stdint.h>

#define PBK_CLIPBOARD_FORMAT_NAME "VELLORA PHONEBOOK CLIPBOARD FORMAT"

class CPhoneRecordLine
{
public:
    // The record line of an entry (no line break).
    static CString Build(CPhoneEntryItem& entry);
    // Fills an entry from a record line: missing fields read as empty; texts lose their
    // leading and trailing spaces; the polling field is read by its leading digits. The
    // fields that are not exchanged (cover sheet, polling password and its flag) are emptied.
    static void Read(const char* line, CPhoneEntryItem& entry);
    // A new entry from a record line.
    static CPhoneEntryItem* NewEntry(const char* line);
};

class CPhoneClipBlock
{
public:
    // The block of these record lines, in their order, in one heap block (malloc; the
    // caller frees it with free()); null when memory is short.
    static unsigned char* Build(const CStringArray& lines, uint32_t& size);

    // Reads the record lines of a block of `size` bytes as a reader must: the count at +4,
    // the table at the offset found at +8, the texts at the offsets of the table; the total
    // size at +0 is not relied on. Every count, offset and text is checked to lie within the
    // block before anything is taken: a block that does not pass gives 0 and leaves `lines`
    // empty.
    static int Parse(const void* block, size_t size, CStringArray& lines);

    // The plain text placed beside the block for one entry, lines ended by CR LF: "first
    // last", company, "<faxLabel>: fax", "<voiceLabel>: voice", "<commentsLabel>: comments",
    // an empty line.
    static CString BuildText(CPhoneEntryItem& entry, const char* faxLabel, const char* voiceLabel,
                             const char* commentsLabel);
};
