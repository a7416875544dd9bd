// What the pages of the configuration sheet share: checked settings, the file dialog in the
// library's language, the sound lists and the page base.
#include "configpages.h"

#include <dlgs.h>

#include <string>
#include <vector>

#include "cfgids.h"
#include "configsheet.h"
#include "vlpcfg.h"
#include "vlpcui.h"
#include "widetext.h"

namespace {

void DefaultBeep() { ::MessageBeep(0xFFFFFFFF); }

// The fields of a filter text ("name|pattern|name|pattern|").
std::vector<std::wstring> FilterFields(const std::wstring& filter)
{
    // A field counts only when a bar closes it: "Wave|*.wav|" gives "Wave" and "*.wav", while text
    // after the last bar is dropped. Two bars in a row give an empty field, and an empty filter
    // gives none.
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (size_t bar = filter.find(L'|'); bar != std::wstring::npos; bar = filter.find(L'|', start)) {
        fields.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    return fields;
}

CString Ansi(const std::wstring& text)
{
    // The conversion fails for a length of 0, so empty text is answered here.
    if (text.empty())
        return CString();
    // With the length passed explicitly, the size does not include a closing zero; ReleaseBuffer
    // sets exactly this length. Characters missing from the ANSI code page are replaced, so the
    // result is not fit for texts that must show in any language.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), NULL, 0, NULL, NULL);
    CString out;
    char* buffer = out.GetBuffer(size);
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), buffer, size, NULL, NULL);
    out.ReleaseBuffer(size);
    return out;
}

CString AnsiFilter(UINT filterId) { return Ansi(pcui::LoadText(AfxGetResourceHandle(), filterId)); }

// The first pattern of a filter text ("*.wav").
CString FirstPattern(UINT filterId)
{
    const std::vector<std::wstring> fields = FilterFields(pcui::LoadText(AfxGetResourceHandle(), filterId));
    // Names stand at even places and patterns at odd ones, so field 1 is the first pattern. A
    // filter without a complete pair gives an empty pattern.
    return fields.size() >= 2 ? Ansi(fields[1]) : CString();
}

}  // namespace

// ---- Checked settings ------------------------------------------------------------------------

CRangedOption::CRangedOption(int id, int first, int last) : m_nId(id)
{
    // For a range of 1 to 8, a stored 5 is shown as it is, while a stored 12 shows the default.
    // The signed type also turns a stored 0xFFFFFFFF into -1, which falls below the range.
    const long stored = (long)m_Opened.Option(id);
    m_bStoredInRange = stored >= first && stored <= last;
    m_nValue = m_bStoredInRange ? (int)stored : (int)CfgOptionDefault(id);
    m_nOpened = m_nValue;
    // Tells m_Opened the value on show, which is the default and not the stored one when the
    // latter was out of range.
    m_Opened.Shows(id, (unsigned long)(long)m_nValue);
}

void CRangedOption::Write()
{
    // The page shows a default in place of a value out of range and the user left it so: writing
    // would replace the stored value unasked.
    if (!m_bStoredInRange && m_nValue == m_nOpened)
        return;
    // The new state is taken over only after a successful write. After a failure the value still
    // differs from m_nOpened, so the next Write tries again.
    if (m_Opened.WriteOption(m_nId, (unsigned long)(long)m_nValue)) {
        m_bStoredInRange = TRUE;
        m_nOpened = m_nValue;
    }
}

// A text of exactly limit characters is accepted. A longer one is not cut but replaced as a whole
// by the default, and by an empty text when the store has no row for it or the row's rule is
// another than CFG_DEFAULT_AS_IS.
CLimitedString::CLimitedString(int id, int limit) : m_nId(id), m_nLimit(limit)
{
    const CString stored = m_Opened.String(id);
    m_bStoredInLimit = stored.GetLength() <= limit;
    if (m_bStoredInLimit) {
        m_strValue = stored;
    } else {
        const CFG_STRING_DEFAULT* row = CfgFindString(id);
        m_strValue = row != NULL && row->rule == CFG_DEFAULT_AS_IS ? row->text : "";
    }
    m_strOpened = m_strValue;
    m_Opened.ShowsText(id, m_strValue);
}

// Follows CRangedOption::Write: a replacement for a text that was too long is not stored unless
// the user edited it.
void CLimitedString::Write()
{
    if (!m_bStoredInLimit && m_strValue == m_strOpened)
        return;
    if (m_Opened.WriteString(m_nId, m_strValue)) {
        m_bStoredInLimit = TRUE;
        m_strOpened = m_strValue;
    }
}

// ---- CLanguageFileDialog ---------------------------------------------------------------------

CLanguageFileDialog::CLanguageFileDialog(UINT titleId, UINT filterId, const char* defaultExtension, const char* fileName,
                                         CWnd* parent)
    : CStdFileDialog(TRUE, defaultExtension, fileName, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, AnsiFilter(filterId), parent),
      m_nTitle(titleId), m_nFilter(filterId)
{
}

BOOL CLanguageFileDialog::OnInitDialog()
{
    CStdFileDialog::OnInitDialog();
    // The explorer-style dialog: the object is the template child of the system's frame.
    HWND frame = ::GetParent(m_hWnd);
    if (frame == NULL)
        return TRUE;
    const HINSTANCE module = AfxGetResourceHandle();
    pcui::SetWideCaption(frame, pcui::LoadText(module, m_nTitle));
    HWND types = ::GetDlgItem(frame, cmb1);
    const std::vector<std::wstring> fields = FilterFields(pcui::LoadText(module, m_nFilter));
    // Without the type list the count is 0, which skips both the loop and the selection below.
    const int count = types != NULL ? (int)::SendMessageW(types, CB_GETCOUNT, 0, 0) : 0;
    const int selected = types != NULL ? (int)::SendMessageW(types, CB_GETCURSEL, 0, 0) : -1;
    // Entry i takes its name from field 2 * i. With four fields, entries 0 and 1 get fields 0 and
    // 2, and entry 2 would need field 4 and ends the loop. A combo box cannot rename an entry,
    // hence deleting and inserting at the same place, with the data fetched first because deletion
    // loses it.
    for (int i = 0; i < count && (size_t)(2 * i) < fields.size(); ++i) {
        // The system keeps each type's pattern as the entry's data.
        const LRESULT data = ::SendMessageW(types, CB_GETITEMDATA, (WPARAM)i, 0);
        ::SendMessageW(types, CB_DELETESTRING, (WPARAM)i, 0);
        ::SendMessageW(types, CB_INSERTSTRING, (WPARAM)i, (LPARAM)fields[2 * i].c_str());
        ::SendMessageW(types, CB_SETITEMDATA, (WPARAM)i, data);
    }
    // Deleting the selected entry cleared the selection, so it is set again.
    if (count > 0)
        ::SendMessageW(types, CB_SETCURSEL, (WPARAM)selected, 0);
    return TRUE;
}

// ---- CSoundList ------------------------------------------------------------------------------

void (*CSoundList::s_pfnBeep)() = &DefaultBeep;

CSoundList::CSoundList() : CDropOpenListEx(FALSE, CString(".WAV")) {}

void CSoundList::Fill(const CString& path)
{
    const int found = SetPathName(path, FirstPattern(IDS_WAVE_FILTER));
    // The framework's procedure of the list is ANSI: the entry goes to the system's list in
    // UTF-16 past it.
    const std::wstring doubleBeep = pcui::LoadText(AfxGetResourceHandle(), IDS_DOUBLE_BEEP);
    ::CallWindowProcW(SystemProcedure(), m_hWnd, CB_INSERTSTRING, 0, (LPARAM)doubleBeep.c_str());
    // The double beep was inserted at the top after the search and moved the files down by one: a
    // file found at 3 is now at 4, and -1 for no match becomes 0, the double beep itself.
    SetCurSel(found + 1);
}

std::wstring CSoundList::GetEntryTextW(int index)
{
    WNDPROC list = SystemProcedure();
    const LRESULT length = ::CallWindowProcW(list, m_hWnd, CB_GETLBTEXTLEN, (WPARAM)index, 0);
    // Covers the error result -1 as well as an empty entry.
    if (length <= 0)
        return std::wstring();
    std::wstring text((size_t)length + 1, L'\0');
    ::CallWindowProcW(list, m_hWnd, CB_GETLBTEXT, (WPARAM)index, (LPARAM)&text[0]);
    // The reported length may be larger than the text, so the string is cut at its closing zero.
    text.resize(wcslen(text.c_str()));
    return text;
}

// Subclassing replaces the procedure of the window, not that of its class, so the class still
// gives the system's own.
WNDPROC CSoundList::SystemProcedure() const { return (WNDPROC)::GetClassLongPtrW(m_hWnd, GCLP_WNDPROC); }

// No selection (-1) counts as the double beep, like entry 0.
BOOL CSoundList::IsDoubleBeepSelected() const { return GetCurSel() <= 0; }

CString CSoundList::GetSelectedPath()
{
    if (IsDoubleBeepSelected())
        return GetDirectory();
    return GetPathName(-1);
}

BOOL CSoundList::Browse(CWnd* owner)
{
    GotoDirectory();
    const CString start = IsDoubleBeepSelected() ? CString() : CString(GetPathName(-1));
    CLanguageFileDialog dialog(IDS_OPEN_WAVE_TITLE, IDS_WAVE_FILTER, NULL, start.IsEmpty() ? NULL : (const char*)start,
                               owner);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // Refills the list from the chosen file's folder, which may be a different one. A cancelled
    // dialog leaves list and selection as they were.
    Fill(dialog.GetPathName());
    return TRUE;
}

void CSoundList::Test(CWnd* owner)
{
    if (IsDoubleBeepSelected()) {
        s_pfnBeep();
        const DWORD start = ::GetTickCount();
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x000000F4 it is 500. The wait blocks the calling thread for that half second.
        while (::GetTickCount() - start < 500)
            ::Sleep(10);
        s_pfnBeep();
        return;
    }
    PLAY_LIST_ITEM item = {};
    item.DeviceKind = 0;
    item.Volume = 0;
    // Cuts a path too long for the field and still terminates it.
    lstrcpynA(item.Path, GetSelectedPath(), sizeof item.Path);
    PLAY_LIST_DATA list = {1, &item};
    PlayAudioList(&list, owner);
}

// ---- CConfigPage -----------------------------------------------------------------------------

CConfigPage::CConfigPage(UINT templateId, int kind) : CPropertyPage(templateId), m_nKind(kind), m_nLoading(0) {}

BOOL CConfigPage::OnInitDialog()
{
    // Loading the controls sends the same change notifications as typing does, and OnChanged
    // ignores them while the count is above 0. InitPage must stay inside the pair, since filling
    // lists and binding spins change controls too.
    ++m_nLoading;
    CPropertyPage::OnInitDialog();
    pcui::ApplyTemplateTexts(m_hWnd, m_psp.hInstance, (UINT)(UINT_PTR)m_psp.pszTemplate);
    InitPage();
    --m_nLoading;
    return TRUE;
}

BOOL CConfigPage::OnSetActive()
{
    // On a later activation the base class loads the controls from the members again, which must
    // not mark the page modified.
    ++m_nLoading;
    const BOOL shown = CPropertyPage::OnSetActive();
    --m_nLoading;
    if (CConfigSheet* sheet = DYNAMIC_DOWNCAST(CConfigSheet, GetParent()))
        sheet->SetPageButtons(m_nKind);
    return shown;
}

void CConfigPage::OnChanged()
{
    if (m_nLoading == 0)
        SetModified();
}

void CConfigPage::BindSpin(int spinId, int editId, int first, int last)
{
    CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(spinId);
    CWnd* edit = GetDlgItem(editId);
    if (spin == NULL || edit == NULL)
        return;
    // Read before the spin is attached, so that nothing the spin writes into the edit can replace
    // the loaded value. The position is set last because it is limited to the range in force. An
    // edit without a number gives 0.
    const int value = (int)GetDlgItemInt(editId, NULL, FALSE);
    spin->SetBuddy(edit);
    spin->SetRange(first, last);
    spin->SetPos(value);
}

void CConfigPage::EnableItem(int id, BOOL enable)
{
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(enable);
}

// ---- CConfigSoundPage ------------------------------------------------------------------------

void CConfigSoundPage::ExchangeSound(CDataExchange* pDX, int listId, CLimitedString& sound)
{
    // When loading there is nothing to do, as InitPage fills the list. While the list is not
    // attached the setting keeps its value.
    if (!pDX->m_bSaveAndValidate || m_SoundList.m_hWnd == NULL)
        return;
    // Names the list as the current control, so a path that is too long puts the focus there. For
    // the double beep the value checked and kept is the folder path.
    pDX->PrepareCtrl(listId);
    sound.m_strValue = m_SoundList.GetSelectedPath();
    DDV_MaxChars(pDX, sound.m_strValue, sound.Limit());
}

void CConfigSoundPage::OnBrowseSound()
{
    // Selecting an entry from code sends no selection notice, so the change is marked here.
    if (m_SoundList.Browse(this))
        OnChanged();
}

// Plays what the list has selected at the moment, whether or not it has been stored.
void CConfigSoundPage::OnTestSound() { m_SoundList.Test(this); }
