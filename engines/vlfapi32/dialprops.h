// The dialing properties dialog of the telephony system, for a modem.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fapi {

// Shows the dialog on owner for the modem, with the locations and the current one chosen;
// true after OK, with location the one chosen; false after Cancel (location unchanged).
bool ShowDialingProperties(HWND owner, const char* modem, const std::vector<std::string>& locations,
                           uint32_t& location);

} // namespace fapi
