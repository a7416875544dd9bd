/*
 * Runs the file filters, line decoders, image loader and markup loader over bytes in memory and
 * reduces each outcome to one int. Each parse runs inside Guarded, which turns a thrown MFC
 * exception into -1. The page paths open page 0 through a file filter, then hand that same filter
 * as the source to a data filter, from which ReadAllLines pulls lines.
 */
#include "openbytes.h"

#include <string.h>

#include <vector>

#include "bmpfilter.h"
#include "dib.h"
#include "faxfilter.h"
#include "markup.h"
#include "t4filter.h"

namespace {

// A memory file over a copy of the input (the filters may seek and read it freely).
struct InputFile {
  // Declared before the file that points into it: members are destroyed in reverse order, so the
  // bytes outlive the file.
  std::vector<BYTE> copy;
  CMemFile file;
  InputFile(const uint8_t* data, size_t size) : copy(data, data + size) {
    // With a growth of 0, CMemFile takes the buffer's size as the file length, so the bytes can be
    // read at once.
    file.Attach(copy.empty() ? NULL : copy.data(), (UINT)copy.size(), 0);
  }
};

// Counts lines until the filter yields no more, or at most 1,048,576, which bounds the loop
// whatever the data says. The source stays the caller's, as auto-delete is off.
int ReadAllLines(CDataFilter& f, CFormat* format, CFile* source) {
  if (!f.AttachData(format, source, CFile::modeRead, FALSE)) return -1;
  int lines = 0;
  f.BeginRead();
  while (lines < 1 << 20 && f.ReadLine()) ++lines;
  f.Detach();
  return lines;
}

template <class F>
int Guarded(F&& body) {
  try {
    return body();
  } catch (CException* e) {
    // MFC exceptions are released with Delete(), since some are static objects that a plain delete
    // must not touch.
    e->Delete();
    return -1;
  }
}

// The caller owns the result. The cast gives both branches of the conditional one type.
CFormat* MakeFaxFormat(int coding, int width, int xres, int yres) {
  CFormat* f = coding == 2 ? static_cast<CFormat*>(new CFax2DFormat) : new CFax1DFormat;
  f->SetResolution(xres, yres);
  f->SetSize(width, 0);
  return f;
}

// The format must match the coding: each filter's IsFormatSupported accepts one exact format
// class. Any coding but 2 is read as one-dimensional.
int DecodeWith(int coding, CFormat* format, CFile* source) {
  if (coding == 2) {
    CFax2DDataFilter d;
    return ReadAllLines(d, format, source);
  }
  CFaxDataFilter d;
  return ReadAllLines(d, format, source);
}

}  // namespace

int ViewerOpenFaxDocument(const uint8_t* data, size_t size) {
  return Guarded([&] {
    InputFile in(data, size);
    CFaxFileFilter doc;
    if (!doc.AttachFile(&in.file, "fuzz.fax", CFile::modeRead, FALSE)) return -1;
    const int pages = doc.GetPageCount();
    doc.Detach();
    return pages;
  });
}

int ViewerOpenFaxPage(const uint8_t* data, size_t size, int coding, int width, int xres, int yres) {
  return Guarded([&] {
    InputFile in(data, size);
    CFaxFileFilter doc;
    // A page is opened inside a document; a new one in memory gives it the layout.
    CMemFile docFile;
    if (!doc.AttachFile(&docFile, "fuzz.fax", CFile::modeCreate | CFile::modeReadWrite, FALSE)) return -1;
    CFax2DFormat twoD;
    doc.AddFormat(&twoD);
    // Stays -1 when the page does not open or no format has the wanted coding; if several match,
    // the last one opened decides.
    int lines = -1;
    if (doc.OpenPageFile(&in.file, 0, CFile::modeRead, NULL)) {
      for (int i = 0; i < doc.GetFormatCount(); ++i) {
        CFormat* f = doc.GetFormat(i);
        const bool want2D = f->IsKindOf(RUNTIME_CLASS(CFax2DFormat));
        if ((coding == 2) != want2D) continue;
        f->SetResolution(xres, yres);
        f->SetSize(width, f->GetHeight());
        if (doc.BeginPageData(i, CFile::modeRead, NULL)) {
          lines = DecodeWith(coding, f, &doc);
          doc.EndPageData();
        }
      }
      doc.ClosePage();
    }
    doc.Detach();
    return lines;
  });
}

int ViewerDecodeT4(const uint8_t* data, size_t size, int coding, int width, int xres, int yres) {
  return Guarded([&] {
    InputFile in(data, size);
    CFormat* f = MakeFaxFormat(coding, width, xres, yres);
    int lines = -1;
    try {
      lines = DecodeWith(coding, f, &in.file);
    } catch (CException*) {
      // Frees the format, then rethrows the same exception so that Guarded still deletes it.
      delete f;
      throw;
    }
    delete f;
    return lines;
  });
}

template <class FileFilter, class DataFilter>
static int OpenImage(const uint8_t* data, size_t size) {
  return Guarded([&] {
    InputFile in(data, size);
    FileFilter file;
    if (!file.AttachFile(&in.file, "fuzz", CFile::modeRead, FALSE)) return -1;
    int lines = -1;
    if (file.OpenPage(0, CFile::modeRead, NULL) && file.BeginPageData(0, CFile::modeRead, NULL)) {
      DataFilter d;
      lines = ReadAllLines(d, file.GetFormat(0), &file);
    }
    file.Detach();
    return lines;
  });
}

int ViewerOpenBmp(const uint8_t* data, size_t size) { return OpenImage<CBmpFileFilter, CBmpDataFilter>(data, size); }
int ViewerOpenPcx(const uint8_t* data, size_t size) { return OpenImage<CPcxFileFilter, CPcxDataFilter>(data, size); }

int ViewerOpenDib(const uint8_t* data, size_t size) {
  return Guarded([&] {
    // The length test comes first, so the two signature bytes exist when read; the 14 bytes are
    // the .bmp file header.
    if (size < 14 || data[0] != 'B' || data[1] != 'M') return -1;
    CDib dib;
    dib.LoadPackedDib(data + 14, size - 14);
    dib.Rotate(1);
    // Taken after the quarter turn: an image 100 wide and 50 high gives 100.
    return dib.GetHeight();
  });
}

int ViewerLoadStoredDib(const uint8_t* data, size_t size) {
  return Guarded([&] {
    InputFile in(data, size);
    CArchive ar(&in.file, CArchive::load);
    CDib dib;
    try {
      dib.Serialize(ar);
    } catch (CException*) {
      // Abort closes the archive without throwing, so its destructor has nothing left to do while
      // the exception passes.
      ar.Abort();
      throw;
    }
    ar.Close();
    return dib.GetHeight();
  });
}

int ViewerLoadMarkup(const uint8_t* data, size_t size) {
  return Guarded([&] {
    InputFile in(data, size);
    CObList objects;
    LoadMarkupList(&in.file, objects);
    // Counted before the list is emptied. If loading throws, LoadMarkupList has left no objects to
    // delete.
    const int n = (int)objects.GetCount();
    DeleteMarkupList(objects);
    return n;
  });
}

int ViewerFuzzOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return -1;
  const uint8_t* p = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 9) {
    case 0: return ViewerOpenFaxDocument(p, n);
    case 1: return ViewerOpenFaxPage(p, n, 1, 1728, 204, 196);
    case 2: return ViewerOpenFaxPage(p, n, 2, 1728, 204, 98);
    case 3: return ViewerDecodeT4(p, n, 1, 1728, 204, 196);
    case 4: return ViewerDecodeT4(p, n, 2, 2432, 204, 196);
    case 5: return ViewerOpenBmp(p, n);
    case 6: return ViewerOpenPcx(p, n);
    // Bit 16 splits this case: first byte 7 gives the .bmp path, 16 (also 7 modulo 9) the stored
    // one.
    case 7: return (data[0] & 16) ? ViewerLoadStoredDib(p, n) : ViewerOpenDib(p, n);
    default: return ViewerLoadMarkup(p, n);
  }
}
