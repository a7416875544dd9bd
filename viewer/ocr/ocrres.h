// Resource numbers of the OCR command's texts.
#pragma once

#define IDS_OCR_INIT_FAILED 144
#define IDS_OCR_FILTER 145
// IDS_OCR_SAVING is the dialogs' (its string table block is shared with the other progress texts).
#include "dlgres.h"
