// The application object of VLMAIN32.
#include "mainapp.h"

CMainApp theApp;
