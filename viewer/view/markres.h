// Resource numbers of the fax view's editing: its context menu, texts and cursors (the
// cursor numbers are in edittools.h).
#pragma once

#define IDR_MARKUP_CONTEXT 109
#define IDS_INSERT_BITMAP_TITLE 18
#define IDS_INSERT_BITMAP_FILTER 32
#define IDS_BAD_CLIPBOARD 135
#define IDS_CANNOT_INSERT 136
#define IDS_PRINTING_PAGE 1024
#define IDS_DISK_FULL 61730
