// Private to the archive sources: byte order helpers and the object maps.
#pragma once

#include <unordered_map>
#include <vector>

namespace afxarc {

inline void Put16(BYTE* p, WORD w) {
  p[0] = (BYTE)w;
  p[1] = (BYTE)(w >> 8);
}
inline void Put32(BYTE* p, DWORD dw) {
  p[0] = (BYTE)dw;
  p[1] = (BYTE)(dw >> 8);
  p[2] = (BYTE)(dw >> 16);
  p[3] = (BYTE)(dw >> 24);
}
inline WORD Get16(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }
inline DWORD Get32(const BYTE* p) {
  return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

// Storing: each class and object written so far, with its index.
struct StoreMap {
  std::unordered_map<const void*, DWORD> index;
};

// Loading: what each index stands for.
struct LoadEntry {
  void* p;
  bool isClass;
  UINT nSchema;  // for classes: the schema stored with the class
  bool created;  // for objects: made by ReadObject (not entered with MapObject)
};
struct LoadArray {
  std::vector<LoadEntry> entries;  // entry 0 is the null reference
};

}  // namespace afxarc
