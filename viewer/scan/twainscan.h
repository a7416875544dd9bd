// The TWAIN scanner adapter: binds the system's TWAIN source manager (TWAIN_32.DLL, loaded by
// its full path) at run time, selects and opens a data source, negotiates black-and-white
// scanning at fax resolution with the document feeder when there is one, shows the source's
// own window, waits for its images in a message loop of its own and takes each image by
// native transfer as a packed device-independent bitmap of two colours.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "format.h"
#include "twaindefs.h"

// What the document's Scan and Select Scanner commands ask of a scanner binding, in slot order.
class CScannerInterface {
 public:
  virtual ~CScannerInterface() {}
  virtual BOOL IsAvailable() = 0;
  virtual int Load() = 0;
  virtual BOOL Unload() = 0;
  virtual int UserSelect() = 0;
  virtual CString SourceName() = 0;
  virtual int SelectByName(LPCTSTR lpszName) = 0;
  virtual void GetResolution(int& x, int& y) = 0;
  virtual void SetResolution(int x, int y) = 0;
  virtual int OpenSource() = 0;
  virtual int CloseSource() = 0;
  virtual int CloseSourceEntry() = 0;
  virtual int Transfer() = 0;
  virtual CFile* ImageFile() = 0;
  virtual CBitmapFormat* ImageFormat() = 0;
};

class CTwainScanner : public CScannerInterface {
 public:
  CTwainScanner();
  virtual ~CTwainScanner();

  // Whether TWAIN is installed: a folder "TWAIN", "TWAIN32" or "TWAIN_32" (on 64-bit
  // Windows also "TWAIN_64") in the Windows folder; checked once per process.
  virtual BOOL IsAvailable() override;
  // Loads the source manager by its full path and opens it: 1, or 0 with nothing loaded.
  virtual int Load() override;
  // Closes the source and the manager and frees the library: the FreeLibrary result, 0
  // when nothing was loaded.
  virtual BOOL Unload() override;
  // The manager's Select Source dialog: 1 when a source was chosen.
  virtual int UserSelect() override;
  virtual CString SourceName() override;
  // An empty name selects the manager's default source; otherwise the first source of that
  // name: 1, or 0 (the selection unchanged) when there is none.
  virtual int SelectByName(LPCTSTR lpszName) override;
  virtual void GetResolution(int& x, int& y) override;
  virtual void SetResolution(int x, int y) override;
  // Opens the selected source, negotiates and shows its window: 1, or 0 with it closed.
  virtual int OpenSource() override;
  virtual int CloseSource() override;
  virtual int CloseSourceEntry() override { return CloseSource(); }
  // Takes the next image: 1, or 0 when the source has none for this opening, was closed by
  // the user, or delivered an image of another kind or resolution.
  virtual int Transfer() override;
  virtual CFile* ImageFile() override { return &m_imageFile; }
  virtual CBitmapFormat* ImageFormat() override { return &m_imageFormat; }

  BOOL IsLoaded() const { return m_hLibrary != NULL; }
  BOOL IsSourceOpen() const { return m_bSourceOpen; }
  BOOL IsSourceEnabled() const { return m_bSourceEnabled; }
  UINT GetImageCount() const { return m_nImages; }
  // The full path the source manager is loaded from; empty when no folder holds it.
  CString LibraryPath();

 protected:
  // The folders the source manager is looked for in, in order: the Windows folder, the
  // system folder, the program's folder. Never the current folder.
  virtual void GetLibraryFolders(CStringArray& folders);
  // The main window the source's window belongs to (none: NULL).
  virtual HWND MainWindow();

  TW_UINT16 Call(TW_IDENTITY* pDest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  int SetOneValue(TW_UINT16 cap, TW_UINT32 value, TW_UINT16 type);
  int IsSupported(TW_UINT16 cap);
  TW_UINT32 GetCurrentValue(TW_UINT16 cap, TW_UINT16* pType = NULL);
  int SetCapabilities();
  int EnableSource();
  int DisableSource();
  int WaitForImage();
  void FillAppIdentity();

  HINSTANCE m_hLibrary;
  DSMENTRYPROC m_pEntry;
  BOOL m_bManagerOpen;
  BOOL m_bSourceOpen;
  BOOL m_bSourceEnabled;
  TW_IDENTITY m_app;
  TW_IDENTITY m_source;
  TW_PENDINGXFERS m_pending;
  TW_USERINTERFACE m_ui;
  HWND m_hSourceWnd;
  HWND m_hParent;  // the window handle handed to the manager when it opened
  UINT m_nImages;
  int m_nXRes;
  int m_nYRes;
  CSharedFile m_imageFile;
  CBitmapFormat m_imageFormat;
};
