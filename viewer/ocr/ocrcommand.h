// The OCR command of the fax view: every page of the document, in order, is read into one
// text file by the OCR engine, with a progress dialog whose Cancel ends the command quietly.
#pragma once

#include <afxwin.h>

class CFaxDoc;
class COcrInterface;

class COcrCommand {
 public:
  // The progress dialog's owner is pParent, or the main window when it is NULL.
  explicit COcrCommand(CFaxDoc* pDoc, CWnd* pParent = NULL);
  virtual ~COcrCommand();

  // Whether the command can run: the document has pages and the engine is installed.
  static BOOL IsEnabled(CFaxDoc* pDoc);

  // Runs the command with its own engine binding, or with pEngine (which the caller keeps).
  // A cancel ends quietly; any other failure passes on as the framework's exception, after
  // the engine was closed and the progress dialog destroyed.
  void Run(COcrInterface* pEngine = NULL);

 private:
  CFaxDoc* m_pDoc;
  CWnd* m_pParent;
};
