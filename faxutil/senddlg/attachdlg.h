// CAttachmentDialog: the system's open-file dialog with the attachment list below it. Files
// are attached by picking or typing names (wildcards too), by dropping them on the list or by
// scanning a page through the viewer; the caller fills m_List before DoModal and takes it
// back after 1 (OK); 2 is Cancel.
#pragma once

#include <afxdlgs.h>

#include "attach.h"
#include "filelistctrl.h"

// The button whose texts the file dialog changes: every text that contains the first one it
// had is replaced by the attach text.
class CAttachButton : public CButton
{
public:
    CAttachButton() : m_bFirst(1) {}
    CString m_strSaved;
    int m_bFirst;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The file-name box: typing clears the selection of the folder view.
class CAttachNameEdit : public CEdit
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Opens an attachment as its row's "open" does: a fax document in the viewer (a failed start
// is shown), a data package not at all, any other file by the shell.
void SendOpenAttachment(CWnd* owner, CAttachmentItem* item);

// Takes the selected rows out of an attachment list's control, and their attachments out of
// the list, as the dialogs' Remove does.
void SendRemoveSelectedAttachments(CFileListCtrl& rows, CAttachmentList& list);

class CAttachmentDialog : public CFileDialog
{
public:
    CAttachmentDialog(const char* filter, CWnd* parent);
    ~CAttachmentDialog() override;

    INT_PTR DoModal() override;

    CAttachmentList m_List;

    // Attaches the names of a file-name text (quoted names, wildcards, names without folder
    // or extension); names that match nothing are reported and skipped. Used by the dialog's
    // own attach command; public for the dialogs that share the rule.
    void AttachText(const char* text);
    // Attaches one existing file by its full path.
    void AttachFile(const char* path);
    // The TWAIN source manager is installed (a TWAIN folder in the Windows folder).
    static BOOL IsTwainInstalled();
    // How long a scan may take before the dialog stops waiting for the viewer (ms).
    static void SetScanTimeLimit(DWORD ms);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnFileNameOK() override;
    void OnInitDone() override;
    void OnTypeChange() override;

    afx_msg void OnAttachOK();
    afx_msg void OnAttachCancel();
    afx_msg void OnHelpButton();
    afx_msg void OnAddCommand();
    afx_msg void OnOpenItem();
    afx_msg void OnOptions();
    afx_msg void OnRemove();
    afx_msg void OnScan();
    afx_msg void OnItemChanged(NMHDR* hdr, LRESULT* result);
    afx_msg void OnListDblClk(NMHDR* hdr, LRESULT* result);
    afx_msg void OnListKeyDown(NMHDR* hdr, LRESULT* result);
    afx_msg LRESULT OnDropped(WPARAM, LPARAM path);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void UpdateButtons();
    void RemoveSelected(BOOL fromKey);
    void Finish(int result);
    CString CurrentFileText() const;
    CAttachmentItem* SelectedItem() const;

    CAttachButton m_AttachButton;
    CAttachNameEdit m_NameEdit;
    CString m_strTitle;
    CFileListCtrl m_ListCtrl;
    CString m_strCurrentFolder;
    int m_bSendAsData;
    int m_nPageSize;
    int m_nResolution;
    int m_nOrientation;
    CString m_strDefaultExt;

private:
    CString m_strFilterText;     // the caller's filter, bars as given
    CString m_strPreviousFolder; // the process's current folder before the dialog
    int m_nResult;
    char* m_pNames;              // the system's name buffer: large, so no selection is cut
};
