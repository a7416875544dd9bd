// The desktop's taskbar as a test sees it: the notification icon that makes the desktop show
// its taskbar (it shows the taskbar, with the windows' buttons, only while the notification
// area holds an icon, as the running line steward keeps there), and a window's button on it.
#pragma once

#include <windows.h>
#include <shellapi.h>

namespace vltest {

// An icon in the notification area, for as long as the object lives.
struct NotificationIcon {
    NOTIFYICONDATAA data = {};
    explicit NotificationIcon(HWND owner)
    {
        data.cbSize = sizeof data;
        data.hWnd = owner;
        data.uID = 1;
        data.uFlags = NIF_ICON | NIF_TIP;
        data.hIcon = LoadIcon(NULL, IDI_APPLICATION);
        lstrcpyA(data.szTip, "Line steward");
        Shell_NotifyIconA(NIM_ADD, &data);
    }
    ~NotificationIcon() { Shell_NotifyIconA(NIM_DELETE, &data); }
    NotificationIcon(const NotificationIcon&) = delete;
    NotificationIcon& operator=(const NotificationIcon&) = delete;
    bool Shown() const
    {
        HWND tray = FindWindowA("Shell_TrayWnd", NULL);
        return tray != NULL && IsWindowVisible(tray);
    }
};

namespace taskbar_detail {
struct Find {
    HWND window;
    HWND button;
};
inline BOOL CALLBACK FindButton(HWND child, LPARAM lp)
{
    Find* find = reinterpret_cast<Find*>(lp);
    if ((HWND)GetWindowLongPtrA(child, GWLP_ID) == find->window && IsWindowVisible(child)) {
        find->button = child;
        return FALSE;
    }
    return TRUE;
}
}  // namespace taskbar_detail

// The window's button on the taskbar (the desktop's taskbar gives each of its buttons the
// handle of its window as control ID); null when it has none.
inline HWND TaskbarButton(HWND window)
{
    HWND tray = FindWindowA("Shell_TrayWnd", NULL);
    taskbar_detail::Find find = {window, NULL};
    if (tray != NULL)
        EnumChildWindows(tray, taskbar_detail::FindButton, reinterpret_cast<LPARAM>(&find));
    return find.button;
}

}  // namespace vltest
