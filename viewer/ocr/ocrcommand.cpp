/*
 * Feeds a document's pages one after another to an OCR engine and has the text written once, after
 * the last page. Run starts the engine, opens the progress dialog and asks for the output file;
 * then each page's lines are copied as black runs into the engine's sink and recognized. A page
 * that cannot be opened or prepared is skipped. Cancel and a failed recognition leave the loop as
 * a user exception, before the text is written, and a local cleanup object releases everything on
 * each way out.
 */
#include "ocrcommand.h"

#include <memory>

#include "dlgres.h"
#include "faxdoc.h"
#include "ocrengine.h"
#include "ocrres.h"
#include "progress.h"

namespace {

// Which levels of a source are black: the dark ones.
void DarkLevels(CDataFilter* source, BOOL* dark, int count) {
  for (int level = 0; level < count; ++level) {
    const COLORREF c = source->GetLevelColor(level);
    // Weighted brightness from 0 to 255. Pure red gives 76 and counts as black, pure green gives
    // 150 and does not.
    const int luminance = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
    dark[level] = luminance < 128;
  }
}

// The source line's black runs, unchanged, as the sink's record: boundary 0, then the start
// and end of each run.
void CopyBlackRuns(const CDataFilter* source, const BOOL* dark, int levels, CDataFilter* sink) {
  int n = 0;
  const int capacity = sink->m_nRunCapacity;
  if (capacity < 1) {
    sink->m_nRunCount = 0;
    return;
  }
  sink->m_pBoundary[n] = 0;
  sink->m_pValue[n++] = 0;
  // A run ends where the next entry begins, so the last entry only closes the one before it. Each
  // black run needs two places in the sink; when they run out, the rest of the line is dropped.
  // Source boundaries 0, 10, 14 with only the middle run dark give 0, 10, 14 with the values 0, 1,
  // 0.
  for (int i = 0; i + 1 < source->m_nRunCount && n + 2 <= capacity; ++i) {
    const int v = source->m_pValue[i];
    // A value outside the level table counts as white, which also keeps the index within dark.
    if (v < 0 || v >= levels || !dark[v]) continue;
    const int start = source->m_pBoundary[i], end = source->m_pBoundary[i + 1];
    if (end <= start) continue;
    sink->m_pBoundary[n] = start;
    sink->m_pValue[n++] = 1;
    sink->m_pBoundary[n] = end;
    sink->m_pValue[n++] = 0;
  }
  sink->m_nRunCount = n;
}

// Clears the caller's pointer as well, so that the cleanup in Run does not delete a page's source
// a second time.
void DropSource(CDataFilter*& source) {
  delete source;  // aborts the page's stream file
  source = NULL;
}

}  // namespace

COcrCommand::COcrCommand(CFaxDoc* pDoc, CWnd* pParent) : m_pDoc(pDoc), m_pParent(pParent) {}

COcrCommand::~COcrCommand() {}

BOOL COcrCommand::IsEnabled(CFaxDoc* pDoc) {
  if (pDoc == NULL || pDoc->GetPageCount() == 0) return FALSE;
  COcrEngine engine;
  return engine.IsAvailable();
}

void COcrCommand::Run(COcrInterface* pEngine) {
  std::unique_ptr<COcrInterface> own;
  COcrInterface* engine = pEngine;
  if (engine == NULL) {
    own.reset(new COcrEngine);
    engine = own.get();
  }
  std::unique_ptr<CProgressDialog> dialog;
  CDataFilter* source = NULL;
  // Whatever happens, the engine lets go of the dialog and its library.
  struct Cleanup {
    COcrInterface* engine;
    std::unique_ptr<CProgressDialog>& dialog;
    CDataFilter*& source;
    // The dialog is detached from the engine before it is destroyed, because progress calls use
    // that pointer. The engine is still alive here: own was declared earlier and is destroyed
    // later.
    ~Cleanup() {
      DropSource(source);
      engine->SetProgressDialog(NULL);
      engine->FreeSinkBits();
      engine->Terminate();
      dialog.reset();
    }
  } cleanup{engine, dialog, source};

  try {
    {
      CWaitCursor wait;
      if (!engine->Initialize()) {
        AfxMessageBox(IDS_OCR_INIT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
      }
    }
    dialog.reset(new CProgressDialog(IDD_OCR_STATUS, m_pParent));
    dialog->Create();
    const int count = m_pDoc != NULL ? m_pDoc->GetPageCount() : 0;
    if (count == 0) return;
    if (!engine->AskOutputFile()) return;

    for (int index = 0; index < count; ++index) {
      CString format, text;
      format.LoadString(IDS_OCR_SAVING);
      text.Format(format, (LPCTSTR)engine->OutputTitle(), index + 1, count);
      dialog->SetText(text);

      CFaxPage* page = m_pDoc->GetPage(index);
      source = page != NULL && page->GetFormatCount() > 0 ? page->OpenDataFilter(0) : NULL;
      if (source != NULL) {
        const SIZE size = page->GetPageSize(0);
        const RECT rect = {0, 0, size.cx, size.cy};
        COcrPageSink* sink = engine->PreparePage(rect);
        // The engine cannot take a page of this size or has no bitmap for it; the loop goes on
        // with the next page.
        if (sink == NULL) {
          DropSource(source);
        } else {
          // The range starts again for each page: COcrEngine adds 200 for its own work when it
          // gets the dialog, and 100 more are added here for copying the lines.
          dialog->SetRange(0);
          engine->SetProgressDialog(dialog.get());
          dialog->AddRange(100);
          dialog->NextStep(100);

          source->BeginRead();
          sink->BeginWrite(source->m_nRunCapacity);
          // A level count outside 1 to 256 is treated as 2, so dark is never overrun.
          const int levels = source->GetLevels() > 0 && source->GetLevels() <= 256 ? source->GetLevels() : 2;
          BOOL dark[256];
          DarkLevels(source, dark, levels);
          const int h = source->m_nLineHeight > 0 ? source->m_nLineHeight : 1;
          while (source->ReadLine() && source->m_nLine * h < size.cy) {
            const int y = source->m_nLine * h;
            CopyBlackRuns(source, dark, levels, sink);
            sink->m_nLine = y;
            sink->m_nLineHeight = h;
            sink->WriteLine();
            dialog->SetStepPos(::MulDiv(100, y, size.cy));
            if (dialog->CheckCancel(TRUE)) AfxThrowUserException();
          }
          sink->EndWrite();
          source->EndRead();
          if (!engine->Recognize()) AfxThrowUserException();
          // The bitmap is needed until recognition ends; freeing it now means that one page's bits
          // are held at a time.
          engine->FreeSinkBits();
          DropSource(source);
        }
      }
      // Asked again here so that Cancel also works across skipped pages.
      if (dialog->CheckCancel(TRUE)) AfxThrowUserException();
    }
    engine->WriteText();
    dialog->Close();
  } catch (CUserException* e) {
    e->Delete();
  }
}
