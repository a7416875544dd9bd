// The record line and the private clipboard block of the phone book.
#include "pbclipblock.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {

void Put32(unsigned char* at, uint32_t value)
{
    at[0] = (unsigned char)value;
    at[1] = (unsigned char)(value >> 8);
    at[2] = (unsigned char)(value >> 16);
    at[3] = (unsigned char)(value >> 24);
}

uint32_t Get32(const unsigned char* at)
{
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) | ((uint32_t)at[3] << 24);
}

const uint32_t kHeaderSize = 12;

}  // namespace

CString CPhoneRecordLine::Build(CPhoneEntryItem& entry)
{
    CDelimString line;
    line.PutField(entry.GetFirstName());
    line.PutField(entry.GetLastName());
    line.PutField(entry.GetCompany());
    line.PutField(entry.GetFaxNumber());
    line.PutField(entry.GetVoiceNumber());
    line.PutField(entry.GetComments());
    line.PutField(entry.GetPolling() ? "1" : "0");
    return line;
}

void CPhoneRecordLine::Read(const char* line, CPhoneEntryItem& entry)
{
    entry.Empty();
    // The fields are taken where they stand in the line, one after the other, into one
    // buffer as long as the line (no field is longer than what is left of it), and go into
    // the entry together.
    const char* text = line ? line : "";
    const size_t size = strlen(text);
    if (size > (size_t)INT_MAX / 2)
        AfxThrowMemoryException();
    const int length = (int)size;
    char small[512];
    CString large;   // a memory shortage is the framework's exception, as elsewhere here
    char* buffer = size < sizeof small ? small : large.GetBuffer(length);
    int pos = 0, used = 0;
    const char* texts[6];
    int lengths[6];
    for (int i = 0; i < 6; ++i) {
        texts[i] = buffer + used;
        lengths[i] = CDelimString::TakeField(text, length, pos, buffer + used);
        used += lengths[i];
    }
    entry.SetLineTexts(texts, lengths);
    // The polling field is read by its leading digits, as atoi reads them.
    const int polling = CDelimString::TakeField(text, length, pos, buffer);
    buffer[polling] = '\0';
    entry.SetPolling(atoi(buffer) != 0);
}

CPhoneEntryItem* CPhoneRecordLine::NewEntry(const char* line)
{
    CPhoneEntryItem* entry = new CPhoneEntryItem;
    Read(line, *entry);
    return entry;
}

unsigned char* CPhoneClipBlock::Build(const CStringArray& lines, uint32_t& size)
{
    size = 0;
    const size_t count = (size_t)lines.GetSize();
    const CString* texts = lines.GetData();
    size_t total = kHeaderSize + 4 * count;
    for (size_t i = 0; i < count; ++i)
        total += (size_t)texts[i].GetLength() + 1;
    if (total > UINT32_MAX)
        return nullptr;
    unsigned char* block = static_cast<unsigned char*>(malloc(total));
    if (block == nullptr)
        return nullptr;
    Put32(block, (uint32_t)total);
    Put32(block + 4, (uint32_t)count);
    Put32(block + 8, kHeaderSize);
    uint32_t text = (uint32_t)(kHeaderSize + 4 * count);
    for (size_t i = 0; i < count; ++i) {
        const CString& line = texts[i];
        Put32(block + kHeaderSize + 4 * i, text);
        memcpy(block + text, (const char*)line, (size_t)line.GetLength() + 1);
        text += (uint32_t)line.GetLength() + 1;
    }
    size = (uint32_t)total;
    return block;
}

int CPhoneClipBlock::Parse(const void* data, size_t size, CStringArray& lines)
{
    lines.RemoveAll();
    const unsigned char* block = static_cast<const unsigned char*>(data);
    if (block == nullptr || size < kHeaderSize)
        return 0;
    const uint32_t count = Get32(block + 4);
    const uint32_t table = Get32(block + 8);
    if (table > size || count > (size - table) / 4)
        return 0;
    // Every text must start inside the block and end with its NUL inside it.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Get32(block + table + 4 * (size_t)i);
        if (offset >= size || memchr(block + offset, 0, size - offset) == nullptr)
            return 0;
    }
    lines.SetSize((int)count);
    for (uint32_t i = 0; i < count; ++i)
        lines.ElementAt((int)i) = reinterpret_cast<const char*>(block + Get32(block + table + 4 * (size_t)i));
    return 1;
}

CString CPhoneClipBlock::BuildText(CPhoneEntryItem& entry, const char* faxLabel, const char* voiceLabel,
                                   const char* commentsLabel)
{
    CString text;
    text += entry.GetFirstName() + " " + entry.GetLastName() + "\r\n";
    text += entry.GetCompany() + "\r\n";
    text += CString(faxLabel) + ": " + entry.GetFaxNumber() + "\r\n";
    text += CString(voiceLabel) + ": " + entry.GetVoiceNumber() + "\r\n";
    text += CString(commentsLabel) + ": " + entry.GetComments() + "\r\n";
    text += "\r\n";
    return text;
}
