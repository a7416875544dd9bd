// The view bar of the library's lists: commands 200 to 203 with the library's own bitmaps and
// tool tips, 96 pixels wide and one button row high at the right end of the static that
// marks its place.
#pragma once

#include "resource.h"
#include "viewbar.h"

inline BOOL CreateLibraryViewBar(CViewBar& bar, CWnd* parent, UINT siteId, UINT barId) {
  static const UINT commands[4] = {ID_VIEW_TB_LARGE_ICONS, ID_VIEW_TB_SMALL_ICONS, ID_VIEW_TB_LIST,
                                   ID_VIEW_TB_DETAILS};
  static const UINT bitmaps[4] = {IDB_VIEW_LARGE_ICONS, IDB_VIEW_SMALL_ICONS, IDB_VIEW_LIST, IDB_VIEW_DETAILS};
  return bar.CreateAt(parent, siteId, barId, commands, bitmaps, 96, 26);
}
