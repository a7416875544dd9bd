// The clock the controls' tests set: the edits and dialogs under test ask it for "now".
#pragma once

#include <afxtime.h>

namespace ctltest {

inline CTime g_now;
inline CTime FakeNow() { return g_now; }

}  // namespace ctltest
