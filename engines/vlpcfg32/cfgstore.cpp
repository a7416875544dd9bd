// Registry layer of the configuration store (see cfgstore.h for the layout).
#include "cfgstore.h"

#include <stdio.h>
#include <string.h>
#include <vector>

#include "cfgids.h"
#include "prodids.h"

namespace vlcfg {
namespace {

// Used only when VLPROD32 cannot be loaded: the same text as its string PROD_REGISTRY_PATH,
// so that the store still finds its values.
const char kFallbackProductPath[] = "Software\\Halvern Systems\\Vellora Liaison\\4.5\\";
const char kOptionsKey[] = "Config\\Options";
const char kStringsKey[] = "Config\\Strings";

// Owns one registry handle and closes it when the object goes out of scope, so the early returns
// in the functions below need no clean-up. Copying is deleted because two copies would close the
// same handle twice. Use one object per Open or Create: a second call would overwrite the handle
// still held.
class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { if (h_) RegCloseKey(h_); }

    bool Open(HKEY root, const std::string& path, REGSAM access)
    {
        return RegOpenKeyExA(root, path.c_str(), 0, access, &h_) == ERROR_SUCCESS;
    }
    bool Create(HKEY root, const std::string& path)
    {
        LONG rc = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &h_, nullptr);
        // Registry calls return their error code instead of setting the last error, so it is
        // passed on here for callers that report only true or false.
        if (rc != ERROR_SUCCESS) {
            h_ = nullptr;
            SetLastError(static_cast<DWORD>(rc));
            return false;
        }
        return true;
    }
    HKEY get() const { return h_; }

private:
    HKEY h_ = nullptr;
};

// Options and strings are stored under their id in decimal: id 12 is the value named "12".
std::string IdName(int id)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%d", id);
    return buf;
}

std::string WideToAnsi(const wchar_t* text, int length)
{
    if (length <= 0)
        return std::string();
    // The first call only measures. With an explicit length the count includes no terminator, so
    // the string is sized to exactly n bytes.
    int n = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, &out[0], n, nullptr, nullptr);
    return out;
}

HMODULE ProductLibrary()
{
    // Loaded on first use and kept for the life of the process.
    static HMODULE library = LoadLibraryA("VLPROD32");
    return library;
}

bool ReadDword(HKEY root, const std::string& path, const char* name, uint32_t& value)
{
    Key key;
    if (!key.Open(root, path, KEY_QUERY_VALUE))
        return false;
    DWORD type = 0, data = 0, size = sizeof data;
    // A value of another type or size counts as absent, which makes the callers fall back to their
    // default.
    if (RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size)
            != ERROR_SUCCESS
        || type != REG_DWORD || size != sizeof data)
        return false;
    value = data;
    return true;
}

// A stored text, when it is a string value of at most CFG_MAX_TEXT_LENGTH characters.
bool ReadText(HKEY root, const std::string& path, const char* name, std::string& text)
{
    Key key;
    if (!key.Open(root, path, KEY_QUERY_VALUE))
        return false;
    // The two spare bytes hold one character over the limit and a terminator. A text one too long
    // is thus read whole and refused by the length check below, while anything longer already
    // fails the query with ERROR_MORE_DATA.
    std::vector<char> data(CFG_MAX_TEXT_LENGTH + 2);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    LONG rc = RegQueryValueExA(key.get(), name, nullptr, &type,
                               reinterpret_cast<BYTE*>(data.data()), &size);
    // A REG_EXPAND_SZ text is accepted but returned as stored, with its %NAME% parts unexpanded.
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The data may or may not carry its terminator; the text ends at the first NUL.
    size_t length = strnlen(data.data(), size);
    if (length > CFG_MAX_TEXT_LENGTH)
        return false;
    text.assign(data.data(), length);
    return true;
}

bool WriteDword(HKEY root, const std::string& path, const char* name, uint32_t value)
{
    Key key;
    if (!key.Create(root, path))
        return false;
    DWORD data = value;
    LONG rc = RegSetValueExA(key.get(), name, 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&data), sizeof data);
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return false;
    }
    return true;
}

bool WriteText(HKEY root, const std::string& path, const char* name, const char* text)
{
    // Null is stored as an empty text; the value is not deleted, so a later read finds the empty
    // text and not the default.
    if (!text)
        text = "";
    size_t length = strlen(text);
    // The same limit as in ReadText, so that whatever is written can be read back.
    if (length > CFG_MAX_TEXT_LENGTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    Key key;
    if (!key.Create(root, path))
        return false;
    LONG rc = RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>(length + 1));
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return false;
    }
    return true;
}

// The full path of a private subkey, or false when the subkey or name is unusable.
bool PrivatePath(const char* subkey, const char* name, std::string& path)
{
    // The root path ends in a backslash, so a subkey starting with one would double it. An empty
    // name is allowed and means the key's unnamed value.
    if (!subkey || !*subkey || subkey[0] == '\\' || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    path = RootPath() + subkey;
    return true;
}

}  // namespace

std::string RootPath()
{
    char buf[512];
    DWORD n = GetEnvironmentVariableA("VL_CONFIG_ROOT", buf, sizeof buf);
    std::string path;
    // The call returns 0 when the variable is missing and the needed size when the buffer is too
    // small; in both cases the product's own path is used.
    if (n > 0 && n < sizeof buf) {
        path.assign(buf, n);
    } else {
        path = ProductString(PROD_REGISTRY_PATH);
        if (path.empty())
            path = kFallbackProductPath;
    }
    // Brings either source to one form, without leading backslashes and with one at the end:
    // "\Software\X" becomes "Software\X\". Callers append subkeys directly and rely on this.
    while (!path.empty() && path[0] == '\\')
        path.erase(0, 1);
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

std::string ProgramFolder()
{
    HMODULE self = nullptr;
    // Looks up the module that contains this very function, so inside a DLL the result is the
    // DLL's folder, not that of the running program. The reference count is left alone, so there
    // is nothing to release.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ProgramFolder), &self);
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(self, buf, sizeof buf);
    // A count equal to the buffer size means the path was cut off.
    if (n == 0 || n >= sizeof buf)
        return std::string();
    std::string path(buf, n);
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Nothing is cached: each call reads the registry again, so a change made by another process is
// seen at the next call. An unknown id gives 0, which looks the same as a stored 0.
uint32_t GetOption(int id)
{
    if (!CfgIsOptionId(id))
        return 0;
    uint32_t value = 0;
    if (ReadDword(HKEY_LOCAL_MACHINE, RootPath() + kOptionsKey, IdName(id).c_str(), value))
        return value;
    return CfgOptionDefault(id);
}

bool SetOption(int id, uint32_t value)
{
    if (!CfgIsOptionId(id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return WriteDword(HKEY_LOCAL_MACHINE, RootPath() + kOptionsKey, IdName(id).c_str(), value);
}

std::string StringDefault(int id)
{
    const CFG_STRING_DEFAULT* row = CfgFindString(id);
    if (!row)
        return std::string();
    std::string text = row->text;
    if (row->rule == CFG_DEFAULT_IN_PROGRAM_DIR) {
        // Without the folder, the bare name would be resolved against the current directory, so no
        // default is given.
        std::string folder = ProgramFolder();
        if (folder.empty())
            return std::string();
        text = folder + text;
        if (row->kind == CFG_KIND_COMMAND && text.find(' ') != std::string::npos)
            text = '"' + text + '"';
    }
    // Asking for a default folder also creates it, but only its last level. The result is ignored,
    // so the path is returned even when it could not be made.
    if (row->kind == CFG_KIND_FOLDER && !text.empty())
        CreateDirectoryA(text.c_str(), nullptr);  // an existing folder is fine
    return text;
}

std::string GetString(int id)
{
    if (!CfgIsStringId(id))
        return std::string();
    std::string text;
    // A stored empty text counts as a value and hides the default.
    if (ReadText(HKEY_LOCAL_MACHINE, RootPath() + kStringsKey, IdName(id).c_str(), text))
        return text;
    return StringDefault(id);
}

bool SetString(int id, const char* text)
{
    if (!CfgIsStringId(id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return WriteText(HKEY_LOCAL_MACHINE, RootPath() + kStringsKey, IdName(id).c_str(), text);
}

bool Flush()
{
    Key key;
    if (!key.Open(HKEY_LOCAL_MACHINE, RootPath(), KEY_QUERY_VALUE))
        return true;  // nothing was ever stored
    return RegFlushKey(key.get()) == ERROR_SUCCESS;
}

// Unlike the numbered options, the caller picks the root key here. The fallback also covers an
// unusable subkey or name.
uint32_t GetPrivateOption(HKEY root, const char* subkey, const char* name, uint32_t fallback)
{
    std::string path;
    uint32_t value = 0;
    if (PrivatePath(subkey, name, path) && ReadDword(root, path, name, value))
        return value;
    return fallback;
}

bool SetPrivateOption(HKEY root, const char* subkey, const char* name, uint32_t value)
{
    std::string path;
    return PrivatePath(subkey, name, path) && WriteDword(root, path, name, value);
}

std::string GetPrivateString(HKEY root, const char* subkey, const char* name, const char* fallback)
{
    std::string path, text;
    if (PrivatePath(subkey, name, path) && ReadText(root, path, name, text))
        return text;
    // A std::string must not be built from a null pointer, so a null fallback becomes an empty
    // text.
    return fallback ? std::string(fallback) : std::string();
}

bool SetPrivateString(HKEY root, const char* subkey, const char* name, const char* value)
{
    std::string path;
    return PrivatePath(subkey, name, path) && WriteText(root, path, name, value);
}

std::string ProductString(int id)
{
    HMODULE library = ProductLibrary();
    if (!library || id <= 0 || id > 0xFFFF)
        return std::string();
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself instead of
    // copying it. That text has no terminator, so the returned length must go with it.
    int length = LoadStringW(library, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
    return WideToAnsi(text, length);
}

std::string ProfileKey()
{
    std::string key = RootPath();
    static const char prefix[] = "Software\\";
    const size_t n = sizeof prefix - 1;
    // The prefix is matched without regard to case and dropped only when something follows it:
    // "Software\X\Y\" gives "X\Y", while "Software\" alone gives "Software".
    if (key.size() > n && _strnicmp(key.c_str(), prefix, n) == 0)
        key.erase(0, n);
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    return key;
}

}  // namespace vlcfg
