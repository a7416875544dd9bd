// The item contract of the owner-drawn lists for the native build, where the list controls
// do not exist: the same four virtual operations in the same slot order, so that the
// phone-book records compile and can be tested on their own. Drawing is not available here.
#pragma once

#include <afx.h>
#include <afxgeom.h>

#include <string>

class CDC;

class CDataListItem
{
public:
    virtual void OnDrawItem(CDC* dc, const CPoint& offset, const CRect& rect, int field, int format);
    virtual int OnSortItem(CDataListItem* other, int sortKey, int format);
    virtual CString GetItemText(int format);
    virtual CString GetSortText(int sortKey, int format);
};

// An item that gives its text in UTF-16 as well.
class CWideTextItem
{
public:
    virtual std::wstring GetItemTextW(int format) = 0;

protected:
    ~CWideTextItem() {}
};
