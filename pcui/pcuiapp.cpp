// The library's application object and its exported entry points. Every export switches to
// the library's module state, so that its windows find the library's resources.
#include <afxwin.h>

#include <stdwinapp.h>

#include "playlistdlg.h"
#include "vlpcui.h"

namespace {

class CProgramConfigApp : public CStdWinApp
{
public:
    CProgramConfigApp() : CStdWinApp(NULL) {}
};

CProgramConfigApp theProgramConfigApp;

}  // namespace

extern "C" int PlayAudioList(PLAY_LIST_DATA* list, CWnd* parent)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The callers always pass items; a list without any has nothing to play.
    if (list == NULL || list->Count <= 0 || list->Items == NULL)
        return IDCANCEL;
    CPlayListDialog dialog(list, parent);
    const INT_PTR result = dialog.DoModal();
    return result == -1 ? IDCANCEL : (int)result;
}
