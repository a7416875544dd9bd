/*
 * Turns each image a scanner transfers into a fax page at the end of the document. Scan drives the
 * binding in a fixed order: Load, choice of source and resolution, OpenSource, Transfer until it
 * returns zero, CloseSource, Unload. SelectScanner needs only Load, the choice and Unload. The
 * settings carry the source name and resolution between these commands and the application's
 * profile.
 */
#include "scancmd.h"

#include <memory>

#include "dlgres.h"
#include "faxdoc.h"
#include "progress.h"
#include "scanres.h"
#include "twainscan.h"

namespace {

const char kSection[] = "Scanner";

// The binding to use: the one given, or one of the command's own.
CScannerInterface* Binding(CScannerInterface* given, std::unique_ptr<CScannerInterface>& own) {
  // A binding passed in stays the caller's; one made here lives as long as the caller's
  // unique_ptr.
  if (given != NULL) return given;
  own.reset(new CTwainScanner);
  return own.get();
}

// A new page at the end of the document from the scanner's last image.
void AddScannedPage(CFaxDoc* doc, CScannerInterface* scanner) {
  CProgressDialog dialog(IDD_CONVERTING);
  dialog.Create();
  dialog.SetRange(100);
  dialog.NextStep(100);
  CFaxPage* page = new CFaxPage(doc);
  try {
    page->CreatePageStorage(doc->NewPageName());
    CBitmapFormat* image = scanner->ImageFormat();
    CFax1DFormat fax;
    fax.SetResolution(image->GetXResolution(), image->GetYResolution());
    // The width is 1728 whatever the image's own; only height and resolution follow the image.
    fax.SetSize(1728, image->GetHeight());
    const int index = page->AddFormat(&fax);
    page->ImportFormat(scanner->ImageFile(), image, index, &dialog);
  } catch (CException*) {
    delete page;
    throw;
  }
  // Inserted after the try block, so the handler's delete can only meet a page not yet handed to
  // the document.
  doc->InsertPage(-1, page);
  dialog.Close();
  doc->UpdateAllViews(NULL, 1);
}

}  // namespace

void CScanSettings::Load(CWinApp* pApp) {
  if (pApp == NULL) return;
  strName = pApp->GetProfileString(kSection, "Name", "");
  nXResolution = (int)pApp->GetProfileInt(kSection, "XResolution", 200);
  nYResolution = (int)pApp->GetProfileInt(kSection, "YResolution", 200);
}

void CScanSettings::Save(CWinApp* pApp) const {
  if (pApp == NULL) return;
  pApp->WriteProfileString(kSection, "Name", strName);
  pApp->WriteProfileInt(kSection, "XResolution", nXResolution);
  pApp->WriteProfileInt(kSection, "YResolution", nYResolution);
}

BOOL CScanCommand::IsAvailable() {
  CTwainScanner scanner;
  return scanner.IsAvailable();
}

int CScanCommand::Scan(CFaxDoc* pDoc, CScanSettings& settings, CScannerInterface* pScanner) {
  std::unique_ptr<CScannerInterface> own;
  CScannerInterface* scanner = Binding(pScanner, own);
  {
    CWaitCursor wait;
    if (!scanner->Load()) {
      AfxMessageBox(IDS_SCAN_INIT_FAILED, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
  }
  scanner->SelectByName(settings.strName);
  scanner->SetResolution(settings.nXResolution, settings.nYResolution);
  if (!scanner->OpenSource()) {
    CString text;
    AfxFormatString1(text, IDS_SCAN_NO_ACCESS, scanner->SourceName());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    scanner->Unload();
    return 0;
  }
  int added = 0;
  try {
    while (scanner->Transfer()) {
      AddScannedPage(pDoc, scanner);
      ++added;
    }
    // Read back while the source is still open; when an exception skips this, the settings keep
    // the resolution asked for.
    scanner->GetResolution(settings.nXResolution, settings.nYResolution);
    scanner->CloseSource();
    pDoc->UpdateAllViews(NULL, 0);
    scanner->Unload();
  } catch (CException* e) {
    pDoc->UpdateAllViews(NULL, 0);
    scanner->CloseSource();
    scanner->Unload();
    // A user exception, such as a cancel, ends the scan quietly, and the pages already added stay
    // and are counted. It is deleted here because MFC leaves that to the handler that ends it;
    // others are rethrown undeleted.
    if (!e->IsKindOf(RUNTIME_CLASS(CUserException))) throw;
    e->Delete();
  }
  return added;
}

BOOL CScanCommand::SelectScanner(CScanSettings& settings, CScannerInterface* pScanner) {
  std::unique_ptr<CScannerInterface> own;
  CScannerInterface* scanner = Binding(pScanner, own);
  if (!scanner->Load()) {
    AfxMessageBox(IDS_SCAN_INIT_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  scanner->SelectByName(settings.strName);
  const BOOL chosen = scanner->UserSelect();
  // A cancelled dialog leaves the stored name as it was.
  if (chosen) settings.strName = scanner->SourceName();
  scanner->Unload();
  return chosen;
}
