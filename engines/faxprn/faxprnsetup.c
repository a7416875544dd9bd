/* Installs or removes the fax printer of a Wine prefix: a printer on Wine's PostScript driver
 * with the fax printer's own description (pages one fax line wide), bound to a port that
 * Wine's spooler pipes into a command, so that every job printed to it, from any program,
 * reaches the fax printer's driver side.
 *
 *   vlfaxsetup add NAME DRIVER PORT COMMAND PPD   COMMAND is the port's command line
 *                                                 (Wine's spooler runs it with /bin/sh, the
 *                                                 job's PostScript on its input); PPD is the
 *                                                 printer description file
 *   vlfaxsetup remove NAME DRIVER PORT
 *
 * Adding replaces a printer of that name. Exit code 0 on success. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winspool.h>
#include <stdio.h>
#include <wchar.h>

static const wchar_t kPortsKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
/* Wine's spooler looks a job's port up here: a value that begins with '|' pipes the job into
 * the rest of the value, run by the shell. */
static const wchar_t kSpoolerKey[] = L"Software\\Wine\\Printing\\Spooler";

static int fail(const char* what)
{
  fprintf(stderr, "vlfaxsetup: %s failed (error %lu)\n", what, (unsigned long)GetLastError());
  return 1;
}

static int set_value(HKEY root, const wchar_t* key, const wchar_t* name, const wchar_t* value)
{
  HKEY k;
  LONG r;
  if (RegCreateKeyW(root, key, &k) != ERROR_SUCCESS)
    return 0;
  r = RegSetValueExW(k, name, 0, REG_SZ, (const BYTE*)value, (DWORD)((wcslen(value) + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

static void delete_value(HKEY root, const wchar_t* key, const wchar_t* name)
{
  HKEY k;
  if (RegOpenKeyW(root, key, &k) != ERROR_SUCCESS)
    return;
  RegDeleteValueW(k, name);
  RegCloseKey(k);
}

static void remove_printer(wchar_t* name, wchar_t* driver)
{
  HANDLE printer;
  PRINTER_DEFAULTSW defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
  if (OpenPrinterW(name, &printer, &defaults)) {
    DeletePrinter(printer);
    ClosePrinter(printer);
  }
  DeletePrinterDriverExW(NULL, NULL, driver, 0, 0);
}

static int add_printer(wchar_t* name, wchar_t* driver, wchar_t* port, const wchar_t* command, wchar_t* ppd)
{
  wchar_t engine[] = L"wineps.drv", raw[] = L"RAW", processor[] = L"winprint", empty[] = L"";
  DRIVER_INFO_3W di;
  PRINTER_INFO_2W pi;
  HANDLE printer;

  remove_printer(name, driver);
  if (!set_value(HKEY_LOCAL_MACHINE, kPortsKey, port, L""))
    return fail("registering the port");
  if (!set_value(HKEY_CURRENT_USER, kSpoolerKey, port, command))
    return fail("binding the port to its command");

  memset(&di, 0, sizeof di);
  di.cVersion = 3;
  di.pName = driver;
  di.pDriverPath = engine;
  di.pDataFile = ppd;
  di.pConfigFile = engine;
  di.pDefaultDataType = raw;
  if (!AddPrinterDriverExW(NULL, 3, (BYTE*)&di, APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY) &&
      GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
    return fail("AddPrinterDriverEx");

  memset(&pi, 0, sizeof pi);
  pi.pPrinterName = name;
  pi.pPortName = port;
  pi.pDriverName = driver;
  pi.pPrintProcessor = processor;
  pi.pDatatype = raw;
  pi.pParameters = empty;
  pi.pShareName = empty;
  pi.pSepFile = empty;
  pi.pComment = empty;
  pi.pLocation = empty;
  pi.Attributes = PRINTER_ATTRIBUTE_DIRECT | PRINTER_ATTRIBUTE_LOCAL;
  pi.Priority = 1;
  pi.DefaultPriority = 1;
  printer = AddPrinterW(NULL, 2, (BYTE*)&pi);
  if (!printer)
    return fail("AddPrinter");
  ClosePrinter(printer);
  return 0;
}

int wmain(int argc, wchar_t** argv)
{
  if (argc == 7 && !wcscmp(argv[1], L"add"))
    return add_printer(argv[2], argv[3], argv[4], argv[5], argv[6]);
  if (argc == 5 && !wcscmp(argv[1], L"remove")) {
    remove_printer(argv[2], argv[3]);
    delete_value(HKEY_CURRENT_USER, kSpoolerKey, argv[4]);
    delete_value(HKEY_LOCAL_MACHINE, kPortsKey, argv[4]);
    return 0;
  }
  fprintf(stderr, "usage: vlfaxsetup add NAME DRIVER PORT COMMAND PPD | remove NAME DRIVER PORT\n");
  return 2;
}
