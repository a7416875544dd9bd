// Helpers of the tool's tests: a report document with a main window that hands the engine's
// notices to it, record texts, compound files written for the tests, and host commands.
#pragma once

#include <afxwin.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostrun.h"
#include "medfapidoc.h"
#include "report.h"

namespace lnmedtest {

// The tool's registry key, emptied, with the save question switched off (or on).
void ResetToolKey(BOOL bPromptToSave = FALSE);

// A frame window that is the application's main window while it lives and hands the
// engine's notices (WM_USER+1) to its document.
class CNoticeFrame : public CFrameWnd {
 public:
  CNoticeFrame();
  virtual ~CNoticeFrame();
  CMedFapiDoc* m_pDoc;

 protected:
  afx_msg LRESULT OnNotice(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// A new report with its main window; logging runs when bLogging.
struct Report {
  explicit Report(BOOL bLogging = TRUE);
  ~Report();
  std::vector<std::string> Texts();
  std::string Text(UINT index);
  int Source(UINT index);
  CNoticeFrame* frame;
  CMedFapiDoc* doc;
};

// Writes a compound file of streams (name, bytes) at path.
void WriteCompoundFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& streams);

// One log record as FAPI_DATA holds it.
std::string RecordBytes(uint32_t time, uint8_t source, const std::string& text, uint32_t length);
std::string Offsets(const std::vector<uint64_t>& offsets);

}  // namespace lnmedtest
