// The tests' printer: "Vellora Test Printer", Wine's PostScript driver writing every job to
// one host file (installed into each prefix by tools/wine-env). Link winspool.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace vltest {

inline const char* TestPrinterName() { return "Vellora Test Printer"; }

// The printer's port: the host path its jobs are written to; empty when it is not installed.
inline std::string TestPrinterPort()
{
    HANDLE printer = NULL;
    if (!OpenPrinterA((LPSTR)TestPrinterName(), &printer, NULL))
        return std::string();
    DWORD needed = 0;
    GetPrinterA(printer, 2, NULL, 0, &needed);
    std::vector<BYTE> buffer(needed + 4);
    std::string port;
    if (GetPrinterA(printer, 2, buffer.data(), (DWORD)buffer.size(), &needed))
        port = ((PRINTER_INFO_2A*)buffer.data())->pPortName;
    ClosePrinter(printer);
    return port;
}

} // namespace vltest
