/* The fax printer's port monitor "HSI Port": it serves the one port "HSIFAX:". A document
 * written to the port is kept as a job file in the monitor's spool folder
 * (%SystemRoot%\system32\spool\HSIFAX), named after the job's number, for the driver side
 * to take. Wine's spooler binds the port to the driver side by itself and lists the port
 * from this monitor. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>
#include <stdio.h>
#include <wchar.h>

/* Gives the spooler a table of functions for a single write-only port and stores each document
   sent to it in a file. InitializePrintMonitor2 fills the table; OpenFaxPort then makes a FaxPort,
   which the spooler passes back to the document calls. They run in the order start, write, end,
   and the FaxPort's file is open only between start and end. CloseFaxPort frees the FaxPort, so
   its handle must not be used afterwards. */
static const WCHAR kPort[] = L"HSIFAX:";
static const WCHAR kDescription[] = L"Fax port";
static const WCHAR kMonitor[] = L"HSI Port";

/* file is INVALID_HANDLE_VALUE whenever no document is open; the write, end and close calls test
   for that value. */
typedef struct {
  HANDLE file;
} FaxPort;

/* A caller may ask with too small a buffer first: needed is set before the size is checked, so it
   can come back with enough room. The texts lie in the caller's buffer, and the record points at
   them there. */
static BOOL WINAPI EnumFaxPorts(HANDLE monitor, LPWSTR name, DWORD level, LPBYTE ports, DWORD size,
                                LPDWORD needed, LPDWORD returned)
{
  /* sizeof counts the closing zeros: 16 bytes for level 1, and 16 + 18 + 18 = 52 for level 2. */
  const DWORD strings = (DWORD)sizeof kPort + (level == 2 ? (DWORD)(sizeof kMonitor + sizeof kDescription) : 0);
  const DWORD record = level == 1 ? (DWORD)sizeof(PORT_INFO_1W) : (DWORD)sizeof(PORT_INFO_2W);
  WCHAR* text;
  (void)monitor;
  (void)name;
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  *needed = record + strings;
  *returned = 0;
  if (size < *needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  /* The record first, its texts behind it. */
  text = (WCHAR*)(ports + record);
  memcpy(text, kPort, sizeof kPort);
  if (level == 1) {
    ((PORT_INFO_1W*)ports)->pName = text;
  } else {
    PORT_INFO_2W* info = (PORT_INFO_2W*)ports;
    info->pPortName = text;
    text += wcslen(kPort) + 1;
    memcpy(text, kMonitor, sizeof kMonitor);
    info->pMonitorName = text;
    text += wcslen(kMonitor) + 1;
    memcpy(text, kDescription, sizeof kDescription);
    info->pDescription = text;
    info->fPortType = PORT_TYPE_WRITE;
    info->Reserved = 0;
  }
  *returned = 1;
  return TRUE;
}

static BOOL WINAPI OpenFaxPort(HANDLE monitor, LPWSTR name, PHANDLE handle)
{
  FaxPort* port;
  (void)monitor;
  if (!name || _wcsicmp(name, kPort) != 0) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return FALSE;
  }
  port = (FaxPort*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *port);
  if (!port) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  /* The zeroed memory would leave NULL here, which the other functions would take for an open
     file. */
  port->file = INVALID_HANDLE_VALUE;
  *handle = port;
  return TRUE;
}

static BOOL WINAPI StartFaxDoc(HANDLE handle, LPWSTR printer, DWORD job, DWORD level, LPBYTE info)
{
  FaxPort* port = (FaxPort*)handle;
  WCHAR folder[MAX_PATH], path[MAX_PATH + 32];
  /* The 16 characters held back leave room for the 13 of the subfolders and the closing zero. */
  UINT n = GetSystemDirectoryW(folder, MAX_PATH - 16);
  (void)printer;
  (void)level;
  (void)info;
  if (!port || n == 0 || n >= MAX_PATH - 16)
    return FALSE;
  wcscat(folder, L"\\spool\\HSIFAX");
  /* The result is not needed: the folder may exist already, and if it cannot be made, CreateFileW
     below fails. Only the last level is created. */
  CreateDirectoryW(folder, NULL);
  /* Job 42 becomes job00042.prn; numbers above 99999 simply grow longer. */
  swprintf(path, sizeof path / sizeof path[0], L"%ls\\job%05lu.prn", folder, (unsigned long)job);
  /* With no sharing, nobody else can open the file before EndFaxDoc closes it. An older file with
     the same job number is replaced. */
  port->file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  return port->file != INVALID_HANDLE_VALUE;
}

static BOOL WINAPI WriteFaxPort(HANDLE handle, LPBYTE data, DWORD size, LPDWORD written)
{
  FaxPort* port = (FaxPort*)handle;
  *written = 0;
  if (!port || port->file == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return WriteFile(port->file, data, size, written, NULL);
}

static BOOL WINAPI EndFaxDoc(HANDLE handle)
{
  FaxPort* port = (FaxPort*)handle;
  if (!port || port->file == INVALID_HANDLE_VALUE)
    return FALSE;
  CloseHandle(port->file);
  /* Marks the port as free for another document and keeps CloseFaxPort from closing the file a
     second time. */
  port->file = INVALID_HANDLE_VALUE;
  return TRUE;
}

static BOOL WINAPI CloseFaxPort(HANDLE handle)
{
  FaxPort* port = (FaxPort*)handle;
  if (!port)
    return FALSE;
  /* A document that was never ended is closed here; what was written of it stays on disk. */
  if (port->file != INVALID_HANDLE_VALUE)
    CloseHandle(port->file);
  HeapFree(GetProcessHeap(), 0, port);
  return TRUE;
}

static VOID WINAPI ShutdownFaxMonitor(HANDLE monitor)
{
  (void)monitor;
}

/* Static because the spooler goes on using the table after InitializePrintMonitor2 has returned. */
static MONITOR2 faxMonitor;

LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor)
{
  (void)init;
  /* Entries not set below stay NULL, which marks those functions as not provided. */
  memset(&faxMonitor, 0, sizeof faxMonitor);
  faxMonitor.cbSize = sizeof faxMonitor;
  faxMonitor.pfnEnumPorts = EnumFaxPorts;
  faxMonitor.pfnOpenPort = OpenFaxPort;
  faxMonitor.pfnStartDocPort = StartFaxDoc;
  faxMonitor.pfnWritePort = WriteFaxPort;
  faxMonitor.pfnEndDocPort = EndFaxDoc;
  faxMonitor.pfnClosePort = CloseFaxPort;
  faxMonitor.pfnShutdown = ShutdownFaxMonitor;
  *monitor = (HANDLE)&faxMonitor;
  return &faxMonitor;
}
