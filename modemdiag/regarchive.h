// The registry archive of a report: selected registry keys copied into the report's Registry
// storage (a storage per key, a stream per value: type, size, data), and the listing of such
// a storage as a tree of keys with export-style value lines.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <objbase.h>

// Copies registry keys into storages. Values that hold a secret (the supervisor password,
// any value named as a password) are never copied. Nothing copied is replaced by what comes
// after it: a value whose stream name is taken already (by a subkey's storage or another
// value) is stored under a name of its own.
class CRegistryArchive {
 public:
  CRegistryArchive() : m_hrStatus(S_OK) {}
  // Copies key path of root, its subkeys and values, into pStorage: E_FAIL when the key
  // cannot be opened (pStorage stays empty).
  HRESULT CopyKey(HKEY hRoot, LPCSTR lpszPath, IStorage* pStorage);
  // Copies root\name into a new storage of pStorage named after it.
  HRESULT CopyNamedKey(HKEY hRoot, LPCSTR lpszName, IStorage* pStorage);
  // Copies every subkey of path whose name begins with prefix (ignoring case).
  HRESULT CopyKeysByPrefix(HKEY hRoot, LPCSTR lpszPath, LPCSTR lpszPrefix, IStorage* pStorage);
  HRESULT m_hrStatus;

 private:
  void CopySubkeys(HKEY hKey, const CString& path, IStorage* pStorage, int depth);
  void CopyValues(HKEY hKey, const CString& path, IStorage* pStorage);
};

// Whether a registry value holds a secret that no report may carry: keyPath is the key's
// path below its root.
BOOL IsSecretValue(const CString& keyPath, LPCSTR lpszValueName);

// A value stream's name for a registry name: its first 31 characters, with the characters a
// compound file does not allow in names replaced.
CString ElementNameFor(LPCSTR lpszName);

// Runs the capture of a new report into its root storage: S_OK when the report counts as
// holding a registry capture.
HRESULT CaptureRegistry(IStorage* pRoot);

// Where a listing goes: each line is appended as the last child of its parent (NULL: the top).
class CListingSink {
 public:
  virtual ~CListingSink() {}
  virtual void* AddLine(const CString& text, void* parent) = 0;
};

// Lists a Registry storage under parent and releases it.
void BuildListing(IStorage* pRegistry, CListingSink& sink, void* parent);
// The export-style line of one value stream.
CString ValueLine(LPCSTR lpszName, IStream* pStream);

// The listing in the Registry Archive dialog's tree.
class CRegistryTree : public CListingSink {
 public:
  explicit CRegistryTree(CTreeCtrl& tree) : m_tree(tree) {}
  virtual void* AddLine(const CString& text, void* parent) override;

 private:
  CTreeCtrl& m_tree;
};

// Dialog 134: the listing of the report's registry capture.
class CRegistryArchiveDlg : public CDialog {
 public:
  CRegistryArchiveDlg(IStorage* pRegistry, CWnd* pParent);
  virtual ~CRegistryArchiveDlg();
  virtual BOOL OnInitDialog() override;

 private:
  IStorage* m_pRegistry;
  CTreeCtrl m_tree;
};
