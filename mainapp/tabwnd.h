// The tab window of the phone panel: tab headers above a framed area in which the controls of
// the selected page are built straight from its dialog template into the panel. Only one page
// has controls at a time; a page's controls are built again each time it is shown.
#pragma once

#include <afxwin.h>

#include <vector>

// Notifications to the owner and messages from the headers.
#define WM_TAB_PAGE_HIDING (WM_USER + 2100)  // wParam: template of the page about to go
#define WM_TAB_PAGE_SHOWN (WM_USER + 2101)   // wParam: template of the page just shown
#define WM_TAB_CLICKED (WM_USER + 2102)      // wParam: the header's control id (page + 100)
#define WM_TAB_KEY (WM_USER + 2103)          // wParam: VK_LEFT or VK_RIGHT

struct TAB_PAGE {
  UINT templateID;
  const char* label;
};

class CTabWindow;

class CTabButton : public CWnd {
 public:
  CTabButton(CTabWindow* tabs, const char* label, CFont* normal, CFont* bold);
  BOOL Create(CWnd* panel, UINT id, const CRect& rect);
  void SetSelected(BOOL selected);
  BOOL IsSelected() const { return m_bSelected; }
  // 80 pixels when the label fits with its margins, else 110.
  int GetWidth() const { return m_nWidth; }
  const CString& GetLabel() const { return m_strLabel; }

 protected:
  afx_msg void OnPaint();
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* newWnd);
  DECLARE_MESSAGE_MAP()

  CTabWindow* m_pTabs;
  CString m_strLabel;
  CSize m_szText;
  BOOL m_bSelected;
  int m_nWidth;
  CFont* m_pNormal;
  CFont* m_pBold;
};

class CTabWindow : public CWnd {
 public:
  CTabWindow();
  ~CTabWindow() override;

  BOOL Attach(UINT placeholderID, CWnd* panel);
  // Adds a page; the first one added becomes the selected page. FALSE when its template is
  // missing or its header cannot be created.
  BOOL AddPage(const TAB_PAGE& page);
  BOOL SelectPage(int index);
  int GetSelectedPage() const { return m_nSelected; }
  int GetPageCount() const { return int(m_pages.size()); }
  // The controls the page has now (empty while it is not built).
  std::vector<HWND> GetPageControls(int index) const;
  CTabButton* GetHeader(int index) const;
  int GetTabWidth() const { return m_nTabWidth; }

 protected:
  struct Control {
    HWND wnd;
    CString text;      // the template's text
    BOOL keepsText;    // edit-like controls and statics without prefix keep what they show
  };
  struct Page {
    UINT templateID;
    CString label;
    CTabButton* header;
    DWORD flags;        // bit 0: the controls may be destroyed when another page is shown
    HGLOBAL hTemplate;
    const BYTE* firstItem;
    int itemCount;
    BOOL extended;
    std::vector<Control> controls;
    BOOL built;
  };

  BOOL BuildPage(Page& page);
  void DestroyControls(Page& page);
  void ShowControls(Page& page, BOOL show);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnTabClicked(WPARAM, LPARAM);
  afx_msg LRESULT OnTabKey(WPARAM, LPARAM);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CWnd* m_pOwner;
  UINT m_nPlaceholderID;
  std::vector<Page> m_pages;
  int m_nSelected;
  int m_nBuilt;
  int m_nBuiltLimit;
  int m_nTabWidth;
  CFont m_font;
  CFont m_fontBold;
};
