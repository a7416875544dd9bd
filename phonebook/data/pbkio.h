// Field helpers of the phone-book file: little-endian integers, texts and blocks.
#pragma once

#include <afx.h>
#include <stdint.h>
#include <taggedfile.h>

class CPhoneBuffer;

inline void PbkPutU16(uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

inline void PbkPutU32(uint8_t* p, uint32_t v)
{
    PbkPutU16(p, (uint16_t)v);
    PbkPutU16(p + 2, (uint16_t)(v >> 16));
}

inline uint16_t PbkGetU16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

inline uint32_t PbkGetU32(const uint8_t* p) { return PbkGetU16(p) | (uint32_t)PbkGetU16(p + 2) << 16; }

// The fields of a container held in memory (a file image), walked as the tagged file walks
// them: Descend enters the next field, Ascend leaves it, and a field whose size would reach
// past the container ends the walk.
class CImageFields
{
public:
    CImageFields(const uint8_t* data, uint32_t size) : m_data(data), m_end(size) {}
    bool Descend(uint32_t& tag, uint32_t& size)
    {
        if (m_end - m_next < 8)
            return false;
        tag = PbkGetU32(m_data + m_next);
        size = PbkGetU32(m_data + m_next + 4);
        if (size > m_end - m_next - 8)
            return false;
        m_start = m_at = m_next + 8;
        m_fieldEnd = m_start + size;
        return true;
    }
    void Ascend() { m_next = m_fieldEnd; }

protected:
    const uint8_t* m_data;
    uint32_t m_end;
    uint32_t m_next = 0;       // the next field's header
    uint32_t m_start = 0;      // the field entered
    uint32_t m_at = 0;         // the read position in it
    uint32_t m_fieldEnd = 0;
};

// A field holding count bytes of data; a field that cannot be created is not written.
void PbkWriteBlock(CTaggedFile& file, uint32_t tag, const void* data, unsigned count);
// A text field, written only when the text is not empty.
void PbkWriteText(CTaggedFile& file, uint32_t tag, const CString& text);
// A field of uint16 record IDs.
void PbkWriteIDs(CTaggedFile& file, uint32_t tag, const uint16_t* ids, unsigned count);
// size bytes of the entered field as a text, exactly as stored.
CString PbkReadText(CTaggedFile& file, uint32_t size);
// Brings ours (the records a program holds) up to date with theirs (the file as another
// writer saved it), both read from base (the file as ours was read): the rule of
// CPhoneFile::Save. Records of ours stay the same objects where they stay; those that go are
// retired, not deleted.
void PbkMergeRecordSets(CPhoneBuffer& base, CPhoneBuffer& theirs, CPhoneBuffer& ours);

// The comparison of two sort texts that the lists use (the system's string order).
int PbkCompareSortTexts(const char* a, const char* b);
