// The application object of the fax utility library: help file, help base and the language
// type that the cover page, header lines, date controls and send dialogs follow.
#pragma once

#include <stdwinapp.h>

class CUtilityApp : public CStdWinApp {
 public:
  CUtilityApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

  // 1-16: the language type of the user's locale (chosen once).
  int GetLanguageType() const { return m_nLanguageType; }

 private:
  int m_nLanguageType;
};

CUtilityApp* GetUtilityApp();
