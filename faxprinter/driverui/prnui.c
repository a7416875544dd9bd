/* The fax printer driver's user-interface library: the printer's capabilities, its device
 * mode (the Windows NT wide-character layout of 220 bytes and the rendering driver's 100
 * private bytes, which this library never touches), the three user settings kept per
 * printer under HKEY_CLASSES_ROOT, and the document and device property pages.
 *
 * The library keeps one cached device mode per process, refreshed from the printer's stored
 * settings at every read. Every copy into a caller's buffer is bounded by the size the caller
 * stated, and a caller's device mode is read only as far as its own size field reaches. */
#include "drvui.h"

#include <commctrl.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "resource.h"

/* The CDM_READ, CDM_WRITE and CDM_MERGE bits travel in ConfigureDevMode's rw argument and may be
   combined, as DocProps does with write and merge. The CDM_SOURCE bits travel in src, which is
   looked at for a read alone. */
#define CDM_READ          0x01
#define CDM_WRITE         0x02
#define CDM_SOURCE_CACHE  0x04
#define CDM_SOURCE_CONFIG 0x08
#define CDM_MERGE         0x10

/* Counted without the terminator, so buffers for a name are declared one larger. */
#define PRINTER_NAME_MAX 99

/* Standard: 200 x 100 dots per inch; fine: 200 x 200. */
#define RESOL_STANDARD (-1)
/* SetResol compares with this value alone and takes any other number as standard. */
#define RESOL_FINE     (-4)

/* DM_YRESOLUTION is left out because its absence is how SetResol marks fine; SetResol adds the bit
   for standard. */
#define DEFAULT_FIELDS                                                                                         \
  (DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_TTOPTION | DM_FORMNAME)

/* The three settings as numbers. Each is stored in the registry as one digit, and a number outside
   the listed ones is treated as 0 by ApplyOptions. */
typedef struct {
  int PaperSize;   /* 0 Letter, 1 Legal, 2 A4 */
  int Resolution;  /* 0 standard, 1 fine */
  int Orientation; /* 0 portrait, 1 landscape */
} DEVICE_OPTIONS;

/* One property page's state: the document sheet, the device sheet and the modal prompt each
 * have their own, so that two pages never share a working device mode. */
typedef struct {
  /* Set by AddPage once the page was accepted and cleared at the destroy reason; while it is set,
     a second sheet of the same kind is refused. */
  BOOL active;
  HGLOBAL handles; /* the handle block of the common property-sheet records */
  char printer[PRINTER_NAME_MAX + 1];
  /* The page's controls change this copy alone. It reaches the cache and the registry after the
     sheet closes, through ConfigureDevMode with CDM_WRITE. */
  DEVMODEW working;
  UINT outcome; /* PSN_APPLY or PSN_RESET once the page saw one */
  /* The value handed over with the set-result reason; the document sheet decides by it whether to
     store, the device sheet by outcome. */
  LONG_PTR result;
  /* Kept here rather than on AddPage's stack because the page record holds a pointer to it after
     AddPage has returned. */
  WCHAR tabName[64];
  PDEVMODEW pdmOut; /* the document sheet's output device mode and its size */
  DWORD cbOut;
} SHEET_STATE;

/* The block's own handle takes the last place, so loops over the records run to HANDLE_COUNT - 1. */
#define HANDLE_COUNT 6 /* COMPROPSHEETUI, OPTITEM, OPTTYPE, OPTPARAM, DLGPAGE and the block */

/* Set when the process attaches; dialogs, strings and bitmaps are loaded from this module. */
static HINSTANCE g_module;
/* The printer named by the latest entry-point call; empty when that call gave no usable name. */
static char g_printer[PRINTER_NAME_MAX + 1];
/* Starts as zeros, and a dmSize other than 220 tells ConfigureDevMode to fill it. It serves every
   printer: a read reloads orientation, paper and resolution for the printer named, while fields
   such as the copies stay as last merged. */
static DEVMODEW g_cache;
static SHEET_STATE g_docSheet, g_devSheet, g_promptSheet;
/* How many traced functions are open, which sets the indentation of the trace lines. */
static int g_depth;

/* The size tests, the field offsets and the 220 bytes reported to callers all rest on this layout. */
_Static_assert(sizeof(DEVMODEW) == VL_DEVMODE_PUBLIC, "the public device mode is 220 bytes");

static BOOL ConfigureDevMode(const char* printer, PDEVMODEW pdm, DWORD capacity, int rw, int src);
static void VerifyDevMode(PDEVMODEW pdm, DWORD limit);

/* ------------------------------------------------------------------------------ tracing */

static void WriteToTraceFile(const char* text)
{
  /* Tracing leaves the caller's last error as it was. */
  const DWORD error = GetLastError();
  char line[512];
  int n, i;
  /* A leave line steps back before it is printed and an enter line steps in afterwards, so the two
     lines of one function share a column. */
  if (text[0] == '~' && g_depth > 0)
    --g_depth;
  n = snprintf(line, sizeof line, "HUI_UI> ");
  /* The limit keeps room for two more spaces and a terminator: the last pass starts at n = 508 and
     ends at 510, which leaves 2 of the 512 bytes for the text. */
  for (i = 0; i < g_depth && n < (int)sizeof line - 3; ++i) {
    line[n++] = ' ';
    line[n++] = ' ';
  }
  /* The text goes through %s, so a percent sign in it is printed as it is; a text that is too long
     is cut off. */
  snprintf(line + n, sizeof line - (size_t)n, "%s", text);
  OutputDebugStringA(line);
  if (text[0] == '#')
    ++g_depth;
  /* Callers rely on this order: DrvConvertDevMode sets ERROR_INVALID_PARAMETER first and traces
     its leave afterwards. */
  SetLastError(error);
}

/* The leading # makes WriteToTraceFile indent what follows. Each return path of a traced function
   needs its TraceLeave, or the later lines stay indented. */
static void TraceEnter(const char* name)
{
  char line[128];
  snprintf(line, sizeof line, "#### %s()\n", name);
  WriteToTraceFile(line);
}

static void TraceLeave(const char* name)
{
  char line[128];
  snprintf(line, sizeof line, "~~~~ %s()\n", name);
  WriteToTraceFile(line);
}

/* ------------------------------------------------------------------------- printer name */

/* The printer a call is about; a name that is missing or longer than the library keeps
 * leaves none, so that no other printer's settings are read or written in its place. */
static void TakePrinterName(char* target, const WCHAR* name)
{
  /* Emptied first, so each early return leaves an empty name. With that, GetAllOptions yields the
     defaults and SetAllOptions stores nothing. */
  target[0] = 0;
  if (!name || wcslen(name) > PRINTER_NAME_MAX)
    return;
  /* The length test counted wide characters, but one of them may take more than one byte in the
     ANSI code page. A name within 99 characters can therefore still overflow the buffer; the
     conversion then fails and the name is emptied. */
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, target, PRINTER_NAME_MAX + 1, NULL, NULL) <= 0)
    target[0] = 0;
}

/* ------------------------------------------------------------------------------ options */

static const char* IntToString(int value)
{
  /* Any value besides 1 and 2 becomes "0", so the result is one character long, as the length
     passed in SetAllOptions expects. */
  switch (value) {
  case 1: return "1";
  case 2: return "2";
  default: return "0";
  }
}

static void OptionsKey(const char* printer, char* key, size_t size)
{
  /* The fixed text takes 29 characters, so the longest name gives 29 + 99 + 1 = 128 + 1 bytes,
     within the 163 that both callers provide. */
  snprintf(key, size, "Vel45.Printers\\%s\\DeviceOptions", printer);
}

static BOOL GetAllOptions(const char* printer, DEVICE_OPTIONS* options)
{
  static const char* const names[3] = {"Orientation", "PaperSize", "Resolution"};
  int* const targets[3] = {&options->Orientation, &options->PaperSize, &options->Resolution};
  /* The 9 stands until a value has been read. It matches no option, so ApplyOptions turns it into
     standard, portrait or Letter. */
  char key[PRINTER_NAME_MAX + 64], text[10] = "9";
  HKEY hKey;
  int i;
  /* These zeros are the answer for a printer without a name or without a stored key; neither
     counts as a failure. */
  options->Orientation = options->PaperSize = options->Resolution = 0;
  if (!printer[0])
    return TRUE;
  OptionsKey(printer, key, sizeof key);
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    return TRUE;
  /* One text buffer for the three values: a value that cannot be read repeats the one
   * before it. A value that is not a short text is not read. */
  for (i = 0; i < 3; ++i) {
    char value[sizeof text];
    /* One byte less than the buffer is offered, so the zero set by memset stays behind the text.
       Text needing more than 9 bytes makes the query fail, and text keeps what it had. */
    DWORD type = 0, size = sizeof value - 1;
    HKEY hSub;
    /* Each setting is the unnamed value of its own subkey, the form in which RegSetValueA writes
       it. */
    if (RegOpenKeyExA(hKey, names[i], 0, KEY_READ, &hSub) == ERROR_SUCCESS) {
      memset(value, 0, sizeof value);
      if (RegQueryValueExA(hSub, NULL, NULL, &type, (BYTE*)value, &size) == ERROR_SUCCESS && type == REG_SZ)
        memcpy(text, value, sizeof text);
      RegCloseKey(hSub);
    }
    *targets[i] = text[0] - '0';
  }
  RegCloseKey(hKey);
  return TRUE;
}

/* Writes all three settings at once, so a caller that changes one must first load the others with
   GetAllOptions. TRUE means that all three were stored. */
static BOOL SetAllOptions(const char* printer, const DEVICE_OPTIONS* options)
{
  static const char* const names[3] = {"Orientation", "PaperSize", "Resolution"};
  const int values[3] = {options->Orientation, options->PaperSize, options->Resolution};
  char key[PRINTER_NAME_MAX + 64];
  HKEY hKey;
  BOOL ok = TRUE;
  int i;
  if (!printer[0])
    return FALSE;
  OptionsKey(printer, key, sizeof key);
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL) != ERROR_SUCCESS)
    return FALSE;
  for (i = 0; i < 3; ++i) {
    const char* text = IntToString(values[i]);
    /* The call stands before "&& ok" so that the remaining settings are still written after one
       has failed. */
    ok = RegSetValueA(hKey, names[i], REG_SZ, text, 1) == ERROR_SUCCESS && ok;
  }
  RegCloseKey(hKey);
  return ok;
}

/* ---------------------------------------------------------------------------- resolution */

static int GetResol(const DEVMODEW* pdm)
{
  /* Reads both ways of stating a resolution. A quality of -1 is standard, and so is a quality of 0
     or more with a flagged vertical resolution of at most 100. The rest is fine: 200 with a
     flagged 100 is standard, 200 without the flag is fine, and so is -4. */
  if (pdm->dmPrintQuality == -1)
    return RESOL_STANDARD;
  if (pdm->dmPrintQuality >= 0 && (pdm->dmFields & DM_YRESOLUTION) && pdm->dmYResolution <= 100)
    return RESOL_STANDARD;
  return RESOL_FINE;
}

static void SetResol(PDEVMODEW pdm, int resolution)
{
  /* The horizontal resolution is 200 in both cases; the vertical value and its field bit carry the
     difference. GetResol reads back the same answer from either form. */
  pdm->dmPrintQuality = 200;
  if (resolution == RESOL_FINE) {
    pdm->dmYResolution = 0;
    pdm->dmFields &= ~(DWORD)DM_YRESOLUTION;
  } else {
    pdm->dmYResolution = 100;
    pdm->dmFields |= DM_YRESOLUTION;
  }
}

/* The bit has the numbering of DEVICE_OPTIONS.Resolution and of the entries in the page's
   resolution list: 0 standard, 1 fine. */
static int GetResolBit(const DEVMODEW* pdm) { return GetResol(pdm) == RESOL_FINE ? 1 : 0; }
/* The -2 is just a value other than RESOL_FINE, which SetResol takes as standard. */
static void SetResolBit(PDEVMODEW pdm, int bit) { SetResol(pdm, bit ? RESOL_FINE : -2); }
/* Rewrites any accepted form as dots per inch: a quality of -1 becomes 200 with a flagged vertical
   100. Doing it twice changes nothing more. */
static void Canonize(PDEVMODEW pdm) { SetResol(pdm, GetResol(pdm)); }

/* ------------------------------------------------------------------ options and fields */

static short PaperOfOption(int option) { return option == 1 ? DMPAPER_LEGAL : option == 2 ? DMPAPER_A4 : DMPAPER_LETTER; }
/* A paper outside the three, a user-defined size included, is stored as Letter. */
static int OptionOfPaper(short paper) { return paper == DMPAPER_LEGAL ? 1 : paper == DMPAPER_A4 ? 2 : 0; }

static void SetFormName(PDEVMODEW pdm, short paper)
{
  const WCHAR* name = paper == DMPAPER_LEGAL ? L"Legal" : paper == DMPAPER_A4 ? L"A4" : L"Letter";
  /* The whole field is cleared, so that nothing of a longer name stays behind a shorter one, as
     when A4 follows Letter. */
  memset(pdm->dmFormName, 0, sizeof pdm->dmFormName);
  wcscpy(pdm->dmFormName, name);
}

static void ApplyOptions(PDEVMODEW pdm, const DEVICE_OPTIONS* options)
{
  /* Sets resolution, orientation, paper and form name together and leaves the other fields alone.
     The form name is derived from the paper, so the two agree afterwards. */
  SetResolBit(pdm, options->Resolution == 1);
  pdm->dmOrientation = options->Orientation == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  pdm->dmPaperSize = PaperOfOption(options->PaperSize);
  SetFormName(pdm, pdm->dmPaperSize);
}

static void WriteDefaults(PDEVMODEW pdm, const DEVICE_OPTIONS* options)
{
  /* Clears the 220 public bytes; private bytes that may follow in a caller's buffer are not
     touched. */
  memset(pdm, 0, sizeof *pdm);
  wcscpy(pdm->dmDeviceName, L"Halvern Raster Driver");
  pdm->dmSpecVersion = 0x401;
  pdm->dmDriverVersion = 1;
  pdm->dmSize = VL_DEVMODE_PUBLIC;
  /* A declared count: g_cache itself has no room for private bytes. ReadCacheInto uses the number
     to work out what to declare and does not copy that many bytes. */
  pdm->dmDriverExtra = VL_DEVMODE_EXTRA;
  /* Must be set before ApplyOptions, which adds or removes DM_YRESOLUTION in this value. */
  pdm->dmFields = DEFAULT_FIELDS;
  pdm->dmCopies = 1;
  pdm->dmColor = DMCOLOR_MONOCHROME;
  pdm->dmDuplex = DMDUP_SIMPLEX;
  pdm->dmTTOption = DMTT_BITMAP;
  pdm->dmLogPixels = 204;
  ApplyOptions(pdm, options);
}

/* The end of each field that a field bit names: a device mode's field counts only when it
 * lies within the device mode's own size. */
static const struct {
  DWORD bit;
  /* The offset just past the field, compared with the number of bytes that a device mode really
     holds. */
  size_t end;
} kFieldEnds[] = {
#define FIELD_END(f) offsetof(DEVMODEW, f) + sizeof(((DEVMODEW*)0)->f)
    {DM_ORIENTATION, FIELD_END(dmOrientation)},   {DM_PAPERSIZE, FIELD_END(dmPaperSize)},
    {DM_PAPERLENGTH, FIELD_END(dmPaperLength)},   {DM_PAPERWIDTH, FIELD_END(dmPaperWidth)},
    {DM_SCALE, FIELD_END(dmScale)},               {DM_COPIES, FIELD_END(dmCopies)},
    {DM_DEFAULTSOURCE, FIELD_END(dmDefaultSource)}, {DM_PRINTQUALITY, FIELD_END(dmPrintQuality)},
    {DM_COLOR, FIELD_END(dmColor)},               {DM_DUPLEX, FIELD_END(dmDuplex)},
    {DM_YRESOLUTION, FIELD_END(dmYResolution)},   {DM_TTOPTION, FIELD_END(dmTTOption)},
    {DM_COLLATE, FIELD_END(dmCollate)},           {DM_FORMNAME, FIELD_END(dmFormName)},
    {DM_LOGPIXELS, FIELD_END(dmLogPixels)},       {DM_BITSPERPEL, FIELD_END(dmBitsPerPel)},
    {DM_PELSWIDTH, FIELD_END(dmPelsWidth)},       {DM_PELSHEIGHT, FIELD_END(dmPelsHeight)},
    {DM_DISPLAYFLAGS, FIELD_END(dmDisplayFlags)}, {DM_DISPLAYFREQUENCY, FIELD_END(dmDisplayFrequency)},
#undef FIELD_END
};

/* The end of dmFields, at byte 76: a shorter device mode cannot say which of its fields count. */
#define HEADER_END (offsetof(DEVMODEW, dmFields) + sizeof(DWORD))

/* A caller's device mode, read no further than its size field says, into a whole one; the
 * fields beyond that size are not counted. FALSE when it does not even hold its fields. */
static BOOL CopyCallerDevMode(const DEVMODEW* in, PDEVMODEW copy)
{
  size_t n, i;
  /* Cleared before the tests, so a refused input leaves zeros and a short one leaves zeros behind
     its own bytes. */
  memset(copy, 0, sizeof *copy);
  if (!in || in->dmSize < HEADER_END)
    return FALSE;
  /* A size above 220 is cut to 220, the room in the copy. */
  n = in->dmSize < sizeof *copy ? in->dmSize : sizeof *copy;
  memcpy(copy, in, n);
  copy->dmSize = (WORD)n;
  /* The private bytes stay behind in the caller's buffer, so the copy must not announce any. */
  copy->dmDriverExtra = 0;
  /* With a size of 100, for example, dmTTOption ends at byte 100 and keeps its bit, while
     dmCollate ends at 102 and loses it. */
  for (i = 0; i < sizeof kFieldEnds / sizeof kFieldEnds[0]; ++i)
    if (kFieldEnds[i].end > n)
      copy->dmFields &= ~kFieldEnds[i].bit;
  return TRUE;
}

/* ------------------------------------------------------------------ ConfigureDevMode */

static void MergeOrientationAndPaper(const DEVMODEW* pdm, DEVICE_OPTIONS* options)
{
  /* The cache and the options change together because the next read applies the stored options
     over the cache. A value placed in the cache alone would be lost there, so the caller must
     store the options afterwards. */
  if (pdm->dmFields & DM_ORIENTATION) {
    g_cache.dmOrientation = pdm->dmOrientation;
    options->Orientation = pdm->dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0;
  }
  if (pdm->dmFields & DM_PAPERSIZE) {
    g_cache.dmPaperSize = pdm->dmPaperSize;
    options->PaperSize = OptionOfPaper(pdm->dmPaperSize);
  }
}

/* Copies the cache into a device mode whose buffer holds capacity bytes. */
static void ReadCacheInto(PDEVMODEW pdm, DWORD capacity)
{
  /* The output's own sizes are taken before the copy overwrites them. The caller must have set
     them: they limit what is copied and how many private bytes are declared. */
  const DWORD entrySize = capacity >= HEADER_END ? pdm->dmSize : 0;
  const DWORD entryExtra = capacity >= HEADER_END ? pdm->dmDriverExtra : 0;
  DWORD copied = 0, room, declared;
  if (capacity < HEADER_END)
    return;
  /* 70 is the end of dmSize, the least that both sides must hold for a copy. The amount copied is
     the smallest of the output's size, the cache's size and the buffer. */
  if (entrySize >= 70 && g_cache.dmSize >= 70) {
    copied = entrySize < g_cache.dmSize ? entrySize : g_cache.dmSize;
    if (copied > capacity)
      copied = capacity;
    memcpy(pdm, &g_cache, copied);
    /* The copy brought the cache's 220 with it; the field must state what was really written. */
    pdm->dmSize = (WORD)copied;
  }
  /* The private bytes that fit behind the public part, as the caller stated its buffer. */
  declared = entrySize + entryExtra < capacity ? entrySize + entryExtra : capacity;
  /* With dmSize 220 and dmDriverExtra 100 in a buffer of 240 bytes, declared is 240 and room is
     20, so 20 private bytes are announced. In a buffer of 320 bytes it is the full 100. */
  room = declared > copied ? declared - copied : 0;
  /* dmDriverExtra ends at byte 72; a public part shorter than that does not hold the field, so no
     private bytes are declared. */
  if (pdm->dmSize < 72 || g_cache.dmDriverExtra == 0 || room == 0)
    pdm->dmDriverExtra = 0;
  else
    pdm->dmDriverExtra = (WORD)(room < g_cache.dmDriverExtra ? room : g_cache.dmDriverExtra);
}

/* The common route between callers, the cache and the registry. Merge comes first, then write,
   then read, so a read in the same call would see what was just stored. The capacity is the size
   of pdm's buffer in bytes and bounds both the read and the final check. */
static BOOL ConfigureDevMode(const char* printer, PDEVMODEW pdm, DWORD capacity, int rw, int src)
{
  DEVICE_OPTIONS options;
  TraceEnter("ConfigureDevMode");
  if (!pdm) {
    TraceLeave("ConfigureDevMode");
    return FALSE;
  }
  /* True until the first fill, since WriteDefaults sets the cache's size to 220 and nothing else
     changes it. */
  if (g_cache.dmSize != VL_DEVMODE_PUBLIC) {
    GetAllOptions(printer, &options);
    WriteDefaults(&g_cache, &options);
  }
  if (rw & CDM_MERGE) {
    /* Loaded first because SetAllOptions writes all three settings: the resolution, which the
       merge does not store, would otherwise be replaced by an unset number. */
    GetAllOptions(printer, &options);
    MergeOrientationAndPaper(pdm, &options);
    SetAllOptions(printer, &options);
    if (pdm->dmFields & DM_PAPERLENGTH) g_cache.dmPaperLength = pdm->dmPaperLength;
    if (pdm->dmFields & DM_SCALE) g_cache.dmScale = pdm->dmScale;
    if (pdm->dmFields & DM_COPIES) g_cache.dmCopies = pdm->dmCopies;
    if (pdm->dmFields & DM_DEFAULTSOURCE) g_cache.dmDefaultSource = pdm->dmDefaultSource;
    if (pdm->dmFields & DM_PRINTQUALITY) g_cache.dmPrintQuality = pdm->dmPrintQuality;
    if (pdm->dmFields & DM_COLOR) g_cache.dmColor = pdm->dmColor;
    if (pdm->dmFields & DM_DUPLEX) g_cache.dmDuplex = pdm->dmDuplex;
    if (pdm->dmFields & DM_YRESOLUTION) g_cache.dmYResolution = pdm->dmYResolution;
    if (pdm->dmFields & DM_TTOPTION) g_cache.dmTTOption = pdm->dmTTOption;
    if (pdm->dmFields & DM_COLLATE) g_cache.dmCollate = pdm->dmCollate;
    if (pdm->dmFields & DM_FORMNAME) {
      /* The whole field is copied and its last character forced to zero, since a caller's name may
         fill the field without a terminator. */
      memcpy(g_cache.dmFormName, pdm->dmFormName, sizeof g_cache.dmFormName);
      g_cache.dmFormName[CCHFORMNAME - 1] = 0;
    }
    if (pdm->dmFields & DM_LOGPIXELS) g_cache.dmLogPixels = pdm->dmLogPixels;
  }
  /* Writing differs from merging in that the resolution is stored for the printer as well. Only
     fields flagged in pdm are taken; the other settings keep their stored values. */
  if (rw & CDM_WRITE) {
    GetAllOptions(printer, &options);
    if (pdm->dmFields & DM_ORIENTATION) {
      g_cache.dmOrientation = pdm->dmOrientation;
      options.Orientation = pdm->dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0;
    }
    /* Either bit is enough, because the resolution is judged from quality and vertical value
       together. It is worked out from pdm, not from the cache: 200 by a flagged 100 is stored as
       0, 200 without DM_YRESOLUTION as 1. */
    if (pdm->dmFields & (DM_PRINTQUALITY | DM_YRESOLUTION)) {
      if (pdm->dmFields & DM_PRINTQUALITY) g_cache.dmPrintQuality = pdm->dmPrintQuality;
      if (pdm->dmFields & DM_YRESOLUTION) g_cache.dmYResolution = pdm->dmYResolution;
      options.Resolution = GetResolBit(pdm);
    }
    if (pdm->dmFields & DM_PAPERSIZE) {
      g_cache.dmPaperSize = pdm->dmPaperSize;
      options.PaperSize = OptionOfPaper(pdm->dmPaperSize);
    }
    SetAllOptions(printer, &options);
  }
  if ((rw & CDM_READ) && (src & CDM_SOURCE_CACHE)) {
    /* Loaded at each read, so settings stored since the last one, by another process too, take the
       place of the cached ones. */
    GetAllOptions(printer, &options);
    ApplyOptions(&g_cache, &options);
    ReadCacheInto(pdm, capacity);
  }
  if ((rw & CDM_READ) && (src & CDM_SOURCE_CONFIG) && capacity >= sizeof(DEVMODEW)) {
    GetAllOptions(printer, &options);
    WriteDefaults(pdm, &options);
  }
  /* Runs for merges and writes too and may change pdm, which is why a caller's input is passed
     here as a copy. The check applies to pdm and not to g_cache. */
  VerifyDevMode(pdm, capacity);
  TraceLeave("ConfigureDevMode");
  return TRUE;
}

/* Puts a device mode's fields within the fax printer's range; only the fields that lie
 * within both its size and the buffer's limit are touched. */
static void VerifyDevMode(PDEVMODEW pdm, DWORD limit)
{
  /* The buffer must reach at least to the end of dmSize, which is read here before anything is
     tested. */
  size_t n;
  TraceEnter("VerifyDevMode");
  n = pdm->dmSize < limit ? pdm->dmSize : limit;
#define HAS(f) (offsetof(DEVMODEW, f) + sizeof(pdm->f) <= n)
  /* Canonize works on dmFields, dmPrintQuality and dmYResolution. The last of these lies furthest
     back, so one test covers all three. */
  if (HAS(dmYResolution))
    Canonize(pdm);
  /* A user-defined paper is let through here, although it is stored as Letter. */
  if (HAS(dmPaperSize) && pdm->dmPaperSize != DMPAPER_LETTER && pdm->dmPaperSize != DMPAPER_LEGAL &&
      pdm->dmPaperSize != DMPAPER_A4 && pdm->dmPaperSize != DMPAPER_USER)
    pdm->dmPaperSize = DMPAPER_LETTER;
  if (HAS(dmPaperLength)) pdm->dmPaperLength = 0;
  if (HAS(dmPaperWidth)) pdm->dmPaperWidth = 0;
  if (HAS(dmScale)) pdm->dmScale = 0;
  if (HAS(dmDefaultSource) && pdm->dmDefaultSource != 0) pdm->dmDefaultSource = 1;
  if (HAS(dmLogPixels)) pdm->dmLogPixels = 204;
  if (HAS(dmBitsPerPel)) pdm->dmBitsPerPel = 1;
  if (HAS(dmOrientation) && pdm->dmOrientation != DMORIENT_PORTRAIT && pdm->dmOrientation != DMORIENT_LANDSCAPE)
    pdm->dmOrientation = DMORIENT_PORTRAIT;
#undef HAS
  TraceLeave("VerifyDevMode");
}

/* -------------------------------------------------------------------------- entry points */

BOOL WINAPI DllInitialize(HINSTANCE hModule, DWORD reason, LPVOID reserved)
{
  (void)reserved;
  /* Thread notifications and detaching leave the module handle alone. */
  if (reason == DLL_PROCESS_ATTACH)
    g_module = hModule;
  return TRUE;
}

BOOL WINAPI DllMain(HINSTANCE hModule, DWORD reason, LPVOID reserved)
{
  /* Both names lead to the same setup, so it does not matter which of them the loader calls. */
  return DllInitialize(hModule, reason, reserved);
}

BOOL WINAPI DevQueryPrintEx(VL_DEVQUERYPRINT_INFO* pDQPInfo)
{
  TraceEnter("DevQueryPrintEx");
  /* The device mode is corrected in place rather than refused, and the answer is TRUE in each
     case. One too short to hold dmFields is left as it is. */
  if (pDQPInfo && pDQPInfo->pDevMode && pDQPInfo->pDevMode->dmSize >= HEADER_END)
    VerifyDevMode(pDQPInfo->pDevMode, pDQPInfo->pDevMode->dmSize);
  TraceLeave("DevQueryPrintEx");
  return TRUE;
}

LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                          PDEVMODEW pdmInput)
{
  (void)hWnd; (void)hPrinter; (void)pDeviceName; (void)pdmOutput; (void)pdmInput;
  /* No dialog is shown; the answer is the size of a whole device mode, 320 bytes. */
  return VL_DEVMODE_TOTAL;
}

BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter)
{
  (void)hWnd; (void)hPrinter;
  return TRUE;
}

BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo)
{
  (void)Level; (void)pDriverUpgradeInfo;
  return TRUE;
}

/* The papers in tenths of a millimetre: Letter and Legal at the fax line's 215 mm, A4 at
 * its own 210 mm. */
static const struct {
  /* The paper ids, sizes and names that DrvDeviceCapabilities returns are all taken from this
     table, so entry i of each list means the same paper. */
  WORD id;
  const WCHAR* name;
  LONG width, length;
} kPapers[3] = {
    {DMPAPER_LETTER, L"Letter", 2150, 2790},
    {DMPAPER_LEGAL, L"Legal", 2150, 3560},
    {DMPAPER_A4, L"A4", 2100, 2970},
};

DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput,
                                   PDEVMODEW pDevMode)
{
  DWORD result = 0;
  int i;
  (void)hPrinter;
  (void)pDevMode;
  TraceEnter("DrvDeviceCapabilities");
  /* For the list queries the result is the number of entries, also when pvOutput is null, so a
     caller can ask once for the count and again with a buffer. The buffer's size is not passed in;
     it must hold the whole list. */
  TakePrinterName(g_printer, pDeviceName);
  switch (iDevCap) {
  case DC_FIELDS:
    /* DM_YRESOLUTION is added because a standard device mode carries it, though the fine default
       does not. */
    result = DEFAULT_FIELDS | DM_YRESOLUTION;
    break;
  case DC_PAPERS:
    if (pvOutput)
      for (i = 0; i < 3; ++i)
        ((WORD*)pvOutput)[i] = kPapers[i].id;
    result = 3;
    break;
  case DC_PAPERSIZE:
    if (pvOutput)
      for (i = 0; i < 3; ++i) {
        ((POINT*)pvOutput)[i].x = kPapers[i].width;
        ((POINT*)pvOutput)[i].y = kPapers[i].length;
      }
    result = 3;
    break;
  case DC_MINEXTENT:
  case DC_MAXEXTENT: {
    /* Width in the low word, length in the high word. */
    LONG width = kPapers[0].width, length = kPapers[0].length;
    /* Width and length are compared separately, so the result need not be an existing paper: the
       minimum is 2100 by 2790, A4's width with Letter's length. The maximum is 2150 by 3560. */
    for (i = 1; i < 3; ++i) {
      if (iDevCap == DC_MINEXTENT) {
        width = kPapers[i].width < width ? kPapers[i].width : width;
        length = kPapers[i].length < length ? kPapers[i].length : length;
      } else {
        width = kPapers[i].width > width ? kPapers[i].width : width;
        length = kPapers[i].length > length ? kPapers[i].length : length;
      }
    }
    result = MAKELONG(width, length);
    break;
  }
  case DC_BINS:
    if (pvOutput)
      ((WORD*)pvOutput)[0] = DMBIN_ONLYONE;
    result = 1;
    break;
  case DC_SIZE:
    result = VL_DEVMODE_PUBLIC;
    break;
  case DC_EXTRA:
    result = VL_DEVMODE_EXTRA;
    break;
  case DC_VERSION:
    result = 0x401;
    break;
  case DC_DRIVER:
    result = 2;
    break;
  case DC_BINNAMES:
    if (pvOutput) {
      /* A bin name takes a fixed slot of 24 wide characters, cleared to its end. */
      memset(pvOutput, 0, 24 * sizeof(WCHAR));
      wcscpy((WCHAR*)pvOutput, L"Default");
    }
    result = 1;
    break;
  case DC_ENUMRESOLUTIONS:
    if (pvOutput) {
      LONG* pairs = (LONG*)pvOutput;
      /* Horizontal and vertical values alternate, and the result counts pairs rather than numbers. */
      pairs[0] = 200; pairs[1] = 200;
      pairs[2] = 200; pairs[3] = 100;
    }
    result = 2;
    break;
  case DC_TRUETYPE:
    result = 1;
    break;
  case DC_PAPERNAMES:
    if (pvOutput)
      for (i = 0; i < 3; ++i) {
        /* Each paper name has a fixed slot of 64 wide characters, so the third name starts at
           character 128. */
        WCHAR* slot = (WCHAR*)pvOutput + 64 * i;
        memset(slot, 0, 64 * sizeof(WCHAR));
        wcscpy(slot, kPapers[i].name);
      }
    result = 3;
    break;
  case DC_ORIENTATION:
    /* The angle in degrees by which a portrait page is turned to give landscape. */
    result = 270;
    break;
  case DC_COPIES:
    result = 500;
    break;
  default: /* DC_DUPLEX, DC_FILEDEPENDENCIES and what the printer does not know */
    result = 0;
    break;
  }
  TraceLeave("DrvDeviceCapabilities");
  return result;
}

static INT_PTR ShowPrompt(HWND hWnd, const char* printer);

/* DrvDocumentProperties for a printer, with the size of the output buffer as the caller
 * stated it. */
static LONG DocProps(const char* printer, HWND hWnd, PDEVMODEW pdmOut, DWORD cbOut, PDEVMODEW pdmIn,
                               DWORD fMode)
{
  /* Takes input first, then prompts, then fills the output, so the output shows what the earlier
     steps stored. The result is 320 for a size query, 1 for a plain transfer, and the prompt's
     IDOK or IDCANCEL when there was one. */
  LONG result = VL_DEVMODE_TOTAL;
  BOOL prompted = FALSE;
  /* An input device mode counts even when DM_IN_BUFFER is not set. */
  if ((fMode & DM_IN_BUFFER) || pdmIn) {
    DEVMODEW input;
    /* The caller's device mode is read, never changed. */
    if (CopyCallerDevMode(pdmIn, &input))
      ConfigureDevMode(printer, &input, sizeof input, CDM_WRITE | CDM_MERGE, CDM_SOURCE_CACHE);
    result = 1;
  }
  if (fMode & DM_IN_PROMPT) {
    result = (LONG)ShowPrompt(hWnd, printer);
    prompted = TRUE;
  }
  /* The output is filled after a cancelled prompt too, with the settings as they stand; the result
     remains the prompt's answer. */
  if (fMode & DM_OUT_BUFFER) {
    if (pdmOut)
      ConfigureDevMode(printer, pdmOut, cbOut, CDM_READ, CDM_SOURCE_CACHE);
    if (!prompted)
      result = 1;
  }
  /* A call without a mode asks for the size, and this overrides the 1 that an input device mode
     may have set above. */
  if (fMode == 0)
    result = VL_DEVMODE_TOTAL;
  return result;
}

LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                  PDEVMODEW pdmInput, DWORD fMode)
{
  LONG result;
  (void)hPrinter;
  TraceEnter("DrvDocumentProperties");
  TakePrinterName(g_printer, pDeviceName);
  /* The output holds what a call without a mode answered. */
  result = DocProps(g_printer, hWnd, pdmOutput, VL_DEVMODE_TOTAL, pdmInput, fMode);
  TraceLeave("DrvDocumentProperties");
  return result;
}

BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode)
{
  BOOL ok = TRUE;
  TraceEnter("DrvConvertDevMode");
  if (!pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    TraceLeave("DrvConvertDevMode");
    return FALSE;
  }
  TakePrinterName(g_printer, pPrinterName);
  if (fMode == VL_CDM_CONVERT) {
    DocProps(g_printer, NULL, pdmOut, 0, pdmIn, DM_IN_BUFFER);
  } else if (fMode == VL_CDM_CONVERT351 || fMode == VL_CDM_DRIVER_DEFAULT) {
    /* Anything from 220 bytes is accepted, but a smaller buffer is answered with the full 320, so
       a caller that follows the answer also gets room for the private bytes. */
    if (*pcbNeeded < VL_DEVMODE_PUBLIC || !pdmOut) {
      *pcbNeeded = VL_DEVMODE_TOTAL;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      ok = FALSE;
    } else {
      /* The private bytes declared are those the buffer has room for, at most 100. */
      const LONG room = *pcbNeeded - VL_DEVMODE_PUBLIC;
      /* A buffer of 250 bytes leaves room for 30, so 30 private bytes are declared and 250 is
         reported back. */
      const WORD extra = (WORD)(room < VL_DEVMODE_EXTRA ? room : VL_DEVMODE_EXTRA);
      /* Both sizes must be in place before DocProps, because ReadCacheInto takes its limits from
         the output itself and a fresh buffer may hold anything. */
      pdmOut->dmSize = VL_DEVMODE_PUBLIC;
      pdmOut->dmDriverExtra = extra;
      DocProps(g_printer, NULL, pdmOut, (DWORD)*pcbNeeded, NULL, DM_OUT_BUFFER);
      /* Set after the copy, which brings the cache's own version numbers, 0x401 and 1. */
      pdmOut->dmSpecVersion = 0x400;
      pdmOut->dmDriverVersion = 2;
      pdmOut->dmSize = VL_DEVMODE_PUBLIC;
      pdmOut->dmDriverExtra = extra;
      *pcbNeeded = VL_DEVMODE_PUBLIC + extra;
    }
  }
  TraceLeave("DrvConvertDevMode");
  return ok;
}

/* ---------------------------------------------------------------------- property sheets */

static INT_PTR PageProc(SHEET_STATE* sheet, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK DevmodeDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
  /* A dialog procedure receives no pointer to its own state, so each kind of sheet has a small
     procedure that names its state and passes the message on to PageProc. */
  return PageProc(&g_docSheet, hDlg, message, wParam, lParam);
}

static INT_PTR CALLBACK DeviceDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
  return PageProc(&g_devSheet, hDlg, message, wParam, lParam);
}

static INT_PTR CALLBACK PromptDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
  return PageProc(&g_promptSheet, hDlg, message, wParam, lParam);
}

static LONG CALLBACK PrinterPropertyCallback(void* param)
{
  (void)param;
  /* Zero asks the common property sheet for no further action. */
  return 0;
}

static void CleanUpPropSheetHandles(HGLOBAL block)
{
  HGLOBAL* handles;
  int i;
  if (!block)
    return;
  handles = (HGLOBAL*)GlobalLock(block);
  if (handles) {
    /* The loop stops before the last place, which holds the block itself; that one is unlocked and
       freed below, after its contents have been used. Places that are still zero are skipped, so a
       partly filled block is accepted. */
    for (i = 0; i < HANDLE_COUNT - 1; ++i)
      if (handles[i]) {
        GlobalUnlock(handles[i]);
        GlobalFree(handles[i]);
      }
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

/* Builds the common property-sheet records of one page and adds them through the sheet's
 * callback; 1 on success, -1 when they cannot be added. */
static LONG AddPage(SHEET_STATE* sheet, VL_PROPSHEETUI_INFO* info, WORD flags, DLGPROC proc)
{
  /* The order must match the casts of records[0] to records[4] below. */
  static const SIZE_T sizes[HANDLE_COUNT - 1] = {sizeof(VL_COMPROPSHEETUI), sizeof(VL_OPTITEM), sizeof(VL_OPTTYPE),
                                                 sizeof(VL_OPTPARAM), sizeof(VL_DLGPAGE)};
  static WCHAR callerName[] = L"Halvern";
  void* records[HANDLE_COUNT - 1] = {0};
  /* Zeroed, so that a place not yet filled reads as no handle during clean-up. */
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HANDLE_COUNT * sizeof(HGLOBAL));
  HGLOBAL* handles = block ? (HGLOBAL*)GlobalLock(block) : NULL;
  VL_COMPROPSHEETUI* cps;
  VL_OPTITEM* item;
  VL_OPTTYPE* type;
  VL_OPTPARAM* param;
  VL_DLGPAGE* page;
  LONG_PTR added = 0;
  DWORD pages = 0;
  int i;
  if (!handles) {
    if (block)
      GlobalFree(block);
    return -1;
  }
  for (i = 0; i < HANDLE_COUNT - 1; ++i) {
    handles[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizes[i]);
    /* The records stay locked until CleanUpPropSheetHandles, because they point at one another and
       the common property sheet is handed their addresses. */
    records[i] = handles[i] ? GlobalLock(handles[i]) : NULL;
  }
  handles[HANDLE_COUNT - 1] = block;
  GlobalUnlock(block);
  /* Checked after the whole round, so that one clean-up call releases whatever was allocated. */
  for (i = 0; i < HANDLE_COUNT - 1; ++i)
    if (!records[i]) {
      CleanUpPropSheetHandles(block);
      return -1;
    }
  cps = (VL_COMPROPSHEETUI*)records[0];
  item = (VL_OPTITEM*)records[1];
  type = (VL_OPTTYPE*)records[2];
  param = (VL_OPTPARAM*)records[3];
  page = (VL_DLGPAGE*)records[4];

  LoadStringW(g_module, IDS_TAB_NAME, sheet->tabName, sizeof sheet->tabName / sizeof sheet->tabName[0]);
  param->cbSize = sizeof *param;
  /* The option item and the page record both lead to the same dialog procedure and template. */
  param->pData = (LPWSTR)(void*)proc;
  param->lParam = IDD_DEVMODE;
  type->cbSize = sizeof *type;
  type->Type = VL_TVOT_PUSHBUTTON;
  type->Count = 1;
  type->pOptParam = param;
  type->Style = 128;
  item->cbSize = sizeof *item;
  item->pName = callerName;
  item->pOptType = type;
  page->cbSize = sizeof *page;
  page->DlgProc = proc;
  page->pTabName = sheet->tabName;
  page->DlgTemplateID = IDD_DEVMODE;
  cps->cbSize = sizeof *cps;
  cps->Flags = flags;
  cps->hInstCaller = g_module;
  cps->pCallerName = callerName;
  cps->pfnCallBack = PrinterPropertyCallback;
  cps->pOptItem = item;
  cps->pDlgPage = page;
  cps->cOptItem = 1;
  cps->cDlgPage = 1;

  /* Without a callback added stays 0, which takes the failure path below. */
  if (info->pfnComPropSheet)
    added = info->pfnComPropSheet(info->hComPropSheet, VL_CPSFUNC_ADD_PCOMPROPSHEETUIW, (LPARAM)cps, (LPARAM)&pages);
  if (!added) {
    char line[64];
    snprintf(line, sizeof line, "ComPropSheetFailed code = %lu\n", (unsigned long)GetLastError());
    WriteToTraceFile(line);
    CleanUpPropSheetHandles(block);
    return -1;
  }
  /* From here the sheet owns the records, and the destroy reason frees them. The state is marked
     active only after success, so a failed start does not block the next one. */
  sheet->handles = block;
  sheet->active = TRUE;
  /* The state is static and may still hold the last sheet's answer; left in place, an old OK could
     store settings when this sheet is destroyed. */
  sheet->result = 0;
  sheet->outcome = 0;
  return 1;
}

static void InfoHeader(LPARAM lParam, const WCHAR* title)
{
  VL_PROPSHEETUI_INFO_HEADER* header = (VL_PROPSHEETUI_INFO_HEADER*)lParam;
  if (!header)
    return;
  header->Flags = VL_PSUIHDRF_NOAPPLYNOW | VL_PSUIHDRF_PROPTITLE;
  /* The pointer is kept in the header, so the title must outlast the call; both callers pass
     string literals. */
  header->pTitle = (LPWSTR)title;
  header->hInst = g_module;
  header->IconID = 0;
}

static void StoreResult(SHEET_STATE* sheet, LPARAM lParam)
{
  const VL_SETRESULT_INFO* set = (const VL_SETRESULT_INFO*)lParam;
  if (set)
    sheet->result = set->Result;
}

/* An output device mode's sizes as its buffer's size allows: the public part, and behind it
 * as many private bytes as fit, at most 100. */
static void PrepareOutput(PDEVMODEW pdm, DWORD cbOut)
{
  /* The buffer must hold at least the two size fields; the callers require 76 bytes. 320 bytes
     give 220 and 100, 250 give 220 and 30, and 100 give 100 and 0. */
  pdm->dmSize = (WORD)(cbOut >= VL_DEVMODE_PUBLIC ? VL_DEVMODE_PUBLIC : cbOut);
  pdm->dmDriverExtra =
      (WORD)(cbOut >= VL_DEVMODE_TOTAL ? VL_DEVMODE_EXTRA : cbOut >= VL_DEVMODE_PUBLIC ? cbOut - VL_DEVMODE_PUBLIC : 0);
}

/* The result of a sheet closed with OK. */
#define CPSUI_OK 1

LONG WINAPI DrvDocumentPropertySheets(VL_PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam)
{
  /* Serves two kinds of call. Without sheet information lParam is a document header, and the
     request is answered at once through DocProps. With it, the common property sheet calls once
     per reason. The -1 stands for failures and for reasons not handled. */
  LONG result = -1;
  TraceEnter("DrvDocumentPropertySheets");
  if (!pPSUIInfo) {
    VL_DOCUMENTPROPERTYHEADER* header = (VL_DOCUMENTPROPERTYHEADER*)lParam;
    if (!header) {
      SetLastError(ERROR_INVALID_PARAMETER);
    } else {
      TakePrinterName(g_printer, header->pszPrinterName);
      if (header->fMode && header->pdmOut) {
        /* A size of 0 states none (Wine's spooler hands on the output's own size field, 0 in a
         * fresh buffer): the output then holds what a call without a mode answered. */
        const DWORD cbOut = header->cbOut ? header->cbOut : VL_DEVMODE_TOTAL;
        if ((header->fMode & DM_OUT_BUFFER) && cbOut < HEADER_END) {
          /* Too small for a device mode's own header. */
          SetLastError(ERROR_INSUFFICIENT_BUFFER);
          result = -1;
        } else {
          /* DocProps reads its limits from the output's size fields, so these are set from the
             stated buffer size first. */
          if (header->fMode & DM_OUT_BUFFER)
            PrepareOutput(header->pdmOut, cbOut);
          result = DocProps(g_printer, NULL, header->pdmOut, cbOut, header->pdmIn, header->fMode);
        }
      } else {
        result = VL_DEVMODE_TOTAL;
      }
    }
    TraceLeave("DrvDocumentPropertySheets");
    return result;
  }
  switch (pPSUIInfo->Reason) {
  case VL_PROPSHEETUI_REASON_INIT: {
    VL_DOCUMENTPROPERTYHEADER* header = (VL_DOCUMENTPROPERTYHEADER*)pPSUIInfo->lParamInit;
    /* There is one state for the document sheet, so a second one is refused until the first has
       been destroyed. */
    if (g_docSheet.active || !header)
      break;
    TakePrinterName(g_docSheet.printer, header->pszPrinterName);
    if (header->pdmIn) {
      DEVMODEW input;
      /* Merged before the page exists, so that WM_INITDIALOG reads the caller's orientation and
         paper back from the stored settings. */
      if (CopyCallerDevMode(header->pdmIn, &input))
        ConfigureDevMode(g_docSheet.printer, &input, sizeof input, CDM_MERGE, CDM_SOURCE_CACHE);
    }
    /* Remembered until the destroy reason, when the output is written; the caller's buffer has to
       last until then. */
    g_docSheet.pdmOut = header->pdmOut;
    g_docSheet.cbOut = header->cbOut ? header->cbOut : VL_DEVMODE_TOTAL;
    result = AddPage(&g_docSheet, pPSUIInfo, VL_CPSUIF_UPDATE_PERMISSION, DevmodeDialogProc);
    break;
  }
  case VL_PROPSHEETUI_REASON_GET_INFO_HEADER:
    InfoHeader(lParam, L"Halvern Systems, Inc.");
    result = 1;
    break;
  case VL_PROPSHEETUI_REASON_SET_RESULT:
    StoreResult(&g_docSheet, lParam);
    result = 1;
    break;
  case VL_PROPSHEETUI_REASON_DESTROY:
    CleanUpPropSheetHandles(g_docSheet.handles);
    g_docSheet.handles = NULL;
    g_docSheet.active = FALSE;
    /* The settings are stored before the output is read, so the output carries the user's choices.
       After a cancel the output is still filled, with the settings as they stand. */
    if (g_docSheet.result == CPSUI_OK)
      ConfigureDevMode(g_docSheet.printer, &g_docSheet.working, sizeof g_docSheet.working, CDM_WRITE,
                       CDM_SOURCE_CACHE);
    if (g_docSheet.pdmOut && g_docSheet.cbOut >= HEADER_END) {
      PrepareOutput(g_docSheet.pdmOut, g_docSheet.cbOut);
      ConfigureDevMode(g_docSheet.printer, g_docSheet.pdmOut, g_docSheet.cbOut, CDM_READ, CDM_SOURCE_CACHE);
    }
    /* Forgotten, so that a further destroy call cannot write to a buffer the caller has taken
       back. */
    g_docSheet.pdmOut = NULL;
    result = 1;
    break;
  default:
    break;
  }
  TraceLeave("DrvDocumentPropertySheets");
  return result;
}

LONG WINAPI DrvDevicePropertySheets(VL_PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam)
{
  LONG result = -1;
  TraceEnter("DrvDevicePropertySheets");
  if (!pPSUIInfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    TraceLeave("DrvDevicePropertySheets");
    return -1;
  }
  switch (pPSUIInfo->Reason) {
  case VL_PROPSHEETUI_REASON_INIT: {
    VL_DEVICEPROPERTYHEADER* header = (VL_DEVICEPROPERTYHEADER*)pPSUIInfo->lParamInit;
    if (!header) {
      SetLastError(ERROR_INVALID_PARAMETER);
      break;
    }
    if (g_devSheet.active)
      break;
    TakePrinterName(g_devSheet.printer, header->pszPrinterName);
    result = AddPage(&g_devSheet, pPSUIInfo, 0, DeviceDialogProc);
    break;
  }
  case VL_PROPSHEETUI_REASON_GET_INFO_HEADER:
    InfoHeader(lParam, L"Halvern");
    result = 1;
    break;
  case VL_PROPSHEETUI_REASON_SET_RESULT:
    StoreResult(&g_devSheet, lParam);
    result = 1;
    break;
  case VL_PROPSHEETUI_REASON_DESTROY:
    CleanUpPropSheetHandles(g_devSheet.handles);
    g_devSheet.handles = NULL;
    g_devSheet.active = FALSE;
    /* Stored only if the page was told to apply; a reset, or a page that was never opened, leaves
       the settings as they were. */
    if (g_devSheet.outcome == PSN_APPLY)
      ConfigureDevMode(g_devSheet.printer, &g_devSheet.working, sizeof g_devSheet.working, CDM_WRITE,
                       CDM_SOURCE_CACHE);
    result = 1;
    break;
  default:
    break;
  }
  TraceLeave("DrvDevicePropertySheets");
  return result;
}

/* The settings page shown by itself: a property sheet of one page, closed with its OK and
 * Cancel buttons; OK stores the settings. IDOK or IDCANCEL. */
static INT_PTR ShowPrompt(HWND hWnd, const char* printer)
{
  PROPSHEETPAGEW page;
  PROPSHEETHEADERW header;
  HPROPSHEETPAGE pages[1];
  WCHAR title[128] = L"";
  INT_PTR shown;
  /* Clears the previous outcome, so a sheet that ends without an apply notification counts as
     cancelled. */
  memset(&g_promptSheet, 0, sizeof g_promptSheet);
  /* Fits because the name comes from g_printer, which has the same size. */
  strcpy(g_promptSheet.printer, printer);
  memset(&page, 0, sizeof page);
  LoadStringW(g_module, IDS_TAB_NAME, g_promptSheet.tabName, sizeof g_promptSheet.tabName / sizeof g_promptSheet.tabName[0]);
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE;
  page.pszTitle = g_promptSheet.tabName;
  page.hInstance = g_module;
  page.pszTemplate = MAKEINTRESOURCEW(IDD_DEVMODE);
  page.pfnDlgProc = PromptDialogProc;
  pages[0] = CreatePropertySheetPageW(&page);
  if (!pages[0])
    return IDCANCEL;
  MultiByteToWideChar(CP_ACP, 0, printer, -1, title, sizeof title / sizeof title[0]);
  memset(&header, 0, sizeof header);
  header.dwSize = sizeof header;
  header.dwFlags = PSH_NOAPPLYNOW;
  header.hwndParent = hWnd;
  header.hInstance = g_module;
  header.pszCaption = title;
  header.nPages = 1;
  header.phpage = pages;
  shown = PropertySheetW(&header);
  /* The call is modal and returns after the sheet has closed; a negative value means it could not
     be shown. The page's procedure has set the outcome by then. */
  if (shown >= 0 && g_promptSheet.outcome == PSN_APPLY) {
    ConfigureDevMode(printer, &g_promptSheet.working, sizeof g_promptSheet.working, CDM_WRITE, CDM_SOURCE_CACHE);
    return IDOK;
  }
  return IDCANCEL;
}

/* ---------------------------------------------------------------------- settings page */

static void InitBitmapControl(HWND hDlg, int id)
{
  /* Swaps the template's placeholder for a disabled owner-drawn button in the same place. The id
     is kept because it also names the bitmap: WM_DRAWITEM passes it on to DrawBitmapControl. */
  HWND picture = GetDlgItem(hDlg, id);
  RECT rect;
  if (!picture)
    return;
  GetWindowRect(picture, &rect);
  /* CreateWindowExW expects a child's position in the parent's client coordinates, while
     GetWindowRect gives screen coordinates; the rectangle is converted as two points. */
  MapWindowPoints(NULL, hDlg, (POINT*)&rect, 2);
  DestroyWindow(picture);
  CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, hDlg, (HMENU)(INT_PTR)id, g_module, NULL);
}

static void DrawBitmapControl(HWND hDlg, HDC hdc, int id, const RECT* rect)
{
  /* A bitmap resource starts directly with its info header, followed by the colour table and the
     rows. The sizes read from it are compared with the resource's size before the data behind them
     is used. */
  HRSRC found = FindResourceW(g_module, MAKEINTRESOURCEW(id), (LPCWSTR)RT_BITMAP);
  HGLOBAL loaded = found ? LoadResource(g_module, found) : NULL;
  const BYTE* bits = loaded ? (const BYTE*)LockResource(loaded) : NULL;
  const DWORD size = found ? SizeofResource(g_module, found) : 0;
  const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)bits;
  /* Room for the largest table accepted below, 256 colours. The table is copied here because its
     entries are changed before drawing. */
  BYTE info[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)];
  RGBQUAD* colours;
  DWORD depth, count, i, headerBytes;
  COLORREF face;
  (void)hDlg;
  if (!bits || size < sizeof(BITMAPINFOHEADER) || bih->biSize < sizeof(BITMAPINFOHEADER) || bih->biSize > size)
    return;
  /* Only bitmaps with a colour table, up to 8 bits per pixel, are drawn. The table is taken at
     full length whatever biClrUsed says, so 4 bits mean 16 entries, or 64 bytes. */
  depth = (DWORD)bih->biPlanes * bih->biBitCount;
  if (depth == 1)
    count = 2;
  else if (depth >= 2 && depth <= 4)
    count = 16;
  else if (depth >= 5 && depth <= 8)
    count = 256;
  else
    return;
  headerBytes = bih->biSize + count * sizeof(RGBQUAD);
  if (headerBytes > size || bih->biWidth <= 0 || bih->biHeight == 0)
    return;
  /* The bitmap's light grey is the button face of the colour scheme in use. */
  memcpy(info, bih, sizeof(BITMAPINFOHEADER));
  ((BITMAPINFOHEADER*)info)->biSize = sizeof(BITMAPINFOHEADER);
  ((BITMAPINFOHEADER*)info)->biClrUsed = 0;
  colours = (RGBQUAD*)(info + sizeof(BITMAPINFOHEADER));
  memcpy(colours, bits + bih->biSize, count * sizeof(RGBQUAD));
  face = GetSysColor(COLOR_BTNFACE);
  for (i = 0; i < count; ++i)
    if (colours[i].rgbRed == 192 && colours[i].rgbGreen == 192 && colours[i].rgbBlue == 192) {
      colours[i].rgbRed = GetRValue(face);
      colours[i].rgbGreen = GetGValue(face);
      colours[i].rgbBlue = GetBValue(face);
    }
  {
    /* A negative height marks a bitmap stored from the top row down; the number of rows is its
       absolute value. */
    const LONG height = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
    /* Rows are padded to whole groups of 4 bytes: 50 pixels at 4 bits are 200 bits, which take 7
       groups or 28 bytes. */
    const DWORD stride = (((DWORD)bih->biWidth * depth + 31) / 32) * 4;
    /* Compared by division, so that a large height cannot overflow a product of rows and bytes. */
    if ((DWORD)height > (size - headerBytes) / stride)
      return;
    SetDIBitsToDevice(hdc, rect->left, rect->top, (DWORD)bih->biWidth, (DWORD)height, 0, 0, 0, (UINT)height,
                      bits + headerBytes, (const BITMAPINFO*)info, DIB_RGB_COLORS);
  }
}

static void Changed(HWND hDlg)
{
  /* The page's parent is the property sheet, which is told that this page now has changes to
     apply. */
  HWND sheet = GetParent(hDlg);
  if (sheet)
    SendMessageW(sheet, PSM_CHANGED, (WPARAM)hDlg, 0);
}

static INT_PTR PageProc(SHEET_STATE* sheet, HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
  /* The controls change sheet->working and nothing is stored here; the code that opened the sheet
     does that once it has closed. */
  switch (message) {
  case WM_INITDIALOG: {
    WCHAR text[64];
    HWND list = GetDlgItem(hDlg, IDC_RESOLUTION);
    int paperId;
    sheet->outcome = 0;
    InitBitmapControl(hDlg, IDB_LETTER);
    InitBitmapControl(hDlg, IDB_LEGAL);
    InitBitmapControl(hDlg, IDB_A4);
    memset(&sheet->working, 0, sizeof sheet->working);
    /* ReadCacheInto copies no more than this size, so it must be set before the read.
       dmDriverExtra stays 0 because working has no room for private bytes. */
    sheet->working.dmSize = VL_DEVMODE_PUBLIC;
    ConfigureDevMode(sheet->printer, &sheet->working, sizeof sheet->working, CDM_READ, CDM_SOURCE_CACHE);
    paperId = sheet->working.dmPaperSize == DMPAPER_LEGAL ? IDC_LEGAL
              : sheet->working.dmPaperSize == DMPAPER_A4  ? IDC_A4
                                                          : IDC_LETTER;
    /* Clears every button between the first and last id and checks one, so the ids of each group
       must run without a gap. */
    CheckRadioButton(hDlg, IDC_LETTER, IDC_A4, paperId);
    /* Posted with an lParam of 0, which the WM_COMMAND branch tells apart from a user's click: the
       working copy is set, but no change is reported. */
    PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(paperId, BN_CLICKED), 0);
    {
      const int orientId = sheet->working.dmOrientation == DMORIENT_PORTRAIT ? IDC_PORTRAIT : IDC_LANDSCAPE;
      CheckRadioButton(hDlg, IDC_PORTRAIT, IDC_LANDSCAPE, orientId);
      PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(orientId, BN_CLICKED), 0);
    }
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    LoadStringW(g_module, IDS_STANDARD, text, 64);
    /* Standard is added before fine, so the list positions equal the resolution bit used below and
       in the selection handler. */
    SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)text);
    LoadStringW(g_module, IDS_FINE, text, 64);
    SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)text);
    SendMessageW(list, CB_SETCURSEL, (WPARAM)GetResolBit(&sheet->working), 0);
    return TRUE;
  }
  case WM_COMMAND: {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_RESOLUTION && code == CBN_SELCHANGE) {
      const LRESULT sel = SendDlgItemMessageW(hDlg, IDC_RESOLUTION, CB_GETCURSEL, 0, 0);
      /* A negative answer means that nothing is selected; the resolution then stays as it is. */
      if (sel >= 0) {
        SetResolBit(&sheet->working, (int)sel);
        Changed(hDlg);
      }
    } else if (code == BN_CLICKED) {
      switch (id) {
      case IDC_PORTRAIT: sheet->working.dmOrientation = DMORIENT_PORTRAIT; break;
      case IDC_LANDSCAPE: sheet->working.dmOrientation = DMORIENT_LANDSCAPE; break;
      case IDC_LETTER: sheet->working.dmPaperSize = DMPAPER_LETTER; break;
      case IDC_LEGAL: sheet->working.dmPaperSize = DMPAPER_LEGAL; break;
      case IDC_A4: sheet->working.dmPaperSize = DMPAPER_A4; break;
      default: return FALSE;
      }
      /* A user's click (not the page's own posted one) is a change. */
      if (lParam)
        Changed(hDlg);
    }
    return FALSE;
  }
  case WM_NOTIFY: {
    const NMHDR* header = (const NMHDR*)lParam;
    if (header && (header->code == PSN_APPLY || header->code == PSN_RESET)) {
      /* Kept for the code that stores the settings after closing; the last notification counts. */
      sheet->outcome = header->code;
      /* A dialog procedure's return value only says that the message was handled, so the answer to
         the notification itself goes into this window slot. */
      SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    }
    return FALSE;
  }
  case WM_DRAWITEM: {
    const DRAWITEMSTRUCT* item = (const DRAWITEMSTRUCT*)lParam;
    if (item && item->CtlType == ODT_BUTTON) {
      /* The control's id doubles as the bitmap's resource id, as set up by InitBitmapControl. */
      DrawBitmapControl(hDlg, item->hDC, (int)item->CtlID, &item->rcItem);
      return TRUE;
    }
    return FALSE;
  }
  default:
    return FALSE;
  }
}
