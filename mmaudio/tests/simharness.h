// Simulated devices on a manual clock, and the message pumping the wave device relies on.
#pragma once

#include "simports.h"
#include "testdir.h"

#include <windows.h>

namespace mmtest {

// Delivers every message waiting for this thread's windows.
inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

struct SimDevices
{
    CSimClock clock{true};
    CSimWavePort wave{clock};
    CSimMciPort mci{clock};

    // Lets the simulated time run on, in steps, handling the device's messages after each.
    void Run(uint32_t milliseconds, uint32_t step = 10)
    {
        PumpMessages();
        for (uint32_t t = 0; t < milliseconds; t += step) {
            clock.Advance(step < milliseconds - t ? step : milliseconds - t);
            wave.Pump();
            PumpMessages();
        }
    }
};

// A PCM wave file of the given format and data.
inline std::string PcmFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data)
{
    return Riff(Chunk("fmt ", FormatBody(1, channels, rate, bits, 0)) + Chunk("data", data));
}

inline std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 13 + i / 251) & 0xFF);
    return s;
}

} // namespace mmtest
