// Scratch folders and small file helpers for the framework's tests.
#pragma once

#include <afx.h>

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#if AFX_WINDOWS_TREE
#  include <direct.h>
#  define AFX_TEST_SEP "\\"
#else
#  include <dirent.h>
#  include <sys/stat.h>
#  include <unistd.h>
#  define AFX_TEST_SEP "/"
#endif

// A unique scratch folder that lives as long as the object. Declare it before any file opened in
// it: locals are destroyed in reverse order, so the files close before the folder is removed,
// which Windows needs for deletion.
class TempDir {
 public:
  TempDir() {
#if AFX_WINDOWS_TREE
    char base[MAX_PATH];
    GetTempPathA(sizeof(base), base);
    char name[MAX_PATH];
    // With 0 as its number this call also creates a file of that name, which must be deleted
    // before a folder can take the name.
    GetTempFileNameA(base, "vlf", 0, name);
    DeleteFileA(name);
    CreateDirectoryA(name, NULL);
    m_path = name;
#else
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/vlframe-XXXXXX";
    m_path = mkdtemp(tmpl);
#endif
  }
  ~TempDir() { RemoveTree(m_path); }
  CString Path(const char* name) const {
    // An empty name gives the folder itself, without a trailing separator.
    if (*name == '\0') return m_path;
    return m_path + AFX_TEST_SEP + name;
  }

 private:
  // Empties the folder depth first, because the system removes only empty directories.
  static void RemoveTree(const CString& path) {
#if AFX_WINDOWS_TREE
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(path + "\\*", &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        CString name = fd.cFileName;
        if (name == "." || name == "..") continue;
        CString full = path + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
        else {
          // A read-only attribute would make DeleteFileA fail, so it is cleared first.
          SetFileAttributesA(full, FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(full);
        }
      } while (FindNextFileA(h, &fd));
      // The search handle keeps the folder in use and must be closed before the folder is removed.
      FindClose(h);
    }
    RemoveDirectoryA(path);
#else
    DIR* d = opendir(path);
    if (d != NULL) {
      while (struct dirent* e = readdir(d)) {
        CString name = e->d_name;
        if (name == "." || name == "..") continue;
        CString full = path + "/" + name;
        struct stat st;
        // lstat looks at a link itself, so a link to a folder is unlinked and its target is not
        // entered.
        if (lstat(full, &st) == 0 && S_ISDIR(st.st_mode)) RemoveTree(full);
        else unlink(full);
      }
      closedir(d);
    }
    rmdir(path);
#endif
  }
  CString m_path;
};

inline void WriteWholeFile(const CString& path, const void* data, size_t n) {
  FILE* f = fopen(path, "wb");
  if (f == NULL) return;
  fwrite(data, 1, n, f);
  fclose(f);
}

inline std::vector<unsigned char> ReadWholeFile(const CString& path) {
  std::vector<unsigned char> out;
  FILE* f = fopen(path, "rb");
  if (f == NULL) return out;
  // An int keeps EOF apart from a 0xFF byte.
  int ch;
  while ((ch = fgetc(f)) != EOF) out.push_back((unsigned char)ch);
  fclose(f);
  return out;
}

inline bool FileExists(const CString& path) {
  FILE* f = fopen(path, "rb");
  if (f == NULL) return false;
  fclose(f);
  return true;
}

// The bytes a memory file holds.
inline std::vector<unsigned char> Bytes(CMemFile& f) {
  std::vector<unsigned char> out(f.GetLength());
  // The position is saved and restored, so callers can look at the bytes in the middle of a
  // sequence of reads or writes.
  DWORD pos = f.GetPosition();
  f.SeekToBegin();
  if (!out.empty()) f.Read(out.data(), (UINT)out.size());
  f.Seek((LONG)pos, CFile::begin);
  return out;
}

// Pairs hex digits into bytes and skips every other character, even between the two digits of a
// pair: "1a 2B" and "1 a2b" both give 0x1A, 0x2B. A digit left without a partner at the end is
// dropped.
inline std::vector<unsigned char> Hex(const char* text) {
  std::vector<unsigned char> out;
  int hi = -1;
  for (const char* p = text; *p; ++p) {
    int v;
    if (*p >= '0' && *p <= '9') v = *p - '0';
    else if (*p >= 'a' && *p <= 'f') v = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') v = *p - 'A' + 10;
    else continue;
    if (hi < 0) hi = v;
    else {
      out.push_back((unsigned char)(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

// Runs read over an archive loading the bytes; the archive exception's cause, or -1 when
// nothing was thrown.
template <class F>
int LoadCause(const std::vector<unsigned char>& bytes, F read) {
  CMemFile file;
  if (!bytes.empty()) file.Write(bytes.data(), (UINT)bytes.size());
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  try {
    read(ar);
  } catch (CArchiveException* e) {
    // The cause is copied out before Delete releases the exception. Exceptions of other types pass
    // through to the caller.
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}
