// One record of the modem traffic log: its text, the time it was made and who spoke, read
// from and written to the report's two log streams (FAPI_DATA holds the records back to
// back, FAPI_INDEX one 64-bit offset per record).
#pragma once

#include <afxwin.h>
#include <objbase.h>

#include <stdint.h>

// The longest text a record holds; longer texts are cut.
const UINT kMaxLogText = 500;
// Bytes of a record's header in FAPI_DATA: time, reserved, source, padding, text length.
const UINT kLogHeaderSize = 16;

// Who made a record: 0 to 3 come from the engine's notices, 4 is the tool itself.
const BYTE kSourceLineMedic = 4;

// The label the views show for a source code (empty for an unknown code).
LPCTSTR SourceLabel(BYTE source);

// The text of a traffic notice's bytes: printable characters as they are, control characters
// by their names ("<CR>"), other bytes in hexadecimal ("<7f>"). Only the first kMaxLogText
// characters are ever stored, so the conversion stops there.
CString TrafficText(const BYTE* bytes, size_t count);

// {3A7F2C91-5D4E-4B08-9E63-21C8F0B4D57A}
extern const IID IID_ILogEntry;

class CLogEntry : public IUnknown {
 public:
  CLogEntry();
  // A new record stamped with the current time.
  CLogEntry(LPCTSTR lpszText, int nLength, BYTE source);

  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  // Copies the text as strncpy does (size taken modulo 65536); 0.
  virtual HRESULT GetText(LPSTR buffer, UINT size);
  virtual HRESULT GetTime(const uint32_t** ppTime);
  virtual BYTE GetSource();
  // Reads the record at the stream's position: 0 when read whole, 1 otherwise.
  virtual HRESULT Load(IStream* pData);
  // Appends the record to the data stream and its offset to the index stream; S_OK only when
  // both were written whole.
  virtual HRESULT Save(IStream* pData, IStream* pIndex);
  virtual ~CLogEntry();
  virtual HRESULT GetTimeValue(uint32_t* pTime);

  const CString& Text() const { return m_strText; }
  uint32_t Time() const { return m_time; }

 private:
  CString m_strText;
  uint32_t m_time;
  BYTE m_source;
  LONG m_cRef;
};

// Reads record index of a report: E_NOINTERFACE when the index has no such entry or its
// offset cannot be reached, else the record's Load result.
HRESULT ReadLogRecord(IStream* pData, IStream* pIndex, UINT index, CLogEntry& entry);
