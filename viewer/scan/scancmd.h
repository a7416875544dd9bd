// The document's Scan and Select Scanner commands over the scanner binding: scanned images
// become new fax pages at the end of the document.
#pragma once

#include <afxwin.h>

class CFaxDoc;
class CScannerInterface;

// The scanner settings of the application ("Scanner" section: Name, XResolution,
// YResolution).
struct CScanSettings {
  CString strName;
  int nXResolution = 200;
  int nYResolution = 200;
  void Load(CWinApp* pApp);
  void Save(CWinApp* pApp) const;
};

class CScanCommand {
 public:
  // Whether a scanner can be used (Select Scanner, and Scan with the document's import rule).
  static BOOL IsAvailable();
  // Scans into the document: each image taken becomes a new page (one-dimensional fax
  // coding, 1728 pels wide) at the end; the resolution the source used is stored back into
  // the settings. Failures of the library or the source are shown and end the command; a
  // cancel in the progress dialog ends it quietly; any other failure passes on as the
  // framework's exception, after the half-made page was dropped and the source closed. The
  // number of pages added.
  static int Scan(CFaxDoc* pDoc, CScanSettings& settings, CScannerInterface* pScanner = NULL);
  // The source manager's Select Source dialog; the source chosen becomes the settings' name.
  // Whether one was chosen.
  static BOOL SelectScanner(CScanSettings& settings, CScannerInterface* pScanner = NULL);
};
