// Resource numbers of the fax document's texts (store.rc, in every program that links the
// document).
#pragma once

#define IDS_FILE_IMPORT 16
#define IDS_FILE_EXPORT 17
#define IDS_MERGE_QUESTION 132
#define IDS_DISCARD_CHANGES 133
#define IDS_FAX_EXTENSION 134
#define IDS_SHARE_REQUIRED 137
#define IDS_NO_STORAGE 138
#define IDS_PAGE_CUT 139
#define IDS_PAGE_UNREADABLE 140
