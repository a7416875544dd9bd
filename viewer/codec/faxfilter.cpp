/*
 * Reads and writes a fax document kept as one document file of tagged fields plus a separate file
 * for each page. AttachFile loads the document's fields into members, and Detach writes them back
 * if something changed. A page is opened first, then either its data or its markup is begun, never
 * both at once. While one is open the filter's own file is exchanged for the page stream, so the
 * matching end call has to restore it; ClosePage ends whatever is still open.
 */
#include "faxfilter.h"

#include <string.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(CFaxFileFilter, CFileFilter)

namespace {

// The format classes with their bit of the document's format mask, in mask order.
struct MaskClass {
  WORD bit;
  CRuntimeClass* (*cls)();
};
CRuntimeClass* Class1D() { return RUNTIME_CLASS(CFax1DFormat); }
CRuntimeClass* Class2D() { return RUNTIME_CLASS(CFax2DFormat); }
// The order counts: BuildFormats adds formats in this order, which sets their indexes, and
// AddFormat stops at the first class that matches.
const MaskClass kMaskTable[] = {{1, Class1D}, {2, Class2D}};

// Gives 0 for a format without a coding here, which BeginPageData takes as a refusal.
DWORD CodingTag(const CFormat* f) {
  if (f->IsKindOf(RUNTIME_CLASS(CFax1DFormat))) return CFaxFileFilter::tagCoded1D;
  if (f->IsKindOf(RUNTIME_CLASS(CFax2DFormat))) return CFaxFileFilter::tagCoded2D;
  if (f->IsKindOf(RUNTIME_CLASS(CFaxT6Format))) return CFaxFileFilter::tagCodedT6;
  return 0;
}

// Low byte first on any machine: 1728 is 0x06C0 and is stored as C0 06.
void PutWord(BYTE* p, WORD w) {
  p[0] = BYTE(w);
  p[1] = BYTE(w >> 8);
}

// Reads a field's whole data (it is bounded by the field).
CString ReadText(CTaggedStream& s, DWORD size) {
  CString out;
  if (size == 0) return out;
  char* p = out.GetBuffer((int)size);
  const UINT got = s.Read(p, size);
  // The length is what was really read, so a short read gives a shorter text rather than unread
  // buffer contents.
  out.ReleaseBuffer((int)got);
  return out;
}

void WriteField(CTaggedStream& s, DWORD tag, const void* data, DWORD size) {
  s.CreateField(tag, 0);
  if (size) s.Write(data, size);
  // Leaves the field again, so that the next one created becomes its neighbour and not its child.
  s.AscendField();
}

}  // namespace

CFaxFileFilter::CFaxFileFilter()
    : m_bDocChanged(FALSE), m_bHeightChanged(FALSE), m_bDataOpen(FALSE), m_bMarkupOpen(FALSE),
      m_nUseCount(0), m_nPageHeight(0), m_pSavedFile(NULL), m_nSavedFlags(0) {
  m_info[infoPageCount] = 0;
  m_info[infoWidth] = 1728;
  m_info[infoXRes] = 204;
  m_info[infoYRes] = 196;
  m_info[infoRotation] = 0;
  // Bit 1 is the first entry of kMaskTable, so a new document starts with the one-dimensional
  // format alone.
  m_info[infoFormats] = 1;
}

CFaxFileFilter::~CFaxFileFilter() {
  // An exception must not leave a destructor, so a failure while closing is swallowed here.
  try {
    Abort();
  } catch (CException* e) {
    e->Delete();
  }
  FreeFormats();
}

LPCTSTR CFaxFileFilter::FilterText() const {
  return "Fax Document (*.fax)\n.fax\nFax Document (*.fax)\n.fax";
}

BOOL CFaxFileFilter::HasCapability(int code) { return code >= 0 && code <= 5; }

CString CFaxFileFilter::PageFileName(LPCTSTR lpszDocument, int page) {
  CString path(lpszDocument);
  int name = -1;
  for (int i = 0; i < path.GetLength(); ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') name = i;
  const int dot = path.ReverseFind('.');
  // A dot counts only after the last separator. "C:\in\a.fax" with page 0 gives "C:\in\a.001",
  // while "C:\v1.2\scan" keeps its folder name and gives "C:\v1.2\scan.001".
  if (dot > name) path = path.Left(dot);
  CString suffix;
  suffix.Format(".%03d", page + 1);
  return path + suffix;
}

void CFaxFileFilter::FreeFormats() {
  for (CFormat* f : m_formats) delete f;
  m_formats.clear();
}

// Replaces the list by fresh objects made from m_info, so pointers obtained from GetFormat earlier
// are dead afterwards. The height is passed on only while a page is attached; otherwise it is 0.
void CFaxFileFilter::BuildFormats() {
  FreeFormats();
  for (const MaskClass& mc : kMaskTable) {
    if (!(m_info[infoFormats] & mc.bit)) continue;
    CObject* o = mc.cls()->CreateObject();
    if (o == NULL) AfxThrowMemoryException();
    CFormat* f = static_cast<CFormat*>(o);
    f->SetResolution(m_info[infoXRes], m_info[infoYRes]);
    f->SetSize(m_info[infoWidth], m_page.GetAttached() != NULL ? m_nPageHeight : 0);
    m_formats.push_back(f);
  }
}

BOOL CFaxFileFilter::AttachFile(CFile* pFile, LPCTSTR lpszName, UINT nFlags, BOOL bAutoDelete) {
  // Kept because the page file names are derived from it.
  m_strPath = lpszName;
  m_info[infoPageCount] = 0;
  if (!m_doc.Attach(pFile, nFlags, FALSE)) return FALSE;
  BOOL ok = FALSE;
  try {
    if (nFlags & CFile::modeCreate) {
      CString ext;
      GetFilterString(&ext, 3);
      const CString name(lpszName);
      const int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
      const int dot = name.ReverseFind('.');
      // A new document is accepted only if its name ends in the filter's own extension, compared
      // without regard to case. The dot must come after the last slash.
      ok = dot > slash && name.Mid(dot).CompareNoCase(ext) == 0;
      if (ok) m_bDocChanged = TRUE;
    } else {
      std::vector<BYTE> kept;
      DWORD tag, size;
      while (m_doc.DescendField(&tag, &size)) {
        if (tag == tagDocument) {
          // The inner loop reuses tag and size, so after it they no longer describe the document
          // field.
          while (m_doc.DescendField(&tag, &size)) {
            BYTE buf[2 * infoWords];
            switch (tag) {
              case tagUseCount:
                if (m_doc.Read(buf, 2) == 2) m_nUseCount = WORD(buf[0] | buf[1] << 8);
                break;
              case tagDocInfo: {
                // A longer field is cut to the words known here, and a shorter one fills only the
                // first words, leaving the others at their values: 4 bytes set two words.
                const UINT want = size < sizeof buf ? size : (UINT)sizeof buf;
                const UINT got = m_doc.Read(buf, want);
                for (UINT i = 0; i < got / 2; ++i) m_info[i] = WORD(buf[2 * i] | buf[2 * i + 1] << 8);
                // The document is accepted only when this field was read in full and was not
                // empty; without it the attach fails.
                if (got == want && got > 0) ok = TRUE;
                break;
              }
              case tagDescription:
                m_strDescription = ReadText(m_doc, size);
                break;
              case tagKeywords:
                m_strKeywords = ReadText(m_doc, size);
                break;
              default:
                break;
            }
            m_doc.AscendField();
          }
        } else {
          // Kept whole, as read.
          const size_t at = kept.size();
          // Each unknown field is stored as 4 bytes of tag, 4 bytes of size, both low byte first,
          // and its data. WriteDocument can then put the whole buffer back in one write.
          kept.resize(at + 8 + size);
          BYTE* p = &kept[at];
          for (int i = 0; i < 4; ++i) {
            p[i] = BYTE(tag >> (8 * i));
            p[4 + i] = BYTE(size >> (8 * i));
          }
          const UINT got = size ? m_doc.Read(p + 8, size) : 0;
          // A field that could not be read whole is dropped, as its recorded size would not match
          // its data.
          if (got != size) kept.resize(at);
        }
        m_doc.AscendField();
      }
      m_kept.swap(kept);
    }
    if (ok) {
      // Must follow the reading above, since the formats are made from the words just loaded.
      BuildFormats();
      CFilter::Attach(pFile, nFlags, bAutoDelete);
    }
  } catch (CException* e) {
    // Lets go of the file before passing the exception on, so that this filter is not left half
    // attached.
    m_doc.Detach();
    m_pFile = NULL;
    throw;
  }
  if (!ok) m_doc.Detach();
  return ok;
}

void CFaxFileFilter::WriteDocument() {
  m_doc.Seek(0, CFile::begin);
  m_doc.CreateField(tagDocument, 0);
  BYTE w[2];
  PutWord(w, m_nUseCount);
  WriteField(m_doc, tagUseCount, w, 2);
  BYTE info[2 * infoWords];
  for (int i = 0; i < infoWords; ++i) PutWord(info + 2 * i, m_info[i]);
  WriteField(m_doc, tagDocInfo, info, sizeof info);
  if (!m_strDescription.IsEmpty())
    WriteField(m_doc, tagDescription, (LPCTSTR)m_strDescription, (DWORD)m_strDescription.GetLength());
  if (!m_strKeywords.IsEmpty())
    WriteField(m_doc, tagKeywords, (LPCTSTR)m_strKeywords, (DWORD)m_strKeywords.GetLength());
  m_doc.AscendField();
  // The buffer already holds complete fields, so it goes out raw, after the document field has
  // been left.
  if (!m_kept.empty()) m_doc.Write(m_kept.data(), (UINT)m_kept.size());
  // A rewrite shorter than the old content leaves nothing of the old behind.
  const DWORD end = m_doc.GetPosition();
  if (m_doc.GetLength() > end) m_doc.SetLength(end);
}

CFile* CFaxFileFilter::Detach() {
  // Comes first because an open data or markup section has the page stream in place of the
  // document file, and the base class must detach the latter.
  ClosePage();
  // Nothing is written for an unchanged document or one opened for reading only.
  if (m_doc.GetAttached() != NULL && m_bDocChanged && (m_doc.GetOpenFlags() & (CFile::modeWrite | CFile::modeReadWrite)))
    WriteDocument();
  FreeFormats();
  m_bDocChanged = FALSE;
  m_doc.Detach();
  return CFileFilter::Detach();
}

int CFaxFileFilter::GetUseCount() { return m_nUseCount; }
int CFaxFileFilter::GetPageCount() { return m_info[infoPageCount]; }
int CFaxFileFilter::GetFormatCount() { return (int)m_formats.size(); }
CFormat* CFaxFileFilter::GetFormat(int index) {
  return index >= 0 && index < (int)m_formats.size() ? m_formats[index] : NULL;
}

// Stores a clone, so pFormat stays the caller's. Its width and resolution become those of the
// whole document. Returns the new index, or -1 when the class is not in the table.
int CFaxFileFilter::AddFormat(CFormat* pFormat) {
  if (pFormat == NULL) return -1;
  for (const MaskClass& mc : kMaskTable) {
    if (!pFormat->IsKindOf(mc.cls())) continue;
    m_bDocChanged = TRUE;
    m_info[infoFormats] |= mc.bit;
    m_info[infoWidth] = (WORD)pFormat->GetWidth();
    m_info[infoXRes] = (WORD)pFormat->GetXResolution();
    m_info[infoYRes] = (WORD)pFormat->GetYResolution();
    m_bHeightChanged = TRUE;
    m_nPageHeight = (WORD)pFormat->GetHeight();
    m_formats.push_back(pFormat->Clone());
    return (int)m_formats.size() - 1;
  }
  return -1;
}

void CFaxFileFilter::AttachInner(UINT nFlags) {
  // The filter reads and writes the page stream while the data or markup is open; the
  // document file comes back at the end.
  m_pSavedFile = m_pFile;
  m_nSavedFlags = m_nOpenFlags;
  CFilter::Attach(&m_page, nFlags, m_bAutoDelete);
}

void CFaxFileFilter::DetachInner() {
  // The base versions are called by name here and below: this class's own Detach would close the
  // page and write the document.
  CFilter::Detach();
  CFilter::Attach(m_pSavedFile, m_nSavedFlags, m_bAutoDelete);
  m_pSavedFile = NULL;
}

// Searches the children of the current field from its start. On success the stream stays inside
// the field found; on failure it is back in the parent.
BOOL CFaxFileFilter::DescendTo(DWORD tag) {
  m_page.Seek(0, CFile::begin);
  DWORD t, size;
  while (m_page.DescendField(&t, &size)) {
    if (t == tag) return TRUE;
    m_page.AscendField();
  }
  return FALSE;
}

BOOL CFaxFileFilter::OpenPage(int page, UINT nFlags, CFileException* pError) {
  ClosePage();
  // Page numbers start at 0 and the count is page + 1 in 16 bits, so 0xFFFE is the last page that
  // fits.
  if (page < 0 || page > 0xFFFE) return FALSE;
  if (!m_page.Open(PageFileName(m_strPath, page), nFlags, pError)) {
    m_nPageHeight = 0;
    m_bHeightChanged = FALSE;
    FreeFormats();
    return FALSE;
  }
  return StartPage(page, nFlags, pError);
}

BOOL CFaxFileFilter::OpenPageFile(CFile* pFile, int page, UINT nFlags, CFileException* pError) {
  ClosePage();
  if (pFile == NULL || page < 0 || page > 0xFFFE || !m_page.Attach(pFile, nFlags, FALSE)) return FALSE;
  return StartPage(page, nFlags, pError);
}

BOOL CFaxFileFilter::StartPage(int page, UINT nFlags, CFileException* pError) {
  m_nPageHeight = 0;
  m_bHeightChanged = FALSE;
  FreeFormats();
  try {
    if (nFlags & CFile::modeCreate) {
      // The height goes in first, as a placeholder of 0, because ClosePage later overwrites it at
      // a fixed position. The image field stays open for the page data to be created inside it.
      m_page.CreateField(tagPage, 0);
      BYTE h[2];
      PutWord(h, m_nPageHeight);
      WriteField(m_page, tagPageHeight, h, 2);
      m_page.CreateField(tagImage, 0);
      // Creating page 2 in a document of one page raises the count to 3; rewriting an existing
      // page leaves it alone.
      if (page + 1 > m_info[infoPageCount]) {
        m_info[infoPageCount] = (WORD)(page + 1);
        m_bDocChanged = TRUE;
      }
      BuildFormats();
      return TRUE;
    }
    DWORD tag, size;
    if (m_page.DescendField(&tag, &size) && tag == tagPage) {
      while (m_page.DescendField(&tag, &size)) {
        if (tag == tagPageHeight) {
          BYTE h[2] = {0, 0};
          const UINT got = m_page.Read(h, size < 2 ? size : 2);
          if (got == 2)
            m_nPageHeight = WORD(h[0] | h[1] << 8);
          else if (got == 1)
            m_nPageHeight = WORD((m_nPageHeight & 0xFF00) | h[0]);
        } else if (tag == tagImage) {
          // Returns without ascending, so the stream stays in the image field, where BeginPageData
          // expects it. The formats get the height read so far, which is why the height field has
          // to stand before the image.
          BuildFormats();
          return TRUE;
        }
        m_page.AscendField();
      }
    }
  } catch (CException* e) {
    m_page.Abort();
    if (pError) {
      // The cause is copied before the exception is deleted; one that is not a file exception is
      // reported as generic.
      CFileException* fe = DYNAMIC_DOWNCAST(CFileException, e);
      pError->m_cause = fe ? fe->m_cause : CFileException::generic;
    }
    e->Delete();
    return FALSE;
  }
  m_page.Abort();
  if (pError) pError->m_cause = CFileException::generic;
  return FALSE;
}

BOOL CFaxFileFilter::BeginPageData(int index, UINT nFlags, CFileException*) {
  CFormat* f = GetFormat(index);
  if (f == NULL || m_page.GetAttached() == NULL || m_bDataOpen || m_bMarkupOpen) return FALSE;
  const DWORD tag = CodingTag(f);
  if (nFlags & CFile::modeCreate) {
    if (tag == 0) return FALSE;
    m_page.CreateField(tag, 0);
    AttachInner(nFlags);
    m_bDocChanged = TRUE;
    // The format's values are taken over when the writing begins, so it must have its size and
    // resolution by then. The height reaches the page file in ClosePage.
    m_info[infoWidth] = (WORD)f->GetWidth();
    m_info[infoXRes] = (WORD)f->GetXResolution();
    m_info[infoYRes] = (WORD)f->GetYResolution();
    m_bHeightChanged = TRUE;
    m_nPageHeight = (WORD)f->GetHeight();
  } else {
    // Reading works only from within the image field. BeginMarkup leaves that field, so page data
    // has to be read before the markup.
    if (tag == 0 || m_page.GetFieldTag() != tagImage || !DescendTo(tag)) return FALSE;
    AttachInner(nFlags);
  }
  m_bDataOpen = TRUE;
  return TRUE;
}

void CFaxFileFilter::EndPageData() {
  if (!m_bDataOpen) return;
  DetachInner();
  m_page.AscendField();
  m_bDataOpen = FALSE;
}

BOOL CFaxFileFilter::BeginMarkup(UINT nFlags, CFileException*) {
  if (m_page.GetAttached() == NULL || m_bDataOpen || m_bMarkupOpen) return FALSE;
  // Markup is a neighbour of the image inside the page field, so the image is left first.
  if (m_page.GetFieldTag() == tagImage) m_page.AscendField();
  if (m_page.GetFieldTag() != tagPage) return FALSE;
  if (nFlags & CFile::modeCreate) {
    // New markup is added behind everything the page already holds.
    m_page.Seek(0, CFile::end);
    m_page.CreateField(tagMarkup, 0);
  } else if (!DescendTo(tagMarkup)) {
    return FALSE;
  }
  AttachInner(nFlags);
  m_bMarkupOpen = TRUE;
  return TRUE;
}

void CFaxFileFilter::EndMarkup() {
  if (!m_bMarkupOpen) return;
  DetachInner();
  m_page.AscendField();
  m_bMarkupOpen = FALSE;
}

void CFaxFileFilter::ClosePage() {
  // Remembered before EndMarkup clears it: if markup was open, the image field has been left
  // already and must not be ascended from again.
  const BOOL markup = m_bMarkupOpen;
  EndMarkup();
  EndPageData();
  if (m_page.GetAttached() == NULL) return;
  if (m_bHeightChanged && m_page.IsWriting()) {
    if (!markup && m_page.GetFieldTag() == tagImage) m_page.AscendField();
    // This filter wrote the page: its height field is the page top's first field, so it is
    // rewritten in place without reading (the page file may be open for writing only).
    if (m_page.GetFieldTag() == tagPage) {
      BYTE h[2];
      PutWord(h, m_nPageHeight);
      // Eight bytes skip the tag and size of the height field, which puts the two bytes exactly on
      // its value.
      m_page.Seek(8, CFile::begin);
      m_page.Write(h, 2);
    }
  }
  m_bHeightChanged = FALSE;
  m_page.Close();
}

int CFaxFileFilter::GetRotation() { return m_info[infoRotation]; }

void CFaxFileFilter::SetRotation(int rotation) {
  // The rotation is one value for the whole document, so it is accepted only when there is exactly
  // one page.
  if (m_info[infoPageCount] != 1) return;
  m_info[infoRotation] = (WORD)rotation;
  m_bDocChanged = TRUE;
}

void CFaxFileFilter::Remove(LPCTSTR lpszName) {
  CFaxFileFilter doc;
  CFileException e;
  if (!doc.Open(lpszName, CFile::modeRead | CFile::shareExclusive, &e))
    AfxThrowFileException(e.m_cause, e.m_lOsError, lpszName);
  const int pages = doc.GetPageCount();
  const CString path(doc.m_strPath);
  // Closed before the deletions, as the document was opened for exclusive use; page count and path
  // are copied beforehand.
  doc.Close();
  for (int p = 0; p < pages; ++p) {
    // Each page is tried on its own, so one that is missing or locked does not keep the others
    // from being removed.
    try {
      CFile::Remove(PageFileName(path, p));
    } catch (CException* ex) {
      ex->Delete();
    }
  }
  try {
    CFile::Remove(lpszName);
  } catch (CException* ex) {
    ex->Delete();
  }
}
