/*
 * Runs the inbox window: the list of received items of one mailbox, the commands on them and the
 * playback controls. Button and pop-up commands are translated in OnCommand to the menu's own
 * numbers, so each action has one handler. Handlers work on the selected items, change their flags
 * or the store, and then call UpdateControls or Refresh to bring list, title and buttons into
 * line. Timer 1 drives the player and notices queue and mailbox changes, timer 2 the wait for the
 * engine and the fax page counts. OnDestroy stops the timers and the player before it saves the
 * layout.
 */
#include "inboxwnd.h"

#include <stdio.h>

#include <algorithm>

#include "about.h"
#include "cextstr.h"
#include "cfgids.h"
#include "errexc.h"
#include "faxfile.h"
#include "faxprint.h"
#include "filflt.h"
#include "inbox/fwditems.h"
#include "inbox/inboxres.h"
#include "inbox/player.h"
#include "inbox/saveitem.h"
#include "inbox/viewfax.h"
#include "outbox/outboxres.h"
#include "bftfile.h"
#include "mainapp.h"
#include "vlmbox.h"
#include "printjob.h"
#include "recvstore.h"
#include "resource.h"
#include "stdprint.h"
#include "transact.h"
#include "utilshell.h"
#include "vlfapi32.h"
#include "vlpcfg.h"

namespace {
// The position in this array is the column number used throughout: 0 is the name, 4 the date, 5
// the length. kDefaultWidths and kSortColumnIds must keep the same order.
int g_columnTitles[colCount] = {IDS_COL_NAME, IDS_COL_NUMBER, IDS_COL_USERID,
                                IDS_COL_TYPE, IDS_COL_DATE,   IDS_COL_LENGTH};
// Date: room for the widest date and time ("12/28/26  12:58 PM") in the bold font of new items.
const int kDefaultWidths[colCount] = {348, 348, 348, 276, 440, 260};
const char kWidthsKey[] = "Phone\\ViewMessage\\Widths";
const char kPlacementKey[] = "Phone\\ViewMessage\\Placement";
const UINT kSortColumnIds[colCount] = {ID_SORT_NAME, ID_SORT_NUMBER, ID_SORT_USERID,
                                       ID_SORT_TYPE, ID_SORT_DATE,   ID_SORT_LENGTH};

CString FileNameOf(const CString& path) {
  const int slash = path.ReverseFind('\\');
  return slash >= 0 ? path.Mid(slash + 1) : path;
}

// The inbox's own command of a pop-up command (the pop-up menu has its own numbers).
UINT WindowCommandOf(UINT id) {
  switch (id) {
    case ID_POPUP_SAVEAS: return ID_INBOX_SAVEAS;
    case ID_POPUP_FORWARD: return ID_INBOX_FORWARD;
    case ID_POPUP_DELETE: case IDC_DELETE: return ID_INBOX_DELETE;
    case ID_POPUP_SETNEW: return ID_INBOX_SETNEW;
    case ID_POPUP_SETOLD: return ID_INBOX_SETOLD;
    case ID_POPUP_VIEW: case IDC_VIEW: return ID_INBOX_VIEW;
    case ID_POPUP_PRINT: return ID_INBOX_PRINT;
    case ID_POPUP_PLAY: case IDC_PLAY: return ID_INBOX_PLAY;
    case ID_POPUP_STOP: case IDC_STOP: return ID_INBOX_STOP;
    case ID_POPUP_NEXTMSG: case IDC_NEXT: return ID_INBOX_NEXTMSG;
    case ID_POPUP_PREVMSG: case IDC_PREVIOUS: return ID_INBOX_PREVMSG;
    case ID_POPUP_FORWARD_FAX: return ID_INBOX_FORWARD_FAX;
    case IDC_CLOSE: return ID_INBOX_EXIT;
    default: return id;
  }
}
}  // namespace

// The ON_COMMAND_RANGE entries rely on the numeric order of the ids in the resource headers: an id
// renumbered out of its range no longer reaches its handler.
BEGIN_MESSAGE_MAP(CInboxWindow, CListWindow)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_TIMER()
  ON_WM_HSCROLL()
  ON_WM_INITMENUPOPUP()
  ON_WM_CLOSE()
  ON_CBN_SELCHANGE(IDC_INBOX_MAILBOX, OnMailboxChanged)
  ON_COMMAND(ID_LIST_REFRESH, OnRefresh)
  ON_COMMAND(ID_INBOX_SAVEAS, SaveAs)
  ON_COMMAND(ID_INBOX_PRINT, Print)
  ON_COMMAND(ID_INBOX_FORWARD_FAX, ForwardToFaxNumber)
  ON_COMMAND(ID_INBOX_FORWARD, ForwardToMailboxes)
  ON_COMMAND(ID_INBOX_DELETE, DeleteItems)
  ON_COMMAND(ID_INBOX_VIEW, ViewSelected)
  ON_COMMAND(ID_INBOX_EXIT, OnExit)
  ON_COMMAND(ID_INBOX_AUTOPLAY, OnAutoPlay)
  ON_COMMAND(ID_INBOX_HELP, OnHelpTopics)
  ON_COMMAND(ID_INBOX_ABOUT, OnAbout)
  ON_COMMAND(ID_INBOX_PLAY, OnPlay)
  ON_COMMAND(ID_PLAY_AFTER_WAIT, OnPlay)
  ON_COMMAND(ID_INBOX_STOP, OnStop)
  ON_COMMAND(ID_INBOX_NEXTMSG, OnNextMessage)
  ON_COMMAND(ID_INBOX_PREVMSG, OnPreviousMessage)
  ON_COMMAND_RANGE(ID_PLAYTO_MULTIMEDIA, ID_PLAYTO_LINE, OnPlayTo)
  ON_COMMAND_RANGE(ID_SORT_DATE, ID_SORT_LENGTH, OnSortColumn)
  ON_COMMAND_RANGE(ID_SORT_USERID, ID_SORT_TYPE, OnSortColumn)
  ON_COMMAND_RANGE(ID_SORT_NAME, ID_SORT_NUMBER, OnSortColumn)
  ON_COMMAND_RANGE(ID_SORT_ASCENDING, ID_SORT_DESCENDING, OnSortDirection)
END_MESSAGE_MAP()

CInboxWindow::CInboxWindow(CWnd* notify)
    : CListWindow(kInBoxUIProperty, notify),
      m_pSelection(new CMailboxSelection(this, &m_Combo, &m_List)),
      m_pTitle(new CExtListTitle(g_columnTitles, colCount)),
      m_pPlayer(new CMessagePlayer(this)) {
  // Read once for the life of the window; it chooses the menus and decides whether the mailbox and
  // playback controls show.
  m_bVoice = GetConfigOption(CFG_VOICE_FEATURES, 0) != 0;
  m_strViewer = GetConfigString(CFGSTR_VIEWER_PROGRAM, 0);
}

CInboxWindow::~CInboxWindow() {
  delete m_pPlayer;
  delete m_pSelection;
  delete m_pTitle;
}

CPrintSetup& CInboxWindow::SharedPrintSetup() {
  // One setup for the whole program run, so printer choices carry over from one print to the next,
  // even after the inbox was closed.
  static CPrintSetup setup;
  return setup;
}

BOOL CInboxWindow::CreateWindowOf() {
  CWaitCursor wait;
  if (!Create(IDD_INBOX, NULL)) return FALSE;
  return TRUE;
}

BOOL CInboxWindow::OnInitDialog() {
  CListWindow::OnInitDialog();
  HICON big = static_cast<HICON>(
      ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_MAINAPP), IMAGE_ICON, 32, 32, 0));
  if (big) SetIcon(big, TRUE);
  ACCEL keys[2] = {{FVIRTKEY, VK_F5, (WORD)ID_LIST_REFRESH}, {FVIRTKEY, VK_DELETE, (WORD)ID_INBOX_DELETE}};
  m_hAccel = ::CreateAcceleratorTableA(keys, 2);
  m_Menu.LoadMenu(m_bVoice ? IDR_INBOX_MENU : IDR_INBOX_MENU_NOVOICE);
  if (GetConfigOption(CFG_HIDE_ABOUT, 0)) {
    CMenu* help = m_Menu.GetSubMenu(m_Menu.GetMenuItemCount() - 1);
    const int n = help ? help->GetMenuItemCount() : 0;
    // The last two entries of the last menu are removed, the higher position first so that the
    // other one's position still holds.
    if (n >= 2) {
      help->RemoveMenu(n - 1, MF_BYPOSITION);
      help->RemoveMenu(n - 2, MF_BYPOSITION);
    }
  }
  SetMenu(&m_Menu);
  MakeMessageFonts(this);
  m_Combo.SubclassDlgItem(IDC_INBOX_MAILBOX, this);
  m_Slider.SubclassDlgItem(IDC_SLIDER, this);
  m_Play.SubclassDlgItem(IDC_PLAY, IDB_PLAY, this);
  m_Stop.SubclassDlgItem(IDC_STOP, IDB_STOP, this);
  m_Previous.SubclassDlgItem(IDC_PREVIOUS, IDB_PREVIOUS, this);
  m_Next.SubclassDlgItem(IDC_NEXT, IDB_NEXT, this);
  for (CBMButton* b : {&m_Play, &m_Stop, &m_Previous, &m_Next}) b->SetDrawTextFlag(FALSE);

  // The dialog template only reserves the place; the list is created over the hidden placeholder.
  CWnd* placeholder = GetDlgItem(IDC_INBOX_PLACEHOLDER);
  CRect place;
  placeholder->GetWindowRect(&place);
  ScreenToClient(&place);
  placeholder->ShowWindow(SW_HIDE);
  m_List.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_EXTENDEDSEL | LBS_NOTIFY, place, this,
                IDC_INBOX_LIST);
  // Puts the list right after the mailbox box in the window order, which is also the Tab order.
  m_List.SetWindowPos(GetDlgItem(IDC_INBOX_MAILBOX), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_List.SetTitleItem(m_pTitle);
  m_List.SetPopUpMenu(m_bVoice ? IDR_INBOX_POPUP : IDR_INBOX_POPUP_NOVOICE);
  int fields[colCount], sorts[colCount], widths[colCount];
  for (int i = 0; i < colCount; ++i) {
    fields[i] = sorts[i] = i;
    char name[8];
    snprintf(name, sizeof name, "%02d", i);
    // SaveSettings writes the widths under the names "00" to "05". A missing or zero width falls
    // back to the default.
    const int stored = (int)GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, name, 0);
    widths[i] = stored > 0 ? stored : kDefaultWidths[i];
  }
  m_List.SetFieldOrder(fields, colCount);
  m_List.SetColumnSortOrder(sorts, colCount);
  m_List.SetFieldWidths(widths, colCount);
  m_List.LoadSortOrder(kViewMessageKey, "Sort", colDate);

  ::HaveMailboxesChanged(&m_lMailboxStamp);
  // The mailbox stamp is taken just before this, so a change made while the box is being filled
  // can still be noticed by timer 1.
  m_pSelection->FillMailboxCombo();
  m_pSelection->RestoreMailbox();
  CRect combo;
  m_Combo.GetWindowRect(&combo);
  ScreenToClient(&combo);
  // ArrangeControls and OnGetMinMaxInfo build on this value, so it must be set before
  // RestorePlacement, which lays out the controls.
  m_nListTop = combo.top + m_Combo.GetItemHeight(-1) + 6 + 8;
  RestorePlacement();

  m_Slider.SetRange(0, 1000);
  m_Slider.SetPos(0);
  m_Slider.SetPageSize(250);
  m_Slider.EnableWindow(FALSE);
  // The device is chosen before the first UpdateControls, which asks the player what it can do.
  m_pPlayer->InitDevice();
  // The voice controls are hidden, not removed: ArrangeControls still measures and places them.
  if (!m_bVoice) {
    for (int id : {IDC_INBOX_MAILBOX_LABEL, IDC_INBOX_MAILBOX, IDC_POSITION_LABEL, IDC_POSITION_VALUE,
                   IDC_LENGTH_LABEL, IDC_LENGTH_VALUE, IDC_SLIDER, IDC_PLAY, IDC_STOP, IDC_PREVIOUS, IDC_NEXT})
      GetDlgItem(id)->ShowWindow(SW_HIDE);
  }
  // The list must be filled before the AutoPlay test below asks for voice messages.
  Refresh();
  UpdateControls();
  SetTimer(1, 100, NULL);
  SetTimer(2, 1000, NULL);
  // The play command is posted, not sent, so it runs only after this function has returned and the
  // window is set up.
  if (m_bVoice && GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "AutoPlay", 0) &&
      m_pPlayer->HasVoiceMessages())
    PostMessage(WM_COMMAND, IDC_PLAY, 0);
  if (m_bVoice) {
    GotoDlgCtrl(&m_Play);
    // FALSE, because the focus was put on the Play button here.
    return FALSE;
  }
  return TRUE;
}

BOOL CInboxWindow::PreTranslateMessage(MSG* msg) {
  if (m_hAccel && ::TranslateAcceleratorA(m_hWnd, m_hAccel, msg)) return TRUE;
  return CListWindow::PreTranslateMessage(msg);
}

BOOL CInboxWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Notifications of the list's inner list box come through the list window.
  if (lParam != 0 && (HWND)lParam == m_List.GetListBox().GetSafeHwnd()) {
    if (HIWORD(wParam) == LBN_SELCHANGE) OnListSelChange();
    else if (HIWORD(wParam) == LBN_DBLCLK) OnListDoubleClick();
    return TRUE;
  }
  const UINT id = LOWORD(wParam);
  const UINT mapped = WindowCommandOf(id);
  // A control's notification is translated only when it is a click; a command without a control
  // window is translated in any case. The mapped command is sent with lParam 0 and goes to its
  // handler in the message map.
  if (mapped != id && (lParam == 0 || HIWORD(wParam) == BN_CLICKED)) {
    // A disabled button's command is swallowed here, so that it cannot start the action it stands
    // for.
    if (lParam != 0 && !::IsWindowEnabled((HWND)lParam)) return TRUE;
    SendMessage(WM_COMMAND, mapped, 0);
    return TRUE;
  }
  return CListWindow::OnCommand(wParam, lParam);
}

void CInboxWindow::Refresh() {
  int shown = 0, total = 0;
  m_pSelection->Refresh(&shown, &total);
  FapiQueueChanged(m_pSelection->GetAccessHandle(), FAPI_QUEUE_RECEIVED, &m_dwStamp);
  CString title = CResString(IDS_INBOX_TITLE);
  // The title gets the count only when the list shows fewer items than there are, as with 3 shown
  // of 10.
  if (shown < total) {
    char count[64];
    snprintf(count, sizeof count, CResString(IDS_SHOWN_OF), shown, total);
    title += CString(" ") + count;
  }
  SetWindowText(title + " - " + MainProcess().title);
  UpdateControls();
  // A damaged received-items file shows no entry at all: that is said (once), not taken for
  // an empty inbox.
  if (total > 0 || !items::QueueUnreadable(FAPI_QUEUE_RECEIVED, m_pSelection->GetAccessHandle())) {
    // Resets the flag once items are there or the store can be read, so that later damage is told
    // again.
    m_bStoreUnreadableTold = false;
  } else if (!m_bStoreUnreadableTold) {
    m_bStoreUnreadableTold = true;  // before the box: the window's timers run while it shows
    MessageBox(CResString(IDS_INBOX_STORE_UNREADABLE), CResString(IDS_INBOX_TITLE), MB_OK | MB_ICONEXCLAMATION);
  }
}

void CInboxWindow::OnRefresh() {
  // While the player has automatic refreshing switched off, F5 is ignored just as timer 1 skips
  // its refresh.
  if (m_pPlayer->AutoRefresh()) Refresh();
}

void CInboxWindow::OnMailboxChanged() {
  // The stored position belongs to a message of the mailbox being left, so it is cleared before
  // the list changes.
  m_pPlayer->ResetPosition();
  m_pSelection->OnComboChanged();
  Refresh();
}

void CInboxWindow::OnTimer(UINT_PTR id) {
  if (id == 1) {
    // After FALSE no member may be touched, not even to ask for the next refresh.
    if (!m_pPlayer->OnTick()) return;  // the window was closed meanwhile
    if (m_pPlayer->AutoRefresh() &&
        FapiQueueChanged(m_pSelection->GetAccessHandle(), FAPI_QUEUE_RECEIVED, &m_dwStamp))
      Refresh();
    if (::HaveMailboxesChanged(&m_lMailboxStamp)) {
      const long selected = m_pSelection->GetMailbox();
      m_pSelection->FillMailboxCombo();
      // Refilling can move the entries, so the mailbox is selected again by its number and not by
      // its old position.
      m_Combo.SetCurSel(m_Combo.FindMailbox(selected));
    }
  } else if (id == 2) {
    m_pPlayer->OnEngineWaitTick();
    // A fax's page count follows its document, which the viewer may have changed.
    bool changed = false;
    // RefreshPageCount stands before the || so that it runs for each item; the other way round,
    // the first change would end the checks.
    for (CInboxItem* item : ListedItems()) changed = item->RefreshPageCount() || changed;
    if (changed) {
      m_List.Invalidate();
      FapiBumpCounter(1);
    }
  }
}

void CInboxWindow::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // A scroll bar other than the slider is ignored.
  if (bar && bar->m_hWnd == m_Slider.m_hWnd) m_pPlayer->OnSlider(code, pos);
}

std::vector<CInboxItem*> CInboxWindow::ListedItems() {
  std::vector<CInboxItem*> out;
  // Before the list window exists the count is taken as 0, so callers get an empty vector.
  const int n = m_List.GetSafeHwnd() ? m_List.GetCount() : 0;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<CInboxItem*>(m_List.GetItem(i)));
  return out;
}

std::vector<CInboxItem*> CInboxWindow::SelectedItems() {
  std::vector<CInboxItem*> out;
  const int n = m_List.GetSafeHwnd() ? m_List.GetCount() : 0;
  for (int i = 0; i < n; ++i)
    if (m_List.IsSelected(i)) out.push_back(static_cast<CInboxItem*>(m_List.GetItem(i)));
  return out;
}

int CInboxWindow::FaxCountOf(const std::vector<CInboxItem*>& list) const {
  return (int)std::count_if(list.begin(), list.end(),
                            [](CInboxItem* i) { return items::IsFaxKind(i->GetRecord().Kind); });
}

std::vector<unsigned long> CInboxWindow::ForwardTargets() {
  std::vector<unsigned long> out;
  const int count = ::GetMailboxCount();
  std::vector<unsigned long> numbers(count > 0 ? count : 0);
  if (count > 0) ::GetMailboxNumbers(numbers.data(), count);
  for (unsigned long n : numbers) {
    // Only mailboxes of type 1 or 4 qualify, and the one being shown is left out. With no mailbox
    // reported, the vector is empty and the loop does not run.
    const int type = ::GetMailboxType((long)n);
    if ((type == 1 || type == 4) && (long)n != m_pSelection->GetMailbox()) out.push_back(n);
  }
  return out;
}

// ---------------------------------------------------------------- marking, deleting

void CInboxWindow::MarkItems(const std::vector<CInboxItem*>& list, BYTE mask, BOOL set) {
  for (CInboxItem* item : list) item->SetFlags(mask, set);
  m_List.Invalidate();
}

void CInboxWindow::SetSelectedFlags(BOOL asNew) {
  // Marking as new clears both the seen and the printed flag; marking as old sets only the seen
  // flag and leaves the printed one as it is.
  MarkItems(SelectedItems(), FAPI_MSG_SEEN | (asNew ? FAPI_MSG_PRINTED : 0), !asNew);
  FapiBumpCounter(1);
  UpdateControls();
}

void CInboxWindow::DeleteItems() {
  if (m_List.GetCount() == 0) return;
  // The device is closed before the question is asked, so playback ends even when the user then
  // answers No.
  m_pPlayer->CloseDevice();
  char caption[256] = "";
  GetWindowText(caption, sizeof caption);
  std::vector<CInboxItem*> doomed = SelectedItems();
  // Without a selection the command means the whole list, which gets its own question and a
  // sterner icon.
  if (doomed.empty()) {
    if (MessageBox(CResString(IDS_DELETE_ALL), caption, MB_YESNO | MB_ICONHAND) != IDYES) return;
    doomed = ListedItems();
  } else if (MessageBox(CResString(IDS_DELETE_SELECTED), caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
    return;
  }
  {
    CWaitCursor wait;
    for (CInboxItem* item : doomed) item->DeleteFromStore();
    // The player's current and previous index point at rows that are about to change, so they are
    // forgotten before Refresh.
    m_pPlayer->ResetIndex();
  }
  FapiBumpCounter(1);
  Refresh();
}

// ---------------------------------------------------------------- save

void CInboxWindow::ShowSaveFailure(const CString& pattern, const CGlbExc& error) {
  // A cancel by the user (a plain exception) ends silently.
  const CString text = inbox::ErrorText(error);
  if (error.m_nKind == CGlbExc::none || text.IsEmpty()) return;
  CAnsiString message;
  message.Format(pattern, (const char*)text);
  MessageBox(message, CResString(IDS_INBOX_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

void CInboxWindow::SaveAs() {
  std::vector<CInboxItem*> selected = SelectedItems();
  // Saving works on exactly one item; none or several end here without a message.
  if (selected.size() != 1) return;
  CInboxItem* item = selected[0];
  // Record and path are copied, and the item itself is not used once a file dialog is open: the
  // window's timers run during the dialog and may refresh the list.
  const FAPI_MESSAGE_ENTRY record = item->GetRecord();
  const CString source = item->GetFilePath();
  CJobStatusDialog status(IDD_SAVE_PROGRESS, this);
  // The file dialog starts in the user's document folder.
  const CString documents = GetConfigString(CFGSTR_DOCUMENT_DIR, 0);
  char previous[MAX_PATH] = "";
  ::GetCurrentDirectoryA(sizeof previous, previous);
  if (!documents.IsEmpty()) ::SetCurrentDirectoryA(documents);
  CAnsiString pattern;
  pattern.Format(IDS_CANT_OPEN, (const char*)source);
  CGlbExc error;
  // Stays 1 when the user cancels the file or page dialog, so leaving them shows no failure
  // message.
  int ok = 1;
  if (items::IsFaxKind(record.Kind)) {
    CFilFlt document;
    // The document is opened before any dialog, so an unreadable one is reported without asking
    // for a name first; its page count also feeds the page dialog.
    if (!document.Open(source, "FAX", error)) {
      ok = 0;
    } else {
      CSaveAsFileDialog dialog(CSaveAsFileDialog::modeFax, source, NULL, this);
      if (!documents.IsEmpty()) dialog.m_ofn.lpstrInitialDir = documents;
      if (dialog.DoModal() == IDOK) {
        const CString target = dialog.GetChosenPath();
        // From here on a failure concerns the target, so the message text changes from opening to
        // saving.
        pattern.Format(IDS_CANT_SAVE, (const char*)target);
        // Only a target with the FAX extension can take several pages; for another extension the
        // page dialog is limited to one.
        CSavePagesDialog pages(document.GetPageCount(), inbox::ExtensionOf(target) != "FAX", this);
        if (pages.AskRange()) {
          ok = inbox::SaveFaxPages(document, target, pages.m_nFirst, pages.m_nLast, &status, error);
          FaxUpdateStatus(0);
        }
      }
      document.Close();
    }
  } else if (record.Kind == FAPI_KIND_DATA) {
    CString name;
    {
      // The package is opened here only to read its file name, and the block ends before
      // SaveDataFile opens it again.
      CBftFile package;
      if (!package.__Open(source, 0)) {
        error = package.m_error;
        ok = 0;
      } else {
        // The package's name is a bare file name: no folder of the sender reaches the dialog.
        name = CBftFile::SafeFileName(package.GetFileName());
        package.__Close();
      }
    }
    if (ok) {
      // A data file counts as seen as soon as its package could be read, even if the user then
      // cancels the dialog.
      item->SetFlags(FAPI_MSG_SEEN, TRUE);
      m_List.Invalidate();
      CSaveAsFileDialog dialog(CSaveAsFileDialog::modeAnyFile, source, name, this);
      if (!documents.IsEmpty()) dialog.m_ofn.lpstrInitialDir = documents;
      if (dialog.DoModal() == IDOK) {
        const CString target = dialog.GetChosenPath();
        pattern.Format(IDS_CANT_SAVE, (const char*)target);
        ok = inbox::SaveDataFile(source, target, &status, error);
        FaxUpdateStatus(0);
      }
    }
  } else if (record.Kind == FAPI_KIND_VOICE) {
    CSaveAsFileDialog dialog(CSaveAsFileDialog::modeSound, source, NULL, this);
    if (!documents.IsEmpty()) dialog.m_ofn.lpstrInitialDir = documents;
    if (dialog.DoModal() == IDOK) {
      const CString target = dialog.GetChosenPath();
      pattern.Format(IDS_CANT_SAVE, (const char*)target);
      ok = inbox::SaveVoiceFile(source, target, error);
      FaxUpdateStatus(0);
    }
  } else {
    // An item of another kind is reported as an unknown file type, through the same message as the
    // other failures.
    CErrorException e(VLERR_UNKNOWN_FILE_TYPE);
    error.Copy(&e);
    ok = 0;
  }
  // The status object is shared by the ways of saving and may never have got a window.
  if (status.GetSafeHwnd()) status.DestroyWindow();
  if (previous[0]) ::SetCurrentDirectoryA(previous);
  if (!ok) {
    ShowSaveFailure(pattern, error);
    FaxUpdateStatus(0);
  }
  UpdateControls();
}

// ---------------------------------------------------------------- print

void CInboxWindow::Print() {
  std::vector<CInboxItem*> selected = SelectedItems();
  // Other kinds in the selection are passed over; the print runs on the faxes alone.
  std::vector<CInboxItem*> faxes;
  for (CInboxItem* i : selected)
    if (items::IsFaxKind(i->GetRecord().Kind)) faxes.push_back(i);
  if (faxes.empty()) return;
  DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE | PD_NOSELECTION;
  // Page numbers can be chosen only for a single item, as one range would not fit documents of
  // different lengths.
  if (selected.size() != 1) flags |= PD_NOPAGENUMS;
  CStdPrintDialog dialog(FALSE, flags, this);
  dialog.LoadPrintSetup(SharedPrintSetup());
  if (selected.size() == 1) {
    // A record with a page count of 0 still offers page 1, so the dialog gets a valid range.
    const WORD pages = std::max<WORD>(1, faxes[0]->GetRecord().PageCount);
    dialog.m_pd.nMinPage = dialog.m_pd.nFromPage = 1;
    dialog.m_pd.nMaxPage = dialog.m_pd.nToPage = pages;
  }
  if (dialog.DoModal() != IDOK) {
    // Settings changed in the dialog are kept even when the print itself is cancelled.
    dialog.SavePrintSetup(SharedPrintSetup());
    return;
  }
  CString job = CResString(IDS_JOB_PREFIX) + FileNameOf(faxes[0]->GetFilePath());
  if (selected.size() > 1) job += CResString(IDS_JOB_MORE);
  const BOOL range = dialog.PrintRange();
  // A range entered backwards is put in order: 5 to 2 prints pages 2 to 5.
  const int from = std::min(dialog.GetFromPage(), dialog.GetToPage());
  const int to = std::max(dialog.GetFromPage(), dialog.GetToPage());
  CFilPrn printer(dialog.CreatePrinterDC());
  // The print status window: the page being printed above, the printer and port below.
  CJobStatusDialog status(IDD_PRINT_STATUS, this);
  CGlbExc error;
  // Names the document for the failure message; it starts with the first fax because starting the
  // job can fail before the loop is reached.
  CString current = faxes[0]->GetFilePath();
  int ok = printer.StartJob(job, error);
  if (ok) {
    CAnsiString text;
    text.Format(IDS_PRINT_ON, (const char*)dialog.GetDeviceName(), (const char*)dialog.GetPortName());
    status.ShowStatusText(IDC_PRINT_STATUS_DEVICE, text);
    printer.SetJobWnd(status.GetSafeHwnd());
  }
  for (size_t n = 0; ok && n < faxes.size(); ++n) {
    current = faxes[n]->GetFilePath();
    CFilFlt document;
    if (!document.Open(current, "FAX", error)) {
      ok = 0;
      break;
    }
    const int first = range ? from : 1;
    // The end is cut to the real page count: 2 to 9 in a document of 4 pages prints 2 to 4. A
    // start beyond the end prints nothing.
    const int last = range ? std::min<int>(to, (int)document.GetPageCount()) : (int)document.GetPageCount();
    for (int page = first; ok && page <= last; ++page) {
      CAnsiString text;
      text.Format(IDS_PRINT_PAGE, (const char*)FileNameOf(current), page - first + 1, last - first + 1);
      status.ShowStatusText(IDC_PRINT_STATUS_TEXT, text);
      ok = document.SetPage((unsigned)page, error) && printer.PrintPage(&document, error);
    }
    document.Close();
    if (ok) {
      // Marked one by one, so faxes finished before a failure keep their printed flag.
      faxes[n]->SetFlags(FAPI_MSG_PRINTED, TRUE);
      m_List.Invalidate();
    }
  }
  if (ok) {
    printer.EndJob();
  } else {
    printer.AbortJob();
    // An error without text, such as a cancel, ends the job without a message.
    const CString reason = inbox::ErrorText(error);
    if (error.m_nKind != CGlbExc::none && !reason.IsEmpty()) {
      CAnsiString message;
      message.Format(IDS_CANT_PRINT, (const char*)current, (const char*)reason);
      MessageBox(message, CResString(IDS_INBOX_TITLE), MB_OK | MB_ICONEXCLAMATION);
    }
  }
  if (status.GetSafeHwnd()) status.DestroyWindow();
  FapiBumpCounter(1);
  dialog.SavePrintSetup(SharedPrintSetup());
  UpdateControls();
}

// ---------------------------------------------------------------- forwarding

void CInboxWindow::ForwardToFaxNumber() {
  std::vector<CInboxItem*> faxes;
  for (CInboxItem* i : SelectedItems())
    if (items::IsFaxKind(i->GetRecord().Kind)) faxes.push_back(i);
  if (faxes.empty()) return;
  PFAXTRANSACTION trans = TransCreate();
  if (trans == NULL) return;
  for (CInboxItem* item : faxes) {
    CString path = item->GetFilePath();
    path.MakeLower();
    TransAttachFile(trans, path, 0, 0, 0);
  }
  // The prompt takes the transaction over: it returns it to be submitted, or it has freed it
  // (cancelled) or submitted it itself; the submission frees what it is given. Nothing is
  // left to free here but a pending print-to-file handshake.
  PFAXTRANSACTION prompted = TransSendPrompt(trans, m_hWnd, NULL, NULL, -1);
  if (prompted != NULL) {
    TransSubmitTask(prompted, NULL);
    FapiBumpCounter(2);
  }
  TransDelete(NULL);
}

void CInboxWindow::ForwardToMailboxes() {
  std::vector<CInboxItem*> selected = SelectedItems();
  if (selected.empty()) return;
  const std::vector<unsigned long> candidates = ForwardTargets();
  if (candidates.empty()) return;
  std::vector<ForwardTarget> targets;
  // Each target starts unselected; the sheet works on this array, and the selected fields are read
  // back from it after OK.
  for (unsigned long n : candidates) targets.push_back({n, ::GetMailboxType((long)n), FALSE});
  CForwardItemsSheet sheet(CResString(IDS_FORWARD_TITLE), (int)targets.size(), targets.data(),
                           m_pSelection->GetMailbox(), this);
  if (sheet.DoModal() != IDOK) return;
  std::vector<unsigned long> chosen;
  for (const ForwardTarget& t : targets)
    if (t.selected) chosen.push_back(t.mailbox);
  if (chosen.empty()) return;
  const int move = sheet.GetOperation();
  // A failure is told, but the function goes on to the refresh, since some of the items may have
  // been forwarded.
  if (!ForwardItems(selected, chosen, move)) {
    MessageBox(CResString(IDS_FORWARD_FAILED), CResString(IDS_FORWARD_CAPTION), MB_OK | MB_ICONEXCLAMATION);
  }
  if (move) {
    // After a move the selection is cleared, so that it does not pass to other items when the list
    // is filled again.
    for (int i = 0; i < m_List.GetCount(); ++i) m_List.SelectItem(i, FALSE);
  }
  FapiBumpCounter(1);
  Refresh();
}

// ---------------------------------------------------------------- viewing

void CInboxWindow::ViewSelected() {
  std::vector<CInboxItem*> selected = SelectedItems();
  if (selected.size() != 1 || !items::IsFaxKind(selected[0]->GetRecord().Kind) || m_pPlayer->IsPlaying())
    return;
  selected[0]->SetFlags(FAPI_MSG_SEEN, TRUE);
  m_List.Invalidate();
  // Repaints at once, because the call to the viewer below can keep this thread waiting up to its
  // DDE timeout of 30000 ms.
  m_List.UpdateWindow();
  OpenFaxInViewer(this, selected[0]->GetFilePath());
  FapiBumpCounter(1);
  UpdateControls();
}

void CInboxWindow::OnListDoubleClick() {
  // A double click does what fits the kind: voice is played, a fax is viewed, a data file is
  // saved. It needs exactly one selected item.
  std::vector<CInboxItem*> selected = SelectedItems();
  if (selected.size() != 1) return;
  const BYTE kind = selected[0]->GetRecord().Kind;
  if (kind == FAPI_KIND_VOICE) OnPlay();
  else if (items::IsFaxKind(kind)) ViewSelected();
  else if (kind == FAPI_KIND_DATA) SaveAs();
}

void CInboxWindow::OnListSelChange() {
  // The player is told first, since UpdateControls asks it what can be played now.
  m_pPlayer->OnSelectionChanged();
  UpdateControls();
}

// ---------------------------------------------------------------- menus

void CInboxWindow::OnInitMenuPopup(CMenu* menu, UINT, BOOL sysMenu) {
  if (sysMenu || menu == NULL) return;
  // The list's pop-up is recognized by its menu handle; it has command numbers of its own, so
  // PrepareMenu must know which of the two it is filling.
  const bool popup = m_List.GetListBox().m_PopUpMenu.GetSafeHmenu() &&
                     ::GetSubMenu(m_List.GetListBox().m_PopUpMenu.m_hMenu, 0) == menu->m_hMenu;
  PrepareMenu(menu, popup);
}

void CInboxWindow::PrepareMenu(CMenu* menu, BOOL popup) {
  const std::vector<CInboxItem*> selected = SelectedItems();
  const int count = m_List.GetCount();
  const int faxes = FaxCountOf(selected);
  const bool allFaxes = !selected.empty() && faxes == (int)selected.size();
  const BOOL playing = m_pPlayer->IsPlaying();
  // Windows ignores a command the menu does not contain, so the whole set can be applied to
  // whichever menu is opening.
  auto enable = [&](UINT id, bool on) { menu->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  auto check = [&](UINT id, bool on) { menu->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
  const int order = m_List.GetCurrentSortOrder();
  // The sort order packs two things: the low 15 bits are the column and 0x8000 means descending.
  // 0x8004 is the date column, newest first.
  const int column = order & 0x7FFF;
  for (int c = 0; c < colCount; ++c) {
    check(kSortColumnIds[c], c == column);
    // The current column is checked but greyed, as choosing it again would change nothing; the two
    // directions below work the same way.
    enable(kSortColumnIds[c], count > 0 && c != column);
  }
  const bool descending = (order & 0x8000) != 0;
  check(ID_SORT_ASCENDING, !descending);
  check(ID_SORT_DESCENDING, descending);
  enable(ID_SORT_ASCENDING, count > 0 && descending);
  enable(ID_SORT_DESCENDING, count > 0 && !descending);
  check(ID_INBOX_AUTOPLAY, GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "AutoPlay", 0) != 0);
  const int device = m_pPlayer->GetDevice();
  // The position here is the player's device number: 0 handset, 1 speaker, 2 multimedia, 3 line.
  // Without a device the player reports 4, and no entry is checked.
  const UINT deviceIds[4] = {ID_PLAYTO_HANDSET, ID_PLAYTO_SPEAKER, ID_PLAYTO_MULTIMEDIA, ID_PLAYTO_LINE};
  for (int d = 0; d < 4; ++d) {
    check(deviceIds[d], d == device);
    enable(deviceIds[d], m_pPlayer->DeviceAvailable(d) && !playing);
  }
  const bool single = selected.size() == 1;
  const bool singleFax = single && faxes == 1;
  bool anySeen = false, anyNew = false;
  // A mixed selection sets both flags, so marking as new and marking as old are then both offered.
  for (CInboxItem* i : selected) (items::IsNew(i->GetRecord()) ? anyNew : anySeen) = true;
  const UINT save = popup ? ID_POPUP_SAVEAS : ID_INBOX_SAVEAS;
  enable(save, single);
  enable(popup ? ID_POPUP_FORWARD : ID_INBOX_FORWARD, !selected.empty() && !ForwardTargets().empty());
  // The window's menu greys printing, fax forwarding and deleting during playback; the pop-up
  // leaves them enabled.
  enable(popup ? ID_POPUP_PRINT : ID_INBOX_PRINT, allFaxes && (popup || !playing));
  enable(popup ? ID_POPUP_FORWARD_FAX : ID_INBOX_FORWARD_FAX, allFaxes && (popup || !playing));
  enable(popup ? ID_POPUP_DELETE : ID_INBOX_DELETE, count > 0 && (popup || !playing));
  enable(popup ? ID_POPUP_SETNEW : ID_INBOX_SETNEW, anySeen);
  enable(popup ? ID_POPUP_SETOLD : ID_INBOX_SETOLD, anyNew);
  enable(popup ? ID_POPUP_VIEW : ID_INBOX_VIEW, singleFax && !playing);
  enable(popup ? ID_POPUP_STOP : ID_INBOX_STOP, playing != FALSE);
  const bool canPlay = m_pPlayer->CanPlay();
  enable(popup ? ID_POPUP_PLAY : ID_INBOX_PLAY, canPlay);
  enable(popup ? ID_POPUP_NEXTMSG : ID_INBOX_NEXTMSG, m_pPlayer->CanNext());
  enable(popup ? ID_POPUP_PREVMSG : ID_INBOX_PREVMSG, m_pPlayer->CanPrevious());
  if (popup) {
    if (singleFax) ::SetMenuDefaultItem(menu->m_hMenu, ID_POPUP_VIEW, FALSE);
    else if (canPlay) ::SetMenuDefaultItem(menu->m_hMenu, ID_POPUP_PLAY, FALSE);
    else ::SetMenuDefaultItem(menu->m_hMenu, (UINT)-1, FALSE);
  }
}

void CInboxWindow::OnSortColumn(UINT id) {
  int column = 0;
  for (int c = 0; c < colCount; ++c)
    if (kSortColumnIds[c] == id) column = c;
  // Keeps the direction bit and swaps the column: 0x8004 with the name column chosen becomes
  // 0x8000.
  int order = (m_List.GetCurrentSortOrder() & 0x8000) | column;
  m_List.SetSortOrder(&order, 1);
}

void CInboxWindow::OnSortDirection(UINT id) {
  // Drops the direction bit and keeps the column: 0x8004 becomes 4 for ascending, and 4 becomes
  // 0x8004 for descending.
  int order = m_List.GetCurrentSortOrder() & 0x7FFF;
  if (id == ID_SORT_DESCENDING) order |= 0x8000;
  m_List.SetSortOrder(&order, 1);
}

void CInboxWindow::OnAutoPlay() {
  // The new value is the opposite of the stored one; a missing setting counts as off, so the first
  // use turns it on.
  const unsigned long on = GetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "AutoPlay", 0) ? 0 : 1;
  SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kViewMessageKey, "AutoPlay", on);
  m_Menu.CheckMenuItem(ID_INBOX_AUTOPLAY, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void CInboxWindow::OnHelpTopics() {
  CWinApp* app = AfxGetApp();
  CWnd* main = AfxGetMainWnd();
  ::WinHelpA(main ? main->m_hWnd : m_hWnd, app ? app->m_pszHelpFilePath : NULL, HELP_FINDER, 0);
}

void CInboxWindow::OnAbout() {
  CAboutDialog about(this);
  about.DoModal();
}

void CInboxWindow::OnPlayTo(UINT id) {
  // The numbers are those of CMessagePlayer::Device and must match the order of deviceIds in
  // PrepareMenu.
  const int device = id == ID_PLAYTO_HANDSET ? 0 : id == ID_PLAYTO_SPEAKER ? 1 : id == ID_PLAYTO_MULTIMEDIA ? 2 : 3;
  m_pPlayer->SelectDevice(device);
  UpdateControls();
}

void CInboxWindow::OnPlay() { m_pPlayer->PlayMessages(); }
void CInboxWindow::OnStop() { m_pPlayer->StopPlayback(); }
void CInboxWindow::OnNextMessage() { m_pPlayer->NextMessage(); }
void CInboxWindow::OnPreviousMessage() { m_pPlayer->PreviousMessage(); }

// ---------------------------------------------------------------- controls and layout

void CInboxWindow::OnRegionalSettingsChanged() {
  CListWindow::OnRegionalSettingsChanged();
  m_pPlayer->UpdateLabels();
}

void CInboxWindow::UpdateControls() {
  // Does nothing until the list has been created, so a call during setup is harmless.
  if (!m_List.GetSafeHwnd()) return;
  const std::vector<CInboxItem*> selected = SelectedItems();
  const BOOL playing = m_pPlayer->IsPlaying();
  const bool empty = m_List.GetCount() == 0;
  CWnd* del = GetDlgItem(IDC_DELETE);
  // The focus is noted before the button is disabled; with an empty list it then moves to Close,
  // so that the keyboard still has a control to act on.
  const bool hadFocus = GetFocus() == del;
  del->EnableWindow(!empty && !playing);
  if (empty && hadFocus) GotoDlgCtrl(GetDlgItem(IDC_CLOSE));
  GetDlgItem(IDC_VIEW)->EnableWindow(selected.size() == 1 && FaxCountOf(selected) == 1 && !playing);
  m_Play.EnableWindow(m_pPlayer->CanPlay());
  m_Stop.EnableWindow(playing);
  m_Next.EnableWindow(m_pPlayer->CanNext());
  m_Previous.EnableWindow(m_pPlayer->CanPrevious());
  m_pPlayer->UpdateLabels();
}

void CInboxWindow::RestorePlacement() {
  CString text = GetPrivateConfigString(HKEY_LOCAL_MACHINE, kPlacementKey, "00", "");
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  int v[10];
  // The array is read only when all ten numbers were found, and the rectangle must have a positive
  // width and height; otherwise the default size is used.
  if (!text.IsEmpty() && sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                &v[6], &v[7], &v[8], &v[9]) == 10 &&
      v[7] > v[6] && v[9] > v[8]) {
    // Only the maximized state is restored, so a window closed while minimized opens at its normal
    // size.
    wp.showCmd = v[0] == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    wp.flags = (UINT)v[1];
    wp.ptMinPosition = CPoint(v[2], v[3]);
    wp.ptMaxPosition = CPoint(v[4], v[5]);
    // The text holds left, right, top, bottom, but CRect takes left, top, right, bottom:
    // "100,800,50,400" at the end gives a window 700 wide and 350 high.
    wp.rcNormalPosition = CRect(v[6], v[8], v[7], v[9]);
    SetWindowPlacement(&wp);
  } else {
    SetWindowPos(NULL, 0, 0, 700, 350, SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
  }
  // Lays out the controls explicitly, because Windows sends no WM_SIZE when the placement leaves
  // the size as it was.
  CRect client;
  GetClientRect(&client);
  ArrangeControls(client.Width(), client.Height());
}

void CInboxWindow::SaveSettings() {
  int widths[colCount] = {};
  m_List.GetFieldWidths(widths, colCount);
  for (int i = 0; i < colCount; ++i) {
    char name[8];
    snprintf(name, sizeof name, "%02d", i);
    SetPrivateConfigOption(HKEY_LOCAL_MACHINE, kWidthsKey, name, (unsigned long)widths[i]);
  }
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (GetWindowPlacement(&wp)) {
    // Ten numbers of at most 11 characters, nine commas and the end mark take 120 characters, so
    // the text fits.
    char text[160];
    snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", (int)wp.showCmd, (int)wp.flags,
             (int)wp.ptMinPosition.x, (int)wp.ptMinPosition.y, (int)wp.ptMaxPosition.x, (int)wp.ptMaxPosition.y,
             (int)wp.rcNormalPosition.left, (int)wp.rcNormalPosition.right, (int)wp.rcNormalPosition.top,
             (int)wp.rcNormalPosition.bottom);
    SetPrivateConfigString(HKEY_LOCAL_MACHINE, kPlacementKey, "00", text);
  }
  // A negative mailbox number is not stored, and the last valid choice stays.
  if (m_pSelection->GetMailbox() >= 0) m_pSelection->SaveMailbox();
}

void CInboxWindow::ArrangeControls(int cx, int cy) {
  // Size messages can arrive before the list exists.
  if (!m_List.GetSafeHwnd()) return;
  auto rectOf = [&](int id) {
    CRect r;
    GetDlgItem(id)->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
  };
  auto moveTo = [&](int id, int x, int y) {
    GetDlgItem(id)->SetWindowPos(NULL, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  };
  // The sizes are measured before anything moves. moveTo changes positions only, so they stay
  // valid to the end.
  const CRect posLabel = rectOf(IDC_POSITION_LABEL), posValue = rectOf(IDC_POSITION_VALUE);
  const CRect lenLabel = rectOf(IDC_LENGTH_LABEL), lenValue = rectOf(IDC_LENGTH_VALUE);
  const CRect slider = rectOf(IDC_SLIDER), play = rectOf(IDC_PLAY), del = rectOf(IDC_DELETE);
  // At a client width of 700 the list is 684 wide, 8 on each side. The least sizes, 380 and 60,
  // are repeated in OnGetMinMaxInfo and must stay in step with it.
  const int listWidth = std::max(cx - 16, 380);
  const int listHeight = std::max(cy - m_nListTop - (posLabel.Height() + slider.Height() + play.Height()) - 40, 60);
  m_List.SetWindowPos(NULL, 8, m_nListTop, listWidth, listHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  const int sliderX = std::max((cx - slider.Width()) / 2, 8);
  const int labelY = m_nListTop + listHeight + 8;
  moveTo(IDC_POSITION_LABEL, sliderX, labelY);
  moveTo(IDC_POSITION_VALUE, sliderX + posLabel.Width() + 8, labelY);
  // The length value ends flush with the slider's right end, and its label stands 8 to its left,
  // while the position label starts at the slider's left end.
  const int lenValueX = sliderX + slider.Width() - lenValue.Width();
  moveTo(IDC_LENGTH_VALUE, lenValueX, labelY);
  moveTo(IDC_LENGTH_LABEL, lenValueX - 8 - lenLabel.Width(), labelY);
  const int sliderY = labelY + posLabel.Height() + 8;
  moveTo(IDC_SLIDER, sliderX, sliderY);
  const int buttonY = sliderY + slider.Height() + 8;
  // With picture buttons 40 wide and the others 75, a client width of 700 gives x = (700 - 160 -
  // 225 - 106) / 2 = 104, and the four buttons start at 104, 146, 188 and 230.
  int x = (cx - 4 * play.Width() - 3 * del.Width() - 106) / 2;
  if (x <= 1) x = 2;
  int nextLeft = x;
  for (int id : {IDC_PLAY, IDC_STOP, IDC_PREVIOUS, IDC_NEXT}) {
    moveTo(id, x, buttonY);
    nextLeft = x;
    x += rectOf(id).Width() + 2;
  }
  // nextLeft is the left edge of the last picture button. With the same widths Delete starts at
  // 230 + 75 + 84 = 389, and View and Close follow at 468 and 547.
  int left = nextLeft + del.Width() + 84;
  for (int id : {IDC_DELETE, IDC_VIEW, IDC_CLOSE}) {
    GetDlgItem(id)->SetWindowPos(NULL, left, buttonY, del.Width(), del.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    left += del.Width() + 4;
  }
  // The frame goes behind the other controls and reaches 5 to 10 units past the client area on
  // each side, so its border lines stay out of sight.
  GetDlgItem(IDC_INBOX_FRAME)
      ->SetWindowPos(&CWnd::wndBottom, -10, -5, cx + 15, cy + 10, SWP_NOACTIVATE);
}

void CInboxWindow::OnSize(UINT type, int cx, int cy) {
  CListWindow::OnSize(type, cx, cy);
  // Minimizing is left out, as its size of 0 would squeeze the controls together.
  if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) ArrangeControls(cx, cy);
}

// The window is never made narrower or lower than the list's least size with its margins
// and the rows below it: a narrower window would put the list's right-hand columns and its
// vertical scroll bar out of sight under the window's edge.
void CInboxWindow::OnGetMinMaxInfo(MINMAXINFO* info) {
  CListWindow::OnGetMinMaxInfo(info);
  // Windows may ask for the limits before the controls are there to be measured.
  if (!m_List.GetSafeHwnd()) return;
  auto height = [&](int id) {
    CRect r;
    GetDlgItem(id)->GetWindowRect(&r);
    return r.Height();
  };
  // The sums mirror ArrangeControls: 380 + 16 is the least list width with its margins, and 60 and
  // 40 are the least list height and the gaps between the rows.
  CRect client(0, 0, 380 + 16,
               m_nListTop + 60 + height(IDC_POSITION_LABEL) + height(IDC_SLIDER) + height(IDC_PLAY) + 40);
  ::AdjustWindowRectEx(&client, GetStyle(), ::GetMenu(m_hWnd) != NULL, GetExStyle());
  // Takes the larger of both limits, so one already set by the base class is not lowered.
  info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, client.Width());
  info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, client.Height());
}

// Escape and the close box take the same way out as the Exit command, so playback is stopped
// before the window goes.
void CInboxWindow::OnCancel() { OnExit(); }
void CInboxWindow::OnClose() { OnExit(); }

void CInboxWindow::OnExit() {
  if (m_pPlayer->IsPlaying()) m_pPlayer->StopPlayback();
  DestroyWindow();
}

void CInboxWindow::OnDestroy() {
  // The timers end first, so that no tick reaches the player or the list while they are being
  // taken down.
  KillTimer(1);
  KillTimer(2);
  m_pPlayer->Shutdown();
  // Widths, placement and mailbox are read from the live window and the selection, so this must
  // come before Clear and before the list is destroyed.
  SaveSettings();
  m_pSelection->Clear();
  if (m_hAccel) ::DestroyAcceleratorTable(m_hAccel);
  // PreTranslateMessage tests this handle, so it must not keep the destroyed table.
  m_hAccel = NULL;
  CListWindow::OnDestroy();
}
