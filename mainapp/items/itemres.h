// Resource numbers of the received items' texts and bitmaps (items.rc, included by the
// resource script of each program that shows received items).
#pragma once

#define IDS_ITEM_BYTES     880
#define IDS_ITEM_K         881
#define IDS_ITEM_MEG       882
#define IDS_ITEM_PAGES     228
#define IDS_ITEM_FAX       241
#define IDS_ITEM_DATA      247
#define IDS_ITEM_VOICE     248
#define IDS_ITEM_PAGE      61937
#define IDS_ITEM_CALL      61961

#define IDB_ITEM_DATA      74
#define IDB_ITEM_CALL      162
#define IDB_ITEM_VOICE     219
#define IDB_ITEM_FAX       220
