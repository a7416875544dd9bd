// Little-endian fields of the file formats the viewer reads and writes (bitmap headers,
// tagged streams): read from and written to byte buffers whatever the host's byte order.
#pragma once

#include <afxtypes.h>

namespace lebytes {

inline WORD U16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
inline DWORD U32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
inline void Put16(BYTE* p, unsigned v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}
inline void Put32(BYTE* p, DWORD v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

}  // namespace lebytes
