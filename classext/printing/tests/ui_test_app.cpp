// The application object of the class-extension window tests.
#include "stdwinapp.h"

namespace {
CStdWinApp theApp("classext ui tests");
}
