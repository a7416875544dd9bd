// The fax viewer's application object; the framework's WinMain runs it.
#include "viewapp.h"

CViewerApp theApp;
