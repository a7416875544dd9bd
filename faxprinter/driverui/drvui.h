/* What the printer driver's user-interface library uses of the Windows NT printer-driver
 * interface and of the common property-sheet user interface: the records the spooler and
 * the property-sheet service hand to the driver and those the driver hands back, with the
 * entry points the library exports. Plain C. */
#ifndef VL_DRVUI_H
#define VL_DRVUI_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* DrvDocumentPropertySheets without property-sheet information. */
typedef struct _VL_DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  DWORD fMode;
} VL_DOCUMENTPROPERTYHEADER;

typedef struct _VL_DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
} VL_DEVICEPROPERTYHEADER;

typedef LONG_PTR(CALLBACK* VL_PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

typedef struct _VL_PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  VL_PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
} VL_PROPSHEETUI_INFO;

typedef struct _VL_PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  ULONG_PTR IconID; /* or an icon handle */
} VL_PROPSHEETUI_INFO_HEADER;

typedef struct _VL_SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
} VL_SETRESULT_INFO;

#define VL_PROPSHEETUI_REASON_INIT            0
#define VL_PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define VL_PROPSHEETUI_REASON_DESTROY         2
#define VL_PROPSHEETUI_REASON_SET_RESULT      3

#define VL_PSUIHDRF_NOAPPLYNOW   0x0002
#define VL_PSUIHDRF_PROPTITLE    0x0004

/* The function of the property-sheet callback that adds a common property sheet. */
#define VL_CPSFUNC_ADD_PCOMPROPSHEETUIW 3

typedef struct _VL_OPTPARAM {
  WORD cbSize;
  BYTE Flags;
  BYTE Style;
  LPWSTR pData;
  ULONG_PTR IconID;
  LPARAM lParam;
  ULONG_PTR dwReserved[2];
} VL_OPTPARAM;

typedef struct _VL_OPTTYPE {
  WORD cbSize;
  BYTE Type;
  BYTE Flags;
  WORD Count;
  WORD BegCtrlID;
  VL_OPTPARAM* pOptParam;
  WORD Style;
  WORD wReserved[3];
  ULONG_PTR dwReserved[3];
} VL_OPTTYPE;

typedef struct _VL_OPTITEM {
  WORD cbSize;
  BYTE Level;
  BYTE DlgPageIdx;
  DWORD Flags;
  ULONG_PTR UserData;
  LPWSTR pName;
  LONG_PTR Sel;
  void* pExt;
  VL_OPTTYPE* pOptType;
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  void* pOIExt;
  ULONG_PTR dwReserved[3];
} VL_OPTITEM;

typedef struct _VL_DLGPAGE {
  WORD cbSize;
  WORD Flags;
  DLGPROC DlgProc;
  LPWSTR pTabName;
  ULONG_PTR IconID;
  ULONG_PTR DlgTemplateID; /* a template id, or a template handle */
} VL_DLGPAGE;

typedef LONG(CALLBACK* VL_CPSUICALLBACK)(void* pCPSUICBParam);

typedef struct _VL_COMPROPSHEETUI {
  WORD cbSize;
  WORD Flags;
  HINSTANCE hInstCaller;
  LPWSTR pCallerName;
  ULONG_PTR UserData;
  LPWSTR pHelpFile;
  VL_CPSUICALLBACK pfnCallBack;
  VL_OPTITEM* pOptItem;
  VL_DLGPAGE* pDlgPage;
  WORD cOptItem;
  WORD cDlgPage;
  ULONG_PTR IconID;
  LPWSTR pOptItemName;
  WORD CallerVersion;
  WORD OptItemVersion;
  ULONG_PTR dwReserved[4];
} VL_COMPROPSHEETUI;

#define VL_CPSUIF_UPDATE_PERMISSION 0x0001
#define VL_TVOT_PUSHBUTTON          8

/* DevQueryPrintEx's question: may a job with this device mode print? */
typedef struct _VL_DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  PDEVMODEW pDevMode;
  LPWSTR pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
} VL_DEVQUERYPRINT_INFO;

/* DrvConvertDevMode modes. */
#define VL_CDM_CONVERT        0x01
#define VL_CDM_CONVERT351     0x02
#define VL_CDM_DRIVER_DEFAULT 0x04

/* The fax printer's device mode: the public part of 220 bytes and the rendering driver's
 * 100 private bytes. */
#define VL_DEVMODE_PUBLIC 220
#define VL_DEVMODE_EXTRA  100
#define VL_DEVMODE_TOTAL  (VL_DEVMODE_PUBLIC + VL_DEVMODE_EXTRA)

/* The entry points. */
BOOL WINAPI DllInitialize(HINSTANCE hModule, DWORD reason, LPVOID reserved);
BOOL WINAPI DevQueryPrintEx(VL_DEVQUERYPRINT_INFO* pDQPInfo);
LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                          PDEVMODEW pdmInput);
BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter);
BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo);
DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput,
                                   PDEVMODEW pDevMode);
LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                  PDEVMODEW pdmInput, DWORD fMode);
BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode);
LONG WINAPI DrvDocumentPropertySheets(VL_PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
LONG WINAPI DrvDevicePropertySheets(VL_PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);
INT_PTR CALLBACK DevmodeDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

#endif
