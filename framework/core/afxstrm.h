// Closing a C run-time stream that was written.
#pragma once

#include "afx.h"
#include <stdio.h>

// Closes a stream that was written: its buffer is flushed and the flush checked, then the
// system is asked to put the file's bytes on the device (AfxCommitStream) before the close, and
// an earlier failed write counts too. 0 when every byte reached the file, else the
// errno value of the failure (ENOSPC on a full disk). Some run-time libraries report success
// from fclose when its own last flush failed, and a volume may take bytes it later cannot
// write back, so a writer that replaces a file by the one it wrote closes it here, never with
// fclose alone. The stream is closed in every case.
AFX_API int AFXAPI AfxCloseWrittenStream(FILE* pStream);

// Puts what was written through the stream on the device and waits for it (its buffer must
// be flushed first). 0 when it is there, or the stream is no disk file open for writing;
// else the errno value of the failure.
AFX_API int AFXAPI AfxCommitStream(FILE* pStream);
