/* Installs or removes the printer the tests print on: a PostScript printer (Wine's
 * PostScript driver with its generic printer description) whose port is a file, so that
 * every job lands in that file for the tests to read.
 *
 *   vltestprinter add NAME PORT   PORT is an absolute host path ("/.../printer.ps")
 *   vltestprinter remove NAME
 *   vltestprinter default NAME    makes the installed printer the default printer again
 *
 * Exit code 0 on success. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winspool.h>
#include <stdio.h>
#include <wchar.h>

static int fail(const char* what)
{
  fprintf(stderr, "vltestprinter: %s failed (error %lu)\n", what, (unsigned long)GetLastError());
  return 1;
}

/* Wine's spooler carries a generic printer description as resource PPDFILE 1. */
static int write_generic_ppd(const wchar_t* path)
{
  HMODULE spool = LoadLibraryW(L"winspool.drv");
  HRSRC res = spool ? FindResourceW(spool, MAKEINTRESOURCEW(1), L"PPDFILE") : NULL;
  HGLOBAL data = res ? LoadResource(spool, res) : NULL;
  const char* text = data ? (const char*)LockResource(data) : NULL;
  DWORD size, written = 0;
  HANDLE file;
  const char* end;
  if (!text)
    return fail("finding the generic printer description");
  size = SizeofResource(spool, res);
  end = memchr(text, 0, size);
  if (end)
    size = (DWORD)(end - text);
  file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE)
    return fail("writing the printer description");
  WriteFile(file, text, size, &written, NULL);
  CloseHandle(file);
  return written == size ? 0 : fail("writing the printer description");
}

static int add_printer(wchar_t* name, wchar_t* port)
{
  wchar_t ppd[MAX_PATH];
  wchar_t driver[] = L"wineps.drv", raw[] = L"RAW", processor[] = L"winprint", empty[] = L"";
  DRIVER_INFO_3W di;
  PRINTER_INFO_2W pi;
  HANDLE printer;
  HKEY ports;

  /* The local port monitor lists the ports of this key; a port whose name is a host path
   * writes each job to that file. */
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports",
                    &ports) == ERROR_SUCCESS)
  {
    RegSetValueExW(ports, port, 0, REG_SZ, (const BYTE*)L"", sizeof(wchar_t));
    RegCloseKey(ports);
  }

  GetTempPathW(MAX_PATH - 32, ppd);
  wcscat(ppd, L"vltestprinter.ppd");
  if (write_generic_ppd(ppd))
    return 1;

  memset(&di, 0, sizeof di);
  di.cVersion = 3;
  di.pName = name;
  di.pDriverPath = driver;
  di.pDataFile = ppd;
  di.pConfigFile = driver;
  di.pDefaultDataType = raw;
  if (!AddPrinterDriverExW(NULL, 3, (BYTE*)&di, APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY) &&
      GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
    return fail("AddPrinterDriverEx");
  DeleteFileW(ppd);

  memset(&pi, 0, sizeof pi);
  pi.pPrinterName = name;
  pi.pPortName = port;
  pi.pDriverName = name;
  pi.pPrintProcessor = processor;
  pi.pDatatype = raw;
  pi.pParameters = empty;
  pi.pShareName = empty;
  pi.pSepFile = empty;
  pi.pComment = empty;
  pi.pLocation = empty;
  printer = AddPrinterW(NULL, 2, (BYTE*)&pi);
  if (!printer && GetLastError() != ERROR_PRINTER_ALREADY_EXISTS)
    return fail("AddPrinter");
  if (printer)
    ClosePrinter(printer);
  if (!SetDefaultPrinterW(name))
    return fail("SetDefaultPrinter");
  return 0;
}

static int remove_printer(wchar_t* name)
{
  HANDLE printer;
  PRINTER_DEFAULTSW defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name, &printer, &defaults))
    return 0; /* nothing to remove */
  if (!DeletePrinter(printer))
  {
    ClosePrinter(printer);
    return fail("DeletePrinter");
  }
  ClosePrinter(printer);
  DeletePrinterDriverExW(NULL, NULL, name, 0, 0);
  return 0;
}

int wmain(int argc, wchar_t** argv)
{
  if (argc == 4 && !wcscmp(argv[1], L"add"))
    return add_printer(argv[2], argv[3]);
  if (argc == 3 && !wcscmp(argv[1], L"remove"))
    return remove_printer(argv[2]);
  if (argc == 3 && !wcscmp(argv[1], L"default"))
    return SetDefaultPrinterW(argv[2]) ? 0 : fail("SetDefaultPrinter");
  fprintf(stderr, "usage: vltestprinter add NAME PORT | remove NAME | default NAME\n");
  return 2;
}
