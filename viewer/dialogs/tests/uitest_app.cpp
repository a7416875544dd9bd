// The application object of the viewer's dialog and adapter tests.
#include "stdwinapp.h"

namespace {
CStdWinApp theApp("viewer ui tests");
}
