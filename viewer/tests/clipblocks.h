// "Fax Annotation" blocks as the tests put them on the clipboard and read them back, and
// spoilt copies of a good block, as any other program could put them there.
#pragma once

#include <windows.h>
#include <string.h>

#include <vector>

namespace cliptest {

// The raw block under the format; empty when there is none.
inline std::vector<BYTE> ClipboardBlock(HWND owner, UINT format) {
  std::vector<BYTE> bytes;
  if (!::OpenClipboard(owner)) return bytes;
  if (HGLOBAL h = ::GetClipboardData(format)) {
    const BYTE* p = static_cast<const BYTE*>(::GlobalLock(h));
    if (p != NULL) bytes.assign(p, p + ::GlobalSize(h));
    ::GlobalUnlock(h);
  }
  ::CloseClipboard();
  return bytes;
}

// Puts a copy of the bytes on the clipboard under the format, the window owning it; false
// when the clipboard would not take it.
inline bool PutClipboard(HWND owner, UINT format, const std::vector<BYTE>& bytes) {
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  bool put = false;
  if (h != NULL) {
    if (!bytes.empty()) memcpy(::GlobalLock(h), bytes.data(), bytes.size()), ::GlobalUnlock(h);
    put = ::SetClipboardData(format, h) != NULL;
    if (!put) ::GlobalFree(h);
  }
  ::CloseClipboard();
  return put;
}

struct BadBlock {
  const char* what;
  std::vector<BYTE> bytes;
};

// Spoilt copies of a good block: a WORD count, the WORD rotation, then the objects, the
// first of them beginning with its class record (new-class tag, schema, name length, name).
inline std::vector<BadBlock> BadMarkupBlocks(const std::vector<BYTE>& good) {
  std::vector<BadBlock> out;
  auto with = [&](const char* what, void (*change)(std::vector<BYTE>&)) {
    std::vector<BYTE> b = good;
    change(b);
    out.push_back({what, b});
  };
  out.push_back({"a count cut short", {0x05}});
  with("more objects than bytes", [](std::vector<BYTE>& b) { b[0] = 0xFF, b[1] = 0xFF; });
  with("a rotation out of range", [](std::vector<BYTE>& b) { b[2] = 7; });
  with("an object cut short", [](std::vector<BYTE>& b) { b.resize(b.size() - 3); });
  with("a reference to no class", [](std::vector<BYTE>& b) { b[4] = 0x7F, b[5] = 0x00; });
  with("an unknown class", [](std::vector<BYTE>& b) { b[10 + (b[8] | b[9] << 8) - 1] = '?'; });
  with("a class that is no markup object", [](std::vector<BYTE>& b) {
    const WORD length = WORD(b[8] | b[9] << 8);
    const BYTE dib[] = {4, 0, 'C', 'D', 'i', 'b'};
    b.erase(b.begin() + 8, b.begin() + 10 + length);
    b.insert(b.begin() + 8, dib, dib + sizeof dib);
  });
  // One more object: a reference back to the first (the archive's index 2, after its class).
  with("the same object listed twice", [](std::vector<BYTE>& b) {
    ++b[0];
    b.push_back(0x02), b.push_back(0x00);
  });
  return out;
}

}  // namespace cliptest
