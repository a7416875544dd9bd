// The OCR adapter: binds the outside OCR engine LIMNGR32 for one OCR command, hands it each
// page as a 1-bit top-down bitmap, relays its progress to the progress dialog and lets the
// user cancel through it.
#pragma once

#include <afxwin.h>

#include "limngr.h"
#include "ocrsink.h"

class CProgressDialog;

// What the OCR command asks of an OCR engine binding, in slot order.
class COcrInterface {
 public:
  virtual ~COcrInterface() {}
  virtual BOOL IsAvailable() = 0;
  virtual int Initialize() = 0;
  virtual BOOL Terminate() = 0;
  virtual int AskOutputFile() = 0;
  virtual CString OutputTitle() = 0;
  virtual COcrPageSink* PreparePage(const RECT& rect) = 0;
  virtual int Recognize() = 0;
  virtual int WriteText() = 0;
  virtual void SetProgressDialog(CProgressDialog* pDialog) = 0;
  virtual void Reserved() = 0;
  virtual CString OutputPath() = 0;
  virtual void FreeSinkBits() = 0;
};

class COcrEngine : public COcrInterface {
 public:
  COcrEngine();
  virtual ~COcrEngine();

  // Whether the engine's library is in one of the folders it is loaded from; checked once
  // per process (per list of folders) and remembered.
  virtual BOOL IsAvailable() override;
  // Loads the library by its full path and initialises the engine: 1, or 0 after showing
  // the engine's error.
  virtual int Initialize() override;
  // Closes the engine and frees the library: the FreeLibrary result, 0 when none is loaded.
  virtual BOOL Terminate() override;
  // The save-file dialog for the text file: 1 with the path chosen, 0 when cancelled.
  virtual int AskOutputFile() override;
  virtual CString OutputTitle() override { return m_strTitle; }
  // A zero-filled bitmap for the page rectangle in the sink; NULL without memory for it.
  virtual COcrPageSink* PreparePage(const RECT& rect) override;
  // Collects the text of the page before (from the second page on) and recognises the
  // sink's page: 1, or 0 (the engine's error shown, or a quiet cancel).
  virtual int Recognize() override;
  // Writes the text of every recognised page into the output file: 1, or 0 after showing
  // why. A file there before is replaced only by a whole text file; a read-only one stays.
  virtual int WriteText() override;
  // The dialog the engine's progress goes to (none: NULL); it gets two more steps of range.
  virtual void SetProgressDialog(CProgressDialog* pDialog) override;
  virtual void Reserved() override {}
  virtual CString OutputPath() override { return m_strPath; }
  virtual void FreeSinkBits() override { m_sink.FreeBits(); }

  void SetOutputPath(LPCTSTR lpszPath, LPCTSTR lpszTitle);
  int GetState() const { return m_nState; }
  BOOL IsLoaded() const { return m_hLibrary != NULL; }

  // The full path the library is loaded from; empty when no folder holds it.
  CString LibraryPath();

  // The progress callback the engine calls with a percentage; non-zero asks it to stop.
  static int32_t LIAPI ProgressProc(int32_t percent);

 protected:
  // The folders the library is looked for in, in order: the program's folder, then the
  // system folder. Never the current folder, where any file could stand in for it.
  virtual void GetLibraryFolders(CStringArray& folders);

  LI_ENTRY_PROC Entry(const char* name) const;
  void ClearBlock(LI_CALL_BLOCK& block) const;
  // Shows the engine's error text for a failed call, when the engine gives one.
  void ReportError(const LI_CALL_BLOCK& failed);

  HINSTANCE m_hLibrary;
  COcrPageSink m_sink;
  RECT m_rect;
  WORD m_nState;
  WORD m_nOption;
  CString m_strPath;
  CString m_strTitle;

  static CProgressDialog* s_pProgress;
};
