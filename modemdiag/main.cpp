// The modem diagnostic tool's application object; the framework's WinMain runs it.
#include "medapp.h"

CMedFapiApp theApp;
