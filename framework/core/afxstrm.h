// Closing a C run-time stream that was written.
#pragma once

#include "afx.h"
#include <stdio.h>

// Closes a stream that was written: its buffer is flushed and the flush checked before the
// close, and an earlier failed write counts too. 0 when every byte reached the file, else the
// errno value of the failure (ENOSPC on a full disk). Some run-time libraries report success
// from fclose when its own last flush failed, so a writer that replaces a file by the one it
// wrote closes it here, never with fclose alone. The stream is closed in every case.
AFX_API int AFXAPI AfxCloseWrittenStream(FILE* pStream);
