// Transactions: one fax job being prepared (recipients, attachments, an optional cover page,
// header lines, a schedule, a polling mode) and then either saved to a file or submitted to
// the fax engine as one task per recipient. The plain function interface works on an opaque
// CFaxTransaction; the send dialogs of the library use the class itself.
//
// Job file ("QX000000.SCH" style names in the work folder): a tagged file whose first field
// is the container 0xF04E5254 holding, in this order and only when it applies:
//   0x20000000 six uint16: year, month, day, hour, minute, second of the send time (local)
//   0x00000001 one byte: polling mode
//   0xF000000A the attachments (one 0xF0000000 container per item)
//   0xF0000014 the recipient list
//   0x10000015 the cover document path
//   0xF000001E the cover data
//   0xF000001F, 0xF0000020, 0x00000021 ... 0x00000025: empty flag fields for the cover-only
//              mark, the reserved flag, manual dialling, header lines, hold, long distance
//              and dial as typed.
#pragma once

#include <afxwin.h>
#include <stdint.h>

#include <set>

#include "attach.h"
#include "coversheet.h"
#include "recipients.h"
#include "utilver.h"

struct FAPI_TASK;
class CJobStatusDialog;

// The failure result of TransSubmitTask.
#define TRANS_SUBMIT_FAILED ((int)0x8FFFFFFF)

class UTIL_API CFaxTransaction
{
public:
    enum : uint32_t {
        tagJob = 0xF04E5254,
        tagSendTime = 0x20000000,
        tagPolling = 0x00000001,
        tagAttachments = 0xF000000A,
        tagRecipients = 0xF0000014,
        tagCoverPath = 0x10000015,
        tagCoverData = 0xF000001E,
        tagCoverOnly = 0xF000001F,
        tagReserved = 0xF0000020,
        tagManualDial = 0x00000021,
        tagHeader = 0x00000022,
        tagHold = 0x00000023,
        tagLongDistance = 0x00000024,
        tagDialAsTyped = 0x00000025,
    };
    enum { pollByRecipient = 0, pollNone = 1, pollOnly = 2, pollAndSend = 3 };

    CFaxTransaction();
    ~CFaxTransaction();

    // Job file. Write: 1, or 0 when it could not be written. Read: 0 when the file cannot be
    // opened (error 14), is no job file or is damaged, a value outside what its records allow
    // included (error 23); the transaction then keeps nothing of the file.
    int WriteJobFile(const char* path);
    int ReadJobFile(const char* path, int* error = nullptr);

    void SetPollingMode(int mode);
    int GetPollingMode() const { return m_nPollingMode; }
    int NeedsManualDial() const;
    int IsOnHold() const;
    int IsModified() const;
    // The printed document (the fax printer's print job) by its title; resolution < 0 keeps
    // the default.
    CAttachmentItem* AddPrintedDocument(const char* title, int resolution);
    CAttachmentItem* FindPrintedDocument() const;
    // The output document path, computed from the printed document's title when empty.
    const CString& GetOutputPath();
    void SetOutputPath(const char* path) { m_strOutputPath = path ? path : ""; }

    // Submits (see TransSubmitTask); throws CErrorException on failure. The result is the
    // handle of the last task submitted.
    int Submit(CWnd* parent);
    // Rebuilds the transaction from the queued task; 0 when it cannot be read.
    int Retrieve(int handle);

    // The output name a document title gives in folder (empty when no name is free).
    static CString OutputNameFromTitle(const char* title, const char* folder);
    // A new job file in the work folder, made empty, under a name no queued task names; empty
    // when the folder cannot be written or the queue cannot be read whole.
    static CString NewJobFileName();

    int m_nTaskHandle;
    int m_bModified;
    uint16_t m_wPageTotal;
    uint8_t m_nPollingMode;
    int m_bManualDial;
    int m_bHold;
    int m_bCoverCreated;
    uint32_t m_dwTaskSize;
    uint8_t* m_pTask;
    CString m_strOutputPath;
    CString m_strJobPath;
    CString m_strCoverPath;
    // The job file of the queued task this transaction was retrieved from.
    CString m_strRetrievedJobPath;
    CTime m_SendTime;
    int m_bReserved;
    int m_bFileOnly;
    int m_bHeader;
    int m_bPrintedDocument;
    int m_bCoverOnly;
    int m_bCover;
    int m_bUseWizard;
    CCoverSheetData m_CoverData;
    CAttachmentList m_Attachments;
    CRecipientList m_Recipients;
    int m_bLongDistance;
    int m_bDialAsTyped;
    // Recipients (buffer key << 16 | record ID) already queued by an attempt that failed
    // later: a new attempt does not queue them twice.
    std::set<uint32_t> m_Queued;
    // The print-to-file handshake whose target this transaction took (the print job of a
    // conversion): completed by this transaction's submission or deletion, and by no other.
    HWND m_hPrintToFile = NULL;
    // Set when the last submission failed because an attachment could not be converted (the
    // user was told which): the send dialog comes back with the fax as it was.
    int m_bAttachmentFailed = 0;

private:
    // Builds the task record for the expanded recipients (single: the one-recipient form of
    // one task per recipient). 0 when the build ended silently.
    int BuildTask(CJobStatusDialog* status, int single);
    int WriteAndSubmit();
    void RemoveMadeDocuments();
    void FreeTask();
    int ReadTaskRecord(int handle);

    CFaxTransaction(const CFaxTransaction&) = delete;
    CFaxTransaction& operator=(const CFaxTransaction&) = delete;
};

typedef CFaxTransaction* PFAXTRANSACTION;

// The send-fax dialog and the send wizard run by the prompts: installed by the module that
// provides them. Returns nonzero when the user chose to send (OK or Finish). Without one the
// prompts that need a dialog end as after Cancel.
typedef int (*TRANS_SEND_DIALOG)(CFaxTransaction* transaction, HWND parent, int wizard, int editMode);
UTIL_API void TransSetSendDialog(TRANS_SEND_DIALOG dialog);

UTIL_API PFAXTRANSACTION TransCreate();
UTIL_API PFAXTRANSACTION TransDelete(PFAXTRANSACTION transaction);
UTIL_API int TransSubmitTask(PFAXTRANSACTION transaction, HWND window);
UTIL_API PFAXTRANSACTION TransRetrieveTask(int handle);
UTIL_API PFAXTRANSACTION TransSendPrompt(PFAXTRANSACTION transaction, HWND window, const char* title,
                                         const char* port, int resolution);
UTIL_API PFAXTRANSACTION TransMemoPrompt(PFAXTRANSACTION transaction, HWND window, const char* title,
                                         const char* port, int resolution);
UTIL_API PFAXTRANSACTION TransEditPrompt(PFAXTRANSACTION transaction, HWND window);
UTIL_API int EnableFaxWizard(PFAXTRANSACTION transaction, int on);
UTIL_API short TransJobFileName(PFAXTRANSACTION transaction, char* buffer, unsigned short size);
UTIL_API int TransJobFileOnly(PFAXTRANSACTION transaction);
UTIL_API int TransAttachFile(PFAXTRANSACTION transaction, const char* path, DWORD, DWORD, DWORD);
UTIL_API int TransAttachList(PFAXTRANSACTION transaction, PFAXTRANSACTION other);
UTIL_API int TransCopyRecipientList(PFAXTRANSACTION transaction, PFAXTRANSACTION other);
UTIL_API int TransCopyCoverSheet(PFAXTRANSACTION transaction, PFAXTRANSACTION other);
UTIL_API int TransAddRecipient(PFAXTRANSACTION transaction, const char* faxNumber);
UTIL_API int TransSetOption(PFAXTRANSACTION transaction, unsigned short id, unsigned short value);
UTIL_API short TransGetOption(PFAXTRANSACTION transaction, unsigned short id);
UTIL_API int TransSetString(PFAXTRANSACTION transaction, unsigned short id, const char* text);
UTIL_API CGlobalString TransGetString(PFAXTRANSACTION transaction, unsigned short id);
UTIL_API CGlobalString TransGetFilePaths(PFAXTRANSACTION transaction, int* index, char* coverName);
