// Resource numbers of the OCR command's texts.
#pragma once

#define IDS_OCR_INIT_FAILED 144
#define IDS_OCR_FILTER 145
#define IDS_OCR_SAVING 1025
