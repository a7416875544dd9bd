// Loads the product identity library by name, as the printer installer and the line steward
// do, and reads every text and the version resource.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "prodids.h"

namespace {

// Unloads in the destructor, so the library is released even when a failed ASSERT returns early
// from a test body. A failed load leaves h null, which each test checks first.
struct Library {
    HMODULE h = LoadLibraryA("VLPROD32");
    ~Library() { if (h) FreeLibrary(h); }
};

// With a buffer size of 0, LoadStringW stores a pointer to the resource text itself in p and
// returns its length. That text need not be null-terminated, so the string is built from pointer
// and length. A missing id gives 0 and so an empty string, just as an empty text would.
std::wstring LoadWide(HMODULE h, UINT id)
{
    const wchar_t* p = nullptr;
    int n = LoadStringW(h, id, reinterpret_cast<LPWSTR>(&p), 0);
    return n > 0 ? std::wstring(p, n) : std::wstring();
}

TEST(ProductStrings, EveryTextByIdAsShipped)
{
    Library lib;
    ASSERT_NE(lib.h, nullptr) << GetLastError();
    const struct { UINT id; const wchar_t* text; } table[] = {
        {PROD_NAME, L"Vellora"},
        {PROD_VERSION, L"Version 4.5.3"},
        {PROD_RELEASE_DATE, L"October 20, 1999"},
        {PROD_RELEASE_LABEL, L"Harbor Lane Release"},
        {PROD_REGISTRY_PATH, L"Software\\Halvern Systems\\Vellora Liaison\\4.5\\"},
        {PROD_NAME_REGISTERED, L"Vellora\u00AE"},
        {PROD_EDITION, L"Liaison"},
        {PROD_FULL_TITLE, L"Vellora Liaison 4.5"},
    };
    for (const auto& row : table)
        EXPECT_EQ(LoadWide(lib.h, row.id), row.text) << "string " << row.id;

    // The identity code is fixed for the build and non-empty; no other ids are defined.
    EXPECT_FALSE(LoadWide(lib.h, PROD_IDENTITY_CODE).empty());
    // These are the gaps between the defined ids, and 15, the one just past the last.
    for (UINT id : {8u, 10u, 11u, 12u, 13u, 15u})
        EXPECT_TRUE(LoadWide(lib.h, id).empty()) << "string " << id;
}

TEST(ProductStrings, AnsiTextsInTheWesternCodePage)
{
    Library lib;
    ASSERT_NE(lib.h, nullptr);
    char buf[64] = {};
    // LoadStringA converts to the system's ANSI code page, so the single byte AE expected below
    // depends on that page being a Western one.
    ASSERT_GT(LoadStringA(lib.h, PROD_NAME_REGISTERED, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Vellora\xAE");
    ASSERT_GT(LoadStringA(lib.h, PROD_REGISTRY_PATH, buf, sizeof buf), 0);
    EXPECT_EQ(buf[strlen(buf) - 1], '\\');
}

// The splash pictures load as bitmaps of their size and are drawn (not one colour).
TEST(ProductPictures, SplashBitmapsLoadByNumber)
{
    Library lib;
    ASSERT_NE(lib.h, nullptr);
    const struct { WORD id; LONG width, height; } pictures[] = {{2000, 300, 70}, {2001, 300, 36}};
    for (const auto& p : pictures) {
        HBITMAP bmp = LoadBitmapA(lib.h, MAKEINTRESOURCEA(p.id));
        ASSERT_NE(bmp, nullptr) << "bitmap " << p.id;
        BITMAP info = {};
        GetObjectA(bmp, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, p.width) << p.id;
        EXPECT_EQ(info.bmHeight, p.height) << p.id;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        // The corner pixel is the reference colour. Sampling every third pixel gives 100 x 24 =
        // 2400 samples for the 300 x 70 picture and 100 x 12 = 1200 for the 300 x 36 one; more
        // than 100 must differ.
        const COLORREF first = GetPixel(dc, 0, 0);
        int differing = 0;
        for (int y = 0; y < p.height; y += 3)
            for (int x = 0; x < p.width; x += 3)
                differing += GetPixel(dc, x, y) != first;
        // The bitmap has to leave the device context before DeleteObject can free it.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
        EXPECT_GT(differing, 100) << "bitmap " << p.id << " shows something";
    }
}

TEST(ProductVersion, ReadWithTheVersionFunctions)
{
    Library lib;
    ASSERT_NE(lib.h, nullptr);
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(lib.h, path, MAX_PATH), 0u);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, data.data()));

    // Points into data, as tr and the queried values do, so data must outlive them.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
    // MAKELONG takes the low word first: (5, 4) is 4.5 and (1030, 3) is 3.1030, together
    // 4.5.3.1030.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(5, 4));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1030, 3));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(5, 4));
    EXPECT_EQ(HIWORD(fixed->dwProductVersionLS), 3);

    struct { WORD lang, cp; }* tr = nullptr;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr), &len));
    char key[80];
    auto query = [&](const char* name) {
        // The string table's key is the language and code page in hex, four digits each: 0x0409
        // with 0x04e4 gives 040904e4.
        wsprintfA(key, "\\StringFileInfo\\%04x%04x\\%s", tr->lang, tr->cp, name);
        char* value = nullptr;
        UINT n = 0;
        return VerQueryValueA(data.data(), key, reinterpret_cast<void**>(&value), &n) ? std::string(value) : std::string();
    };
    EXPECT_EQ(query("InternalName"), "VLPROD32");
    EXPECT_EQ(query("FileVersion"), "4.5.3.1030");
    EXPECT_EQ(query("ProductVersion"), "4.5.3");
}

} // namespace
