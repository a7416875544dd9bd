// Whether a write that failed failed for want of room: the volume of the folder (or of a
// file's folder) has all but no room left. A failed write tells the user the disk is full
// only when this holds, so that another cause (a file held, a folder gone) is not blamed on it.
#pragma once

#include <windows.h>

// Less than this is no room: a record or a configuration file of the suite does not fit.
#define VL_NO_ROOM_BYTES (64u * 1024u)

inline bool VlNoRoomIn(const char* folder)
{
    ULARGE_INTEGER available;
    return folder != NULL && folder[0] != '\0' && GetDiskFreeSpaceExA(folder, &available, NULL, NULL) &&
           available.QuadPart < VL_NO_ROOM_BYTES;
}

inline bool VlNoRoomBeside(const char* path)
{
    char folder[MAX_PATH];
    LPSTR name = NULL;
    if (path == NULL || GetFullPathNameA(path, MAX_PATH, folder, &name) == 0 || name == NULL)
        return false;
    *name = '\0';
    return VlNoRoomIn(folder);
}
