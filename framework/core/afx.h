// The framework's portable classes, all in one include.
#pragma once

#include "afxver.h"
#include "afxtypes.h"
#include "afxobj.h"
#include "afxstr.h"
#include "afxexcpt.h"
#include "afxtime.h"
#include "afxgeom.h"
#include "afxfile.h"
#include "afxarc.h"
#include "afxcoll.h"
#include "afxtempl.h"
