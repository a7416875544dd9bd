/*
 * Copies selected registry keys into a report and turns such a copy back into a listing.
 * CaptureRegistry makes one storage per registry area, and CRegistryArchive fills it: a subkey
 * becomes a storage, a value a stream with type, size and data. In the other direction
 * BuildListing walks the areas, ListStorage descends through the storages and ValueLine turns a
 * stream into text, which goes to a listing sink such as the dialog's tree. The storage names and
 * the stream layout must stay the same on both sides.
 */
#include "regarchive.h"

#include "cfgids.h"
#include "helpctx.h"
#include "report.h"
#include "toolreg.h"
#include "resource.h"

namespace {

const UINT kMaxRegName = 260;
// CopyValues and ValueLine both size their buffers by this, so a value that was stored can also be
// read back whole.
const UINT kMaxRegData = 260;
// Registry keys nest far less deeply than this; a report's storages may claim anything.
const int kMaxDepth = 128;

const char kWinVerPath[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char* const kClassNames[] = {".bft", ".fax", ".cvr", "VLSHLLEX.PropPage", "VLSHLLEX.PropPage.1"};
// These are compared with the start of a key name, so keys with a longer name are taken as well.
const char* const kUninstallPrefixes[] = {"{5C2A7E38-9B4D-4F61-8E07-B3D5A9C1F24E}", "Vellora Liaison",
                                          "Vellora Dispatch"};

// A key's storage may hold an element of a value's stream name already: a subkey's storage
// (the names agree, or agree once mapped or cut to 31 characters; "(Default)" is a key name
// too) or an earlier value's stream. That element is kept whole, and the value's stream takes
// a name of its own, "<name> (value)", then "<name> (value 2)" and on, the name cut so that the
// mark fits.
const int kMaxOwnNames = 1000;

HRESULT CreateValueStream(IStorage* pStorage, LPCSTR lpszName, IStream** ppStream) {
  const CString name = ElementNameFor(lpszName);
  HRESULT hr = pStorage->CreateStream(CElementName(name).text, kReportMode, 0, 0, ppStream);
  // STGM_CREATE is left out, so a taken name is reported instead of replaced. The first mark has 8
  // characters and leaves 23 of the name; " (value 2)" has 10 and leaves 21. After 1000 marks the
  // last error is returned.
  for (int n = 1; hr == STG_E_FILEALREADYEXISTS && n <= kMaxOwnNames; n++) {
    CString mark = " (value)";
    if (n > 1) mark.Format(" (value %d)", n);
    hr = pStorage->CreateStream(CElementName(name.Left(31 - mark.GetLength()) + mark).text, kReportMode, 0, 0,
                                ppStream);
  }
  return hr;
}

// The stream starts with type and size, four bytes each and the lowest first, and the data
// follows. A REG_DWORD, type 4, begins with 04 00 00 00 04 00 00 00. ValueLine depends on this
// layout.
HRESULT WriteValueStream(IStorage* pStorage, LPCSTR lpszName, DWORD type, DWORD size, const BYTE* data) {
  CRef<IStream> stream;
  HRESULT hr = CreateValueStream(pStorage, lpszName, &stream);
  if (FAILED(hr)) return hr;
  BYTE header[8];
  for (int i = 0; i < 4; i++) {
    header[i] = (BYTE)(type >> (8 * i));
    header[4 + i] = (BYTE)(size >> (8 * i));
  }
  hr = WriteWhole(stream, header, 8);
  if (SUCCEEDED(hr)) hr = WriteWhole(stream, data, size);
  return hr;
}

// The copy of the Windows-version keys of a root: its Run keys and the suite's uninstall entries.
HRESULT CopyWindowsVersionKeys(CRegistryArchive& archive, HKEY hRoot, IStorage* pStorage) {
  HKEY hVersion = NULL;
  // Without this key there is nothing to copy and the call fails; a missing Uninstall key below is
  // simply passed over.
  if (::RegOpenKeyExA(hRoot, kWinVerPath, 0, KEY_READ, &hVersion) != ERROR_SUCCESS) return E_FAIL;
  archive.CopyKeysByPrefix(hVersion, NULL, "Run", pStorage);
  HKEY hUninstall = NULL;
  if (::RegOpenKeyExA(hVersion, "Uninstall", 0, KEY_READ, &hUninstall) == ERROR_SUCCESS) {
    CRef<IStorage> uninstall;
    if (SUCCEEDED(CreateChildStorage(pStorage, "Uninstall", TRUE, &uninstall)))
      for (LPCSTR prefix : kUninstallPrefixes) archive.CopyKeysByPrefix(hUninstall, NULL, prefix, uninstall);
    ::RegCloseKey(hUninstall);
  }
  ::RegCloseKey(hVersion);
  return S_OK;
}

BOOL EndsWithNoCase(const CString& text, LPCSTR lpszEnd) {
  const int n = lstrlenA(lpszEnd);
  // The length is tested first, since a shorter text would put the start of the comparison before
  // its first character.
  return text.GetLength() >= n && lstrcmpiA((LPCTSTR)text + text.GetLength() - n, lpszEnd) == 0;
}

// Adds a line for each element and goes down into storages, with the new line as parent for what
// lies below. Past the depth limit nothing more is listed, which bounds the recursion whatever the
// report holds.
void ListStorage(IStorage* pStorage, CListingSink& sink, void* parent, int depth) {
  if (depth > kMaxDepth) return;
  CRef<IEnumSTATSTG> elements;
  if (FAILED(pStorage->EnumElements(0, NULL, 0, &elements))) return;
  STATSTG stat;
  ULONG got = 0;
  while (elements->Next(1, &stat, &got) == S_OK && got == 1) {
    char name[MAX_PATH * 2] = "";
    // The enumerator allocates the element's name, and the loop body has to free it at its end, so
    // an early continue here would leak it.
    if (stat.pwcsName != NULL)
      ::WideCharToMultiByte(CP_ACP, 0, stat.pwcsName, -1, name, sizeof name, NULL, NULL);
    if (stat.type == STGTY_STORAGE) {
      void* item = sink.AddLine(name, parent);
      CRef<IStorage> child;
      if (SUCCEEDED(pStorage->OpenStorage(stat.pwcsName, NULL, kReportMode, NULL, 0, &child)))
        ListStorage(child, sink, item, depth + 1);
    } else if (stat.type == STGTY_STREAM) {
      // A stream that cannot be opened is still listed, by its quoted name alone.
      CRef<IStream> stream;
      if (SUCCEEDED(pStorage->OpenStream(stat.pwcsName, NULL, kReportMode, 0, &stream)))
        sink.AddLine(ValueLine(name, stream), parent);
      else
        sink.AddLine(CString("\"") + name + "\"", parent);
    }
    ::CoTaskMemFree(stat.pwcsName);
  }
}

BOOL HasChild(IStorage* pStorage, LPCSTR lpszName, IStorage** ppChild) {
  return SUCCEEDED(OpenChildStorage(pStorage, lpszName, ppChild));
}

}  // namespace

// Tells CopyValues which values to leave out of the report: those with "password" somewhere in the
// name, in upper or lower case, and one numbered string.
BOOL IsSecretValue(const CString& keyPath, LPCSTR lpszValueName) {
  CString name = lpszValueName;
  name.MakeLower();
  if (name.Find("password") >= 0) return TRUE;
  // The configuration store keeps the supervisor password among its numbered strings.
  CString supervisor;
  supervisor.Format("%d", CFGSTR_SUPERVISOR_PASSWORD);
  // Both parts must agree: a value with the same number under another key is still copied. This is
  // why the copy carries the key path along.
  return EndsWithNoCase(keyPath, "\\Config\\Strings") && supervisor == lpszValueName;
}

// Element names in a compound file have at most 31 characters and may not hold these four signs.
// Different names can become one: "a/b" and "a:b" both give "a_b". CopySubkeys then skips the
// second key, while CreateValueStream finds a value another name.
CString ElementNameFor(LPCSTR lpszName) {
  CString name = CString(lpszName).Left(31);
  for (int i = 0; i < name.GetLength(); i++) {
    const char c = name[i];
    if (c == '\\' || c == '/' || c == ':' || c == '!') name.SetAt(i, '_');
  }
  return name;
}

// A NULL path opens the root key itself and starts with an empty path. The result tells whether
// the key could be opened; single subkeys or values that fail do not change it.
HRESULT CRegistryArchive::CopyKey(HKEY hRoot, LPCSTR lpszPath, IStorage* pStorage) {
  HKEY hKey = NULL;
  if (::RegOpenKeyExA(hRoot, lpszPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return m_hrStatus = E_FAIL;
  CString path = lpszPath != NULL ? lpszPath : "";
  // Subkeys go first, so they take the plain element names and a value of the same name gets the
  // marked one.
  CopySubkeys(hKey, path, pStorage, 0);
  CopyValues(hKey, path, pStorage);
  ::RegCloseKey(hKey);
  return m_hrStatus = S_OK;
}

void CRegistryArchive::CopySubkeys(HKEY hKey, const CString& path, IStorage* pStorage, int depth) {
  if (depth > kMaxDepth) return;
  for (DWORD i = 0;; i++) {
    char name[kMaxRegName + 1];
    // Set anew in each round, because the call replaces the buffer size with the length of the
    // name it found.
    DWORD n = sizeof name;
    if (::RegEnumKeyExA(hKey, i, name, &n, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    // A storage of that name exists already (the names agree in 31 characters): skipped.
    CRef<IStorage> child;
    if (FAILED(CreateChildStorage(pStorage, ElementNameFor(name), FALSE, &child))) continue;
    HKEY hSub = NULL;
    // The storage exists by now, so a key that may not be read still shows up in the listing,
    // without contents.
    if (::RegOpenKeyExA(hKey, name, 0, KEY_READ, &hSub) != ERROR_SUCCESS) continue;
    // Built from the real key name, not the shortened element name, so that IsSecretValue sees the
    // true path.
    const CString subPath = path + "\\" + name;
    CopySubkeys(hSub, subPath, child, depth + 1);
    CopyValues(hSub, subPath, child);
    ::RegCloseKey(hSub);
  }
}

void CRegistryArchive::CopyValues(HKEY hKey, const CString& path, IStorage* pStorage) {
  char text[kMaxRegData];
  LONG size = sizeof text;
  if (::RegQueryValueA(hKey, NULL, text, &size) != ERROR_SUCCESS) return;
  // Keeps the size within the buffer before it is used as a byte count for the write.
  if (size < 0 || size > (LONG)sizeof text) size = sizeof text;
  if (FAILED(WriteValueStream(pStorage, "(Default)", REG_SZ, (DWORD)size, (const BYTE*)text))) return;
  for (DWORD i = 0;; i++) {
    char name[kMaxRegName];
    BYTE data[kMaxRegData];
    DWORD nName = sizeof name, nData = sizeof data, type = 0;
    if (::RegEnumValueA(hKey, i, name, &nName, NULL, &type, data, &nData) != ERROR_SUCCESS) break;
    // The value with the empty name is the default one, already stored above as "(Default)".
    if (name[0] == '\0' || IsSecretValue(path, name)) continue;
    // A name no stream can take is left out alone; the rest of the key is still copied.
    WriteValueStream(pStorage, name, type, nData, data);
  }
}

// The storage is made before the key is opened, so a key that does not exist leaves an empty
// storage behind.
HRESULT CRegistryArchive::CopyNamedKey(HKEY hRoot, LPCSTR lpszName, IStorage* pStorage) {
  CRef<IStorage> child;
  HRESULT hr = CreateChildStorage(pStorage, ElementNameFor(lpszName), TRUE, &child);
  if (FAILED(hr)) return m_hrStatus = hr;
  return CopyKey(hRoot, lpszName, child);
}

HRESULT CRegistryArchive::CopyKeysByPrefix(HKEY hRoot, LPCSTR lpszPath, LPCSTR lpszPrefix, IStorage* pStorage) {
  HKEY hKey = NULL;
  // A missing parent key counts as nothing to copy, not as a failure.
  if (::RegOpenKeyExA(hRoot, lpszPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return S_OK;
  const int n = lstrlenA(lpszPrefix);
  for (DWORD i = 0;; i++) {
    char name[kMaxRegName + 1];
    DWORD size = sizeof name;
    if (::RegEnumKeyExA(hKey, i, name, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    // Compares no more of the name than the prefix is long: for "Run", "RunOnce" is cut to three
    // characters and matches, while "Ru" stays too short and does not. The invariant locale keeps
    // the result independent of the user's settings.
    if (::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name, (int)size < n ? (int)size : n, lpszPrefix, n) ==
        CSTR_EQUAL)
      CopyNamedKey(hKey, name, pStorage);
  }
  ::RegCloseKey(hKey);
  return S_OK;
}

HRESULT CaptureRegistry(IStorage* pRoot) {
  HelpContext() = IDD_REGARCHIVE;
  CRef<IStorage> registry;
  if (FAILED(CreateChildStorage(pRoot, "Registry", TRUE, &registry))) return E_FAIL;
  const CString company = LoadText(IDS_COMPANY_KEY);
  CRegistryArchive archive;
  CRef<IStorage> lm, control, lmVer, cu, cuVer;
  // The storages are nested, so one that cannot be made leaves out those after it as well. A
  // failed key copy does not stop the chain; its storage just stays empty.
  if (SUCCEEDED(CreateChildStorage(registry, "LM", TRUE, &lm))) {
    archive.CopyKey(HKEY_LOCAL_MACHINE, company, lm);
    if (SUCCEEDED(CreateChildStorage(registry, "LMControlSet", TRUE, &control))) {
      archive.CopyKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Print", control);
      if (SUCCEEDED(CreateChildStorage(registry, "LMWinVer", TRUE, &lmVer))) {
        CopyWindowsVersionKeys(archive, HKEY_LOCAL_MACHINE, lmVer);
        if (SUCCEEDED(CreateChildStorage(registry, "CU", TRUE, &cu))) {
          archive.CopyKey(HKEY_CURRENT_USER, company, cu);
          if (SUCCEEDED(CreateChildStorage(registry, "CUWinVer", TRUE, &cuVer)))
            CopyWindowsVersionKeys(archive, HKEY_CURRENT_USER, cuVer);
        }
      }
    }
  }
  // Stands outside the chain above, so the class keys are tried even when an earlier storage
  // failed.
  CRef<IStorage> classes;
  HRESULT hrLast = E_FAIL;
  if (SUCCEEDED(CreateChildStorage(registry, "CR", TRUE, &classes))) {
    for (LPCSTR name : kClassNames) hrLast = archive.CopyNamedKey(HKEY_CLASSES_ROOT, name, classes);
    archive.CopyKeysByPrefix(HKEY_CLASSES_ROOT, NULL, "Fax", classes);
    archive.CopyKeysByPrefix(HKEY_CLASSES_ROOT, NULL, "HSM", classes);
  }
  return hrLast;
}

// Reads back what WriteValueStream stored and formats it much like a registry export. A stream
// shorter than its header, or a type without a case below, gives an empty string.
CString ValueLine(LPCSTR lpszName, IStream* pStream) {
  BYTE header[8];
  BYTE data[kMaxRegData];
  ULONG got = 0, d = 0;
  if (FAILED(pStream->Read(header, 8, &got)) || got != 8) return CString();
  // The top byte is widened first, since shifting it by 24 as an int could run into the sign bit.
  const DWORD type = header[0] | (header[1] << 8) | (header[2] << 16) | ((DWORD)header[3] << 24);
  const DWORD size = header[4] | (header[5] << 8) | (header[6] << 16) | ((DWORD)header[7] << 24);
  if (FAILED(pStream->Read(data, sizeof data, &d)) || d > sizeof data) d = 0;
  // Nothing beyond the stored size is taken, even when the stream holds more.
  if (d > size) d = size;
  CString line = CString("\"") + lpszName + "\"";
  switch (type) {
    case REG_SZ: {
      // The text ends at the first zero byte; without one, the d bytes that were read are used.
      const BYTE* end = (const BYTE*)memchr(data, 0, d);
      line += "=\"" + CString((const char*)data, end != NULL ? (int)(end - data) : (int)d) + "\"";
      return line;
    }
    case REG_DWORD: {
      DWORD value = 0;
      // Builds the number from its lowest byte up: 10 27 00 00 gives dword:00002710. If fewer than
      // four bytes are there, the missing ones count as zero.
      for (ULONG i = 0; i < 4 && i < d; i++) value |= (DWORD)data[i] << (8 * i);
      CString number;
      number.Format("=dword:%08x", value);
      return line + number;
    }
    case REG_BINARY: {
      line += "=hex:";
      for (ULONG i = 0; i < d; i++) {
        char piece[8];
        // The comma goes before each byte but the first, so 01 AB becomes hex:01,ab.
        wsprintfA(piece, i == 0 ? "%02x" : ",%02x", data[i]);
        line += piece;
      }
      return line;
    }
    default:
      return CString();
  }
}

// Takes over the caller's reference to the storage and releases it at the end, so the caller must
// not use or release it afterwards.
void BuildListing(IStorage* pRegistry, CListingSink& sink, void* parent) {
  const CString company = LoadText(IDS_COMPANY_KEY);
  void* classesItem = sink.AddLine("HKEY_CLASSES_ROOT (selective listing)", parent);
  {
    CRef<IStorage> classes, document;
    if (HasChild(pRegistry, "CR", &classes)) ListStorage(classes, sink, classesItem, 0);
    const CString documentName = LoadText(IDS_FAX_DOCUMENT);
    // This storage is looked up beside CR, not inside it, but its line is placed under the same
    // classes heading.
    if (HasChild(pRegistry, documentName, &document))
      ListStorage(document, sink, sink.AddLine(documentName, classesItem), 0);
  }
  struct Section {
    const char* storage;
    CString heading;
  };
  CString lm, cu;
  lm.Format("HKEY_LOCAL_MACHINES\\%s", (LPCTSTR)company);
  cu.Format("HKEY_CURRENT_USER\\%s", (LPCTSTR)company);
  const Section sections[] = {
      {"LM", lm},
      {"LMWinVer", "HKEY_LOCAL_MACHINES\\Software\\Microsoft\\Windows\\CurrentVersion (selective listing)"},
      {"LMControlSet", "HKEY_LOCAL_MACHINES\\System\\CurrentControlSet\\Control\\Print"},
      {"CU", cu},
      {"CUWinVer", "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion (selective listing)"},
  };
  for (const Section& s : sections) {
    CRef<IStorage> child;
    // The first section that is missing ends the listing, so the order of the table decides what
    // is still shown.
    if (!HasChild(pRegistry, s.storage, &child)) break;
    ListStorage(child, sink, sink.AddLine(s.heading, parent), 0);
  }
  pRegistry->Release();
}

void* CRegistryTree::AddLine(const CString& text, void* parent) {
  // Sinks pass their items as untyped pointers; here they are tree handles, and NULL stands for
  // the top level. TVI_LAST keeps the lines in the order they were added.
  return m_tree.InsertItem(text, parent != NULL ? (HTREEITEM)parent : TVI_ROOT, TVI_LAST);
}

// The dialog keeps the reference it is given without adding one, so the caller hands it over.
CRegistryArchiveDlg::CRegistryArchiveDlg(IStorage* pRegistry, CWnd* pParent)
    : CDialog(IDD_REGARCHIVE, pParent), m_pRegistry(pRegistry) {}

CRegistryArchiveDlg::~CRegistryArchiveDlg() {
  if (m_pRegistry != NULL) m_pRegistry->Release();
}

BOOL CRegistryArchiveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The tree control must be attached to its window before lines are inserted into it.
  m_tree.SubclassDlgItem(IDC_REGISTRY_TREE, this);
  if (m_pRegistry != NULL) {
    CRegistryTree tree(m_tree);
    BuildListing(m_pRegistry, tree, NULL);  // takes the storage over
    // BuildListing has already released the storage; clearing the pointer keeps the destructor
    // from releasing it a second time.
    m_pRegistry = NULL;
  }
  return TRUE;
}
