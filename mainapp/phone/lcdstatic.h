// The display of the phone panel: four static lines on a coloured background that imitate a
// telephone's liquid-crystal display. Each line computes the text of its mode (idle or
// active) and sets its window text only when that text changed, so the one-second refresh
// does not flicker.
#pragma once

#include <afxwin.h>
#include <time.h>

#include <string>

#include "lcdengine.h"
#include "lcdtext.h"

class CLcdStatic : public CStatic {
 public:
  enum { kIdle = 0, kActive = 1 };
  CLcdStatic() : m_nMode(kIdle) {}

  BOOL Attach(UINT controlID, CWnd* parent) { return SubclassDlgItem(controlID, parent); }
  // Only 0 and 1 are modes; a change of mode forgets the text last shown.
  void SetActive(int mode);
  int GetMode() const { return m_nMode; }
  void Refresh();
  const CString& GetShownText() const { return m_strShown; }

  virtual CString GetIdleText() = 0;
  virtual CString GetActiveText() = 0;

 protected:
  void Show(const CString& text);

  CString m_strShown;
  int m_nMode;
};

// 2202: the call timer while a call is shown.
class CLcdCallTimer : public CLcdStatic {
 public:
  CLcdCallTimer() : m_tStart(0) {}
  void StartTimer();
  CString GetIdleText() override { return CString(); }
  CString GetActiveText() override;

 protected:
  time_t m_tStart;
};

// 2203: what the engine is doing; recomposed only when the engine state or one of its change
// counters moved.
class CLcdEngineLine : public CLcdStatic {
 public:
  CLcdEngineLine();
  BOOL Attach(UINT controlID, CWnd* parent);
  void SetText(const char* text);
  CString GetIdleText() override;
  CString GetActiveText() override { return GetIdleText(); }

 protected:
  bool Triggered();
  CString Compose();
  CString IdleText();

  int32_t m_nLastState;
  uint32_t m_stampStatus, m_stampScheduled, m_stampVoice;
  unsigned long m_stampSettings;
  lcd::KeptTexts m_kept;
  CString m_strComposed;
  bool m_bComposing;
};

// 2204: weekday, date and time.
class CLcdDateTime : public CLcdStatic {
 public:
  CString GetIdleText() override;
  CString GetActiveText() override { return GetIdleText(); }
};

// 2205: the received messages and faxes while idle, the number being dialled in a call.
class CLcdNumberLine : public CLcdStatic {
 public:
  CLcdNumberLine() : m_stampReceived(0), m_bCounted(false) {}
  // Takes the size of the client area.
  BOOL Attach(UINT controlID, CWnd* parent);
  // Active mode: keeps the full number and shows its right-hand end that fits the line.
  void SetNumber(const char* text);
  BOOL GetNumber(CString& text) const;
  BOOL HasNewMessages() const { return m_counts.newVoice != 0; }
  BOOL HasNewFaxes() const { return m_counts.newFaxes != 0; }
  const lcd::MessageCounts& GetCounts() const { return m_counts; }

  CString GetIdleText() override;
  CString GetActiveText() override { return m_strFitted; }

 protected:
  CString Fit(const CString& text);

  CSize m_client;
  CString m_strNumber, m_strFitted;
  uint32_t m_stampReceived;
  lcd::MessageCounts m_counts;
  CString m_strCounts;
  bool m_bCounted;
};

// The four lines together, as the panel works them.
class CLcdDisplay {
 public:
  CLcdDisplay();
  ~CLcdDisplay();
  // Attaches 2202-2205 of the panel, gives the large line its 23-point font and shows the
  // idle texts.
  BOOL Attach(CWnd* panel);
  // A call begins: timer started, "Dialing", the dialled number on the large line.
  void BeginCall(const char* number);
  void EndCall();
  void Refresh();

  CLcdCallTimer& Timer() { return m_timer; }
  CLcdEngineLine& Status() { return m_status; }
  CLcdDateTime& DateTime() { return m_date; }
  CLcdNumberLine& Number() { return m_number; }
  CFont& LargeFont() { return m_font; }

 protected:
  void SetMode(int mode);

  CLcdCallTimer m_timer;
  CLcdEngineLine m_status;
  CLcdDateTime m_date;
  CLcdNumberLine m_number;
  CFont m_font;
};
