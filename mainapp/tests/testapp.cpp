// The application object of the main application's tests.
#include "stdwinapp.h"

namespace {
CStdWinApp theApp("mainapp tests");
}
