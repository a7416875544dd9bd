// The application object of the edit and picker tests.
#include "stdwinapp.h"

namespace {
CStdWinApp theApp("classext edits tests");
}
