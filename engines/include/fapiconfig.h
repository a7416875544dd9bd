// Helpers of the configuration programs over the fax/telephony engine's calls: the telephony
// line devices by name, and the CDREx words of a slot that a modem check clears.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "vlfapi32.h"

struct FAPI_LINE_DEVICE_INFO {
    std::string name;
    uint32_t icon;  // the device's icon handle
};

// The line devices in the engine's order: each is asked for its size with the fixed part of
// the record first, then read whole; the list ends at the first device that cannot be asked
// or needs no bytes, and a device whose record cannot be read is left out.
inline std::vector<FAPI_LINE_DEVICE_INFO> FapiReadLineDevices(ENG_HWND window)
{
    std::vector<FAPI_LINE_DEVICE_INFO> devices;
    for (uint32_t index = 0;; ++index) {
        FAPI_LINE_DEVICE head = {};
        if (TapiGetLineDevice(window, index, &head, sizeof head) != 0 || head.NeededSize == 0)
            break;
        std::vector<char> record(head.NeededSize < sizeof head ? sizeof head : head.NeededSize);
        if (TapiGetLineDevice(window, index, record.data(), uint32_t(record.size())) != 0)
            continue;
        FAPI_LINE_DEVICE device;
        memcpy(&device, record.data(), sizeof device);
        if (device.NameOffset >= record.size())
            continue;
        const char* name = record.data() + device.NameOffset;
        devices.push_back({std::string(name, strnlen(name, record.size() - device.NameOffset)), device.Icon});
    }
    return devices;
}

// Clears the CDREx words of the slot that a modem check clears (+159 and +167); false when no
// configuration handle could be had.
inline bool FapiClearCheckWords(int32_t slot)
{
    uint32_t handle = 0;
    if (FapiOpenConfigHandle(&handle) != 0)
        return false;
    FapiSelectConfigSlot(handle, slot);
    CDREx cdr = {};
    if (FapiReadCDREx(handle, &cdr, sizeof cdr) == 0) {
        cdr.CheckWord159 = 0;
        cdr.CheckWord167 = 0;
        FapiWriteCDREx(handle, &cdr);
    }
    FapiCloseConfigHandle(handle);
    return true;
}
