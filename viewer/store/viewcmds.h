// The fax viewer's command numbers: one set for the document, the view, the frame and the
// resource scripts (menus, accelerators, toolbars, prompts), so plain #defines that the
// resource compiler reads as well. The framework's own commands (ID_FILE_*, ID_EDIT_* ...)
// come from its headers.
#pragma once

// The view's display commands.
#define ID_VIEW_ESCAPE 32768
#define ID_VIEW_ZOOMIN 32771
#define ID_VIEW_ZOOMOUT 32772
#define ID_VIEW_ROTATERIGHT 32774
#define ID_VIEW_ROTATELEFT 32775
#define ID_VIEW_FLIP 32776
#define ID_VIEW_FITWIDTH 32777
#define ID_VIEW_FITHEIGHT 32778
#define ID_VIEW_REVERSEVIDEO 32779
#define ID_PAGE_NEXT 32781
#define ID_PAGE_PREV 32782
#define ID_PAGE_GOTO 32783
#define ID_INDICATOR_PAGE 32784  // the status pane and its string "Page %d of %d"
#define ID_VIEW_ZOOM 32787
#define ID_VIEW_MARKUP 32788
#define ID_VIEW_THUMBNAILS 32789
#define ID_VIEW_ANTIALIAS 32811
#define ID_VIEW_LARGEBUTTONS 32838

// Scrolling by keys, sent to the view as scroll-bar messages.
#define ID_SCROLL_PAGE_DOWN 32813
#define ID_SCROLL_PAGE_UP 32814
#define ID_SCROLL_LINE_UP 32815
#define ID_SCROLL_LINE_DOWN 32816
#define ID_SCROLL_PAGE_LEFT 32817
#define ID_SCROLL_PAGE_RIGHT 32818
#define ID_SCROLL_LINE_LEFT 32819
#define ID_SCROLL_LINE_RIGHT 32820
#define ID_SCROLL_TOP 32821
#define ID_SCROLL_LEFT 32822
#define ID_SCROLL_BOTTOM 32823
#define ID_SCROLL_RIGHT 32824

// The markup tools: ID_TOOL_SELECT to ID_TOOL_TEXT are one range; the filled shapes follow
// their outline commands.
#define ID_TOOL_SELECT 32790
#define ID_TOOL_SELECTAREA 32791
#define ID_TOOL_LINE 32792
#define ID_TOOL_ARROW 32793
#define ID_TOOL_FREEHAND 32794
#define ID_TOOL_RECT 32795
#define ID_TOOL_ROUNDRECT 32796
#define ID_TOOL_OVAL 32797
#define ID_TOOL_POLYGON 32798
#define ID_TOOL_FILLEDRECT 32799
#define ID_TOOL_FILLEDROUNDRECT 32800
#define ID_TOOL_FILLEDOVAL 32801
#define ID_TOOL_FILLEDPOLYGON 32802
#define ID_TOOL_TEXT 32803
#define ID_TOOL_BITMAP 32832
#define ID_TOOL_HIGHLIGHT 32842

// Commands on the selected markup objects.
#define ID_MARKUP_TOFRONT 32806
#define ID_MARKUP_TOBACK 32807
#define ID_MARKUP_COLORS 32810
#define ID_MARKUP_FONT 32828
#define ID_MARKUP_ACTUALSIZE 32834
#define ID_MARKUP_PROPORTIONAL 32835
#define ID_MARKUP_SIZETOFIT 32836
#define ID_MARKUP_TRANSPARENT 32839

// The document's commands (Export, Print and OCR are the view's and the frame's).
#define ID_FILE_OCR 32812
#define ID_FILE_MERGE 32825
#define ID_FILE_IMPORT 32826
#define ID_FILE_EXPORT 32827
#define ID_FILE_SCAN 32829
#define ID_FILE_REVERT 32830
#define ID_FILE_SELECT_SCANNER 32831
