#include "lcdstatic.h"

#include <string.h>

#include <cfgids.h>
#include <vlpcfg.h>

#include "cextlocale.h"
#include "cextstr.h"
#include "msgitem.h"
#include "phoneres.h"

namespace {

std::string Text(unsigned id) { return (const char*)CResString(id); }

// The user's date and time settings, the process's one copy (read again when they change).
const CLocale& Locale() { return CItemLocale::Get(); }

}  // namespace

// ---- CLcdStatic ------------------------------------------------------------------------------

// A change of mode also empties the window, so that a line whose new text is empty (the
// call timer after a call) does not go on showing the old one.
void CLcdStatic::SetActive(int mode) {
  if (mode != kIdle && mode != kActive) return;
  if (mode != m_nMode) Show("");
  m_nMode = mode;
}

void CLcdStatic::Refresh() {
  const CString text = m_nMode == kActive ? GetActiveText() : GetIdleText();
  if (m_hWnd == NULL) {
    m_strShown = text;
    return;
  }
  if (strcmp(text, m_strShown) != 0) Show(text);
}

void CLcdStatic::Show(const CString& text) {
  m_strShown = text;
  if (m_hWnd != NULL) SetWindowText(text);
}

// ---- 2202: call timer ------------------------------------------------------------------------

void CLcdCallTimer::StartTimer() {
  if (m_nMode == kActive) m_tStart = time(NULL);
}

CString CLcdCallTimer::GetActiveText() {
  const time_t now = time(NULL);
  const uint32_t seconds = now > m_tStart ? uint32_t(now - m_tStart) : 0;
  return lcd::CallTimerText(seconds, Text).c_str();
}

// ---- 2203: engine status ---------------------------------------------------------------------

CLcdEngineLine::CLcdEngineLine()
    : m_nLastState(-1), m_stampStatus(0), m_stampScheduled(0), m_stampVoice(0), m_stampSettings(0),
      m_bComposing(false) {}

void CLcdEngineLine::SetText(const char* text) { Show(text); }

// The engine state, then each change counter in turn; the asking stops at the first change,
// so the later counters report theirs on a later tick.
bool CLcdEngineLine::Triggered() {
  const LcdEngine& e = LcdEngineCalls();
  const int32_t state = e.FapiGetState(NULL, 0, 0);
  if (state != m_nLastState) {
    m_nLastState = state;
    return true;
  }
  return e.FapiCounterChanged(FAPI_COUNTER_STATUS, &m_stampStatus) != 0 ||
         e.FapiCounterChanged(FAPI_COUNTER_SCHEDULED, &m_stampScheduled) != 0 ||
         e.VoxStatusUpdatedEx(0, 0, &m_stampVoice) != 0 || e.FaxStatusUpdated(2, &m_stampSettings) != 0;
}

// Between changes the line keeps what it shows (the panel's "Dialing" as well).
BOOL CLcdEngineLine::Attach(UINT controlID, CWnd* parent) {
  if (!CLcdStatic::Attach(controlID, parent)) return FALSE;
  // The counters as they stand now: the first composition comes from the state last seen
  // (none yet), and each later one from a change after this moment.
  const LcdEngine& e = LcdEngineCalls();
  e.FapiCounterChanged(FAPI_COUNTER_STATUS, &m_stampStatus);
  e.FapiCounterChanged(FAPI_COUNTER_SCHEDULED, &m_stampScheduled);
  e.VoxStatusUpdatedEx(0, 0, &m_stampVoice);
  e.FaxStatusUpdated(2, &m_stampSettings);
  return TRUE;
}

CString CLcdEngineLine::GetIdleText() {
  if (Triggered() || m_strComposed.IsEmpty()) {
    m_strComposed = Compose();
    return m_strComposed;
  }
  return m_strShown.IsEmpty() ? m_strComposed : m_strShown;
}

CString CLcdEngineLine::IdleText() {
  // The faxes-waiting count takes the queue lock and may pump nothing meanwhile, but a
  // message box of the engine may: the guard keeps the step from running inside itself.
  if (m_bComposing) return Text(IDS_LCD_IDLE).c_str();
  m_bComposing = true;
  const LcdEngine& e = LcdEngineCalls();
  const int32_t state = e.FapiGetState(NULL, 0, 0);
  const bool autoAnswer = GetConfigOption(CFG_AUTO_ANSWER, 0) != 0;
  const std::string text = lcd::IdleText(state, autoAnswer, e.FaxesWaiting(), Text);
  m_bComposing = false;
  return text.c_str();
}

CString CLcdEngineLine::Compose() {
  const LcdEngine& e = LcdEngineCalls();
  FAPI_STATUS status;
  memset(&status, 0, sizeof status);
  if (e.FapiGetStatus(&status, sizeof status) != 0) memset(&status, 0, sizeof status);
  const uint8_t* block = reinterpret_cast<const uint8_t*>(&status);

  lcd::StatusInputs in;
  in.status = block;
  const uint8_t activity = block[9];
  FAPI_STATUS again;
  switch (activity) {
    case 2: case 3: case 4: case 12: case 14: case 20:
      break;
    case 10:
    case 11:
      if (block[4] == 2) {
        memset(&again, 0, sizeof again);
        in.dialStatusRead = e.FapiGetStatus(&again, sizeof again) == 0;
        if (in.dialStatusRead) in.status = reinterpret_cast<const uint8_t*>(&again);
      }
      break;
    case 17: case 18: case 19: {
      VOX_STATUS vox;
      memset(&vox, 0, sizeof vox);
      e.VoxGetStatusEx(0, &vox, sizeof vox);
      in.voiceActivity = vox.Activity;
      break;
    }
    case 22: {
      FAPI_VOICE_CAPS caps;
      memset(&caps, 0, sizeof caps);
      e.VapiGetCapabilities(&caps, sizeof caps);
      in.speakerphone = (caps.CapabilityBits & 0x8000u) != 0;
      break;
    }
    default:
      in.idleText = (const char*)IdleText();
      break;
  }
  return lcd::EngineStatusText(in, m_kept, Text).c_str();
}

// ---- 2204: date and time ---------------------------------------------------------------------

CString CLcdDateTime::GetIdleText() {
  const time_t now = time(NULL);
  struct tm local;
  if (localtime_s(&local, &now) != 0) return CString();
  const CLocale& locale = Locale();
  CString text;
  text.Format(CResString(IDS_LCD_DATETIME), (const char*)CResString(IDS_LCD_SUNDAY + local.tm_wday),
              (const char*)locale.FormatDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
              (const char*)locale.FormatTime(local.tm_hour, local.tm_min, local.tm_sec));
  return text;
}

// ---- 2205: counts or number ------------------------------------------------------------------

BOOL CLcdNumberLine::Attach(UINT controlID, CWnd* parent) {
  if (!CLcdStatic::Attach(controlID, parent)) return FALSE;
  CRect rc;
  GetClientRect(&rc);
  m_client = rc.Size();
  return TRUE;
}

void CLcdNumberLine::SetNumber(const char* text) {
  if (m_nMode != kActive) return;
  m_strNumber = text;
  m_strFitted = Fit(m_strNumber);
  Show(m_strFitted);
}

BOOL CLcdNumberLine::GetNumber(CString& text) const {
  if (m_nMode != kActive) return FALSE;
  text = m_strNumber;
  return TRUE;
}

// The right-hand end of the text that fits the line in its font.
CString CLcdNumberLine::Fit(const CString& text) {
  CString shown = text;
  if (m_hWnd == NULL) return shown;
  CClientDC dc(this);
  CFont* font = GetFont();
  CFont* old = font != NULL ? dc.SelectObject(font) : NULL;
  while (!shown.IsEmpty() && dc.GetTextExtent(shown).cx > m_client.cx) shown = shown.Mid(1);
  if (old != NULL) dc.SelectObject(old);
  return shown;
}

// Recounted when the received items changed, and while nothing is shown. A count whose
// reads all failed shows nothing new: the text stays as it was and the count is tried again.
CString CLcdNumberLine::GetIdleText() {
  const LcdEngine& e = LcdEngineCalls();
  const bool changed = e.FapiCounterChanged(FAPI_COUNTER_RECEIVED, &m_stampReceived) != 0;
  if (changed || !m_bCounted || m_strShown.IsEmpty()) {
    lcd::MessageCounts counts;
    if (e.CountMessages(&counts)) {
      m_counts = counts;
      m_bCounted = true;
      const bool voice = GetConfigOption(CFG_VOICE_FEATURES, 0) != 0;
      m_strCounts = lcd::CountsText(m_counts, voice, Text).c_str();
    } else {
      m_bCounted = false;
    }
  }
  return m_strCounts;
}

// ---- The four lines --------------------------------------------------------------------------

CLcdDisplay::CLcdDisplay() {}
CLcdDisplay::~CLcdDisplay() {}

BOOL CLcdDisplay::Attach(CWnd* panel) {
  if (!m_timer.Attach(IDC_LCD_TIMER, panel) || !m_status.Attach(IDC_LCD_STATUS, panel) ||
      !m_date.Attach(IDC_LCD_DATETIME, panel) || !m_number.Attach(IDC_LCD_NUMBER, panel))
    return FALSE;
  SetMode(CLcdStatic::kIdle);
  // The large line: 23 points in a TrueType face of the dialog font's family.
  LOGFONT lf;
  memset(&lf, 0, sizeof lf);
  if (CFont* dialog = panel->GetFont()) dialog->GetLogFont(&lf);
  CClientDC dc(panel);
  lf.lfHeight = -(23 * dc.GetDeviceCaps(LOGPIXELSY) + 36) / 72;
  lf.lfWidth = 0;
  lf.lfWeight = FW_NORMAL;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  if (m_font.CreateFontIndirect(&lf)) m_number.SetFont(&m_font);
  Refresh();
  return TRUE;
}

void CLcdDisplay::SetMode(int mode) {
  m_timer.SetActive(mode);
  m_status.SetActive(mode);
  m_date.SetActive(mode);
  m_number.SetActive(mode);
}

void CLcdDisplay::BeginCall(const char* number) {
  SetMode(CLcdStatic::kActive);
  m_timer.StartTimer();
  m_timer.Refresh();
  m_status.SetText(CResString(IDS_LCD_DIALING));
  m_date.Refresh();
  m_number.SetNumber(number);

}

void CLcdDisplay::EndCall() {
  SetMode(CLcdStatic::kIdle);
  Refresh();
}

void CLcdDisplay::Refresh() {
  m_timer.Refresh();
  m_status.Refresh();
  m_date.Refresh();
  m_number.Refresh();
}
