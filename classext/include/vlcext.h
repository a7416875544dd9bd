// The class-extension library VLCEXT32: every public header.
#pragma once

#include "cextver.h"
#include "taggedfile.h"
#include "errexc.h"
#include "cextstr.h"
#include "cextmap.h"
#include "fapitask.h"
#if defined(_WIN32)
#include "distring.h"
#endif
