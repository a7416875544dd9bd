// vlfaxprn: the fax printer's driver side, started by the printer's port for each print job
// with the folder that holds the job's PostScript (job.ps) and its pages rendered at
// 204 x 196 dots per inch (page-001.pbm, ...).
//
// A job that names its output file (the fax library's conversion documents; the library
// hands such a job over with VL_FAX_OUTPUT, VL_FAX_FORMATS and VL_FAX_RESOLUTION set from
// its device mode) is written into that file. Any other job is a document printed by some
// program: TransSendPrompt decides where it goes (into the target of a pending print-to-file
// handshake, into a file, or to the recipients the user chooses in the send dialog), the
// pages are written into the transaction's output document and the transaction submitted.
//
// Exit code 0 when the job was taken (also when the user cancelled it), 1 when it failed.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "faxdriver.h"
#include "transact.h"
#include <cfgids.h>
#include <vlpcfg.h>

namespace {

std::string Env(const char* name)
{
    char value[MAX_PATH * 2] = {};
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value) : std::string();
}

// Fine unless the printer's device mode asks for standard resolution: a print quality of
// DMRES_DRAFT, or a vertical resolution of at most 100 dots per inch.
bool PrinterIsFine(const std::string& printer, std::string& port)
{
    HANDLE h = NULL;
    if (!OpenPrinterA((LPSTR)printer.c_str(), &h, NULL))
        return true;
    DWORD needed = 0;
    GetPrinterA(h, 2, NULL, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    bool fine = true;
    if (needed && GetPrinterA(h, 2, buffer.data(), needed, &needed)) {
        const PRINTER_INFO_2A* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
        if (info->pPortName)
            port = info->pPortName;
        const DEVMODEA* mode = info->pDevMode;
        if (mode && (mode->dmFields & DM_PRINTQUALITY) && mode->dmPrintQuality == DMRES_DRAFT)
            fine = false;
        if (mode && (mode->dmFields & DM_YRESOLUTION) && mode->dmYResolution > 0 && mode->dmYResolution <= 100)
            fine = false;
    }
    ClosePrinter(h);
    return fine;
}

// A test may stand in for the send dialog inside this process: the library it names
// installs its dialog with TransSetSendDialog when it is loaded.
void LoadSendDialogStandIn()
{
    const std::string dll = Env("VL_FAXPRN_SEND_DIALOG");
    if (!dll.empty())
        LoadLibraryA(dll.c_str());
}

int Fail(const std::string& message)
{
    fprintf(stderr, "vlfaxprn: %s\n", message.c_str());
    return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc < 2)
        return Fail("usage: vlfaxprn JOB-FOLDER");
    std::string folder = __argv[1];
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';

    std::vector<faxprn::PageImage> pages;
    std::string error;
    for (int n = 1;; ++n) {
        char name[32];
        snprintf(name, sizeof name, "page-%03d.pbm", n);
        const std::string path = folder + name;
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
        faxprn::PageImage page;
        if (!faxprn::ReadPbmPage(path, page, error))
            return Fail(error);
        pages.push_back(std::move(page));
    }
    const faxprn::JobInfo job = faxprn::ReadJobInfo(folder + "job.ps");
    // The device prints at 204 dots per inch both ways; the port renders 196 rows per inch.
    for (size_t p = 0; p < pages.size() && p < job.paperLengths.size(); ++p)
        faxprn::FollowPaperLength(pages[p], job.paperLengths[p], 204, 196);

    // A job with its own output file: the device mode's codings and resolution.
    const std::string output = Env("VL_FAX_OUTPUT");
    if (!output.empty()) {
        const unsigned formats = (unsigned)strtoul(Env("VL_FAX_FORMATS").c_str(), nullptr, 10);
        const bool fine = Env("VL_FAX_RESOLUTION") != "0";
        return faxprn::WriteFaxDocument(output, pages, fine, formats, error) ? 0 : Fail(error);
    }

    std::string port;
    const bool fine = PrinterIsFine((const char*)GetConfigString(CFGSTR_FAX_PRINTER, 0), port);
    const unsigned formats = 1u | (GetConfigOption(CFG_FAX_2D_CODING, 0) ? 2u : 0u);
    LoadSendDialogStandIn();
    PFAXTRANSACTION t = TransSendPrompt(nullptr, NULL, job.title.c_str(), port.c_str(), fine ? 1 : 0);
    if (t == nullptr)
        return 0;   // cancelled, or submitted already
    char target[MAX_PATH] = {};
    TransJobFileName(t, target, sizeof target);
    if (!*target || !faxprn::WriteFaxDocument(target, pages, fine, formats, error)) {
        TransDelete(t);
        return Fail(*target ? error : "the transaction has no output document");
    }
    TransSubmitTask(t, NULL);
    return 0;
}
