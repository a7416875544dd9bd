// CFileListCtrl: the list view of files and recipients of the send dialogs (the attachments
// dialog, the send-fax dialog's recipient rows, the wizard's attachments page). Each row's
// data is the item it shows; the control never owns its items.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

class CAttachmentItem;
class CRecipientItem;

// Sent to the owner for each file dropped on the list, with the full path in lParam.
#define WM_FILELIST_DROPPED (WM_USER + 300)

class CFileListCtrl : public CListCtrl
{
public:
    CFileListCtrl();
    ~CFileListCtrl() override;

    // Subclasses the parent's control, gives it its image lists and the columns (string
    // resources of the titles, at most 100 characters each), each as wide as the client
    // width divided by the number of columns.
    BOOL Create(UINT id, CWnd* parent, int columns, const UINT* titles);

    void SetCurrentFolder(const char* folder) { m_strFolder = folder ? folder : ""; }
    void SetCurrentFileName(const char* name) { m_strFileName = name ? name : ""; }
    // A row for an attachment (folder and file name set before). The row's index.
    int AddAttachment(CAttachmentItem* item, BOOL withIcon);
    // Shows in an attachment row's fourth column how the attachment is sent, in the texts of
    // the attachments dialog: as a facsimile or as a data file.
    void SetSendAs(int row, const CAttachmentItem* item);
    // A row for a recipient, at index (-1: the end). The row's index.
    int AddRecipient(CRecipientItem* item, BOOL withIcon, int index = -1);
    void RefreshRecipient(int row);
    BOOL DeleteRow(int row);
    // Clears every other selection, then selects and focuses the row.
    void SelectOne(int row);
    int CountSelected() const { return (int)GetSelectedCount(); }
    int NextSelected(int after) const { return GetNextItem(after, LVNI_SELECTED); }

    void SetContextMenu(UINT menuID, int popup, CWnd* owner);
    void EnableMenuCommand(UINT id, BOOL enable);
    void SetDefaultMenuCommand(UINT id);
    BOOL IsMenuCommandEnabled(UINT id);

    // "%d pagina" for up to one page, "(%d pagine)" for more.
    static CString PagesText(int pages);

protected:
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    // Shift+F10 and the menu key: the menu at the focused row.
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    void ShowMenu(CPoint screen);
    afx_msg void OnDropFiles(HDROP drop);
    DECLARE_MESSAGE_MAP()

    CImageList m_LargeImages;
    CImageList m_SmallImages;
    CMenu m_Menu;
    CString m_strFolder;
    CString m_strFileName;
    int m_nRow;
    int m_nColumns;
    int m_nPopup;
    int m_bMenu;
    CWnd* m_pMenuOwner;
};
