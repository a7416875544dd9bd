// The application object of the control and option dialog tests.
#include "stdwinapp.h"

namespace {
CStdWinApp theApp("faxutil controls tests");
}
