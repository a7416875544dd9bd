// The main application VLMAIN32: its application object, the window kinds that decide which
// window becomes the main window, the search for a window of a kind, and the process-wide
// objects the windows share (locale formats, printer set-up, program titles).
#pragma once

#include <afxwin.h>

#include "cextdde.h"
#include "cextlocale.h"
#include "msgitem.h"
#include "stdprint.h"
#include "stdwinapp.h"

// The window kinds: the name of the window property (followed by the product identity code)
// that the program's top-level windows carry.
extern const char kMainUIProperty[];     // "MainUIProperty"
extern const char kSendLogUIProperty[];  // "SendLogUIProperty"
extern const char kOutBoxUIProperty[];   // "OutBoxUIProperty"
extern const char kInBoxUIProperty[];    // "InBoxUIProperty"
extern const char kAutoLoad[];           // "AutoLoad"

// The kind a command line names: "/sendlog", "/outbox", "/inbox" and "/auto" compared
// case-sensitively with the start of the line; anything else is the main window's kind.
const char* WindowKindFromCommandLine(const char* commandLine);

// The property name of a kind: the kind followed by the product identity code.
CString KindPropertyName(const char* kind);
// The first top-level window that carries the property of kind, or null.
HWND FindWindowOfKind(const char* kind);
// Marks a window with the property of kind (a zero-filled movable block holding the name),
// unless it carries it already. FALSE when the property could not be set.
BOOL MarkWindowOfKind(HWND window, const char* kind);

// Objects every window of the program uses; they live as long as the process.
struct CMainProcess {
  CLocale& locale = CItemLocale::Get();  // the one the received items show as well
  CPrintSetup printSetup;
  CString title;        // product name and edition: the caption of the main window
  CString markedTitle;  // the registered product name and edition: shown in the About box
  const char* kind = kMainUIProperty;
};
CMainProcess& MainProcess();
// Builds the two titles from the product texts.
void BuildProgramTitles();

class CMainApp : public CStdWinApp {
 public:
  CMainApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

  // The program's DDE node: its service is the application title (string 57344).
  CDdeNode& GetDdeNode() { return m_DdeNode; }

  // Creates the main window of the current kind and makes it the main window.
  BOOL CreateMainWindow();

 protected:
  afx_msg void OnAppAbout();
  DECLARE_MESSAGE_MAP()

 private:
  // Starts the DDE node under the application title.
  void StartDde();

  CDdeNode m_DdeNode;
  // The phone panel's execute topic, named like the service: one conversation at a time, no
  // execute command (every request is answered as not processed). It exists while the main
  // window, which holds the panel, is the program's window.
  CDdeExecServer m_PanelTopic;
};

// Opens the window of kind (one of the kind properties): the main window, or a list window.
// NULL when it could not be opened; nothing of it is left then.
CWnd* OpenMainWindow(const char* kind);

// Shows the About box of the program, owned by parent.
void ShowAboutBox(CWnd* parent);
