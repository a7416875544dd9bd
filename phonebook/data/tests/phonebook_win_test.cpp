// The Windows half of the phone-book data library: the group label from the library's own
// string table and the default phone book kept in the configuration store.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>

#include "phonebook.h"

#include <string>
#include <vlpcfg.h>

namespace {

const char kConfigRoot[] = "Software\\Halvern Systems\\Vellora Liaison\\4.5 Tests\\vlpext32";

std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name;
}

}  // namespace

TEST(PhoneBookWindows, GroupLabelComesFromTheLibraryItself)
{
    // The program's own string 1 (if any) is not the label: the library reads its own table.
    const CString label = CPhoneGroupItem::GetGroupLabel();
    EXPECT_FALSE(label.IsEmpty());
    EXPECT_LE(label.GetLength(), 31);
    char own[64] = "";
    HMODULE library = GetModuleHandleA("VLPEXT32.dll");
    ASSERT_NE(nullptr, library);
    LoadStringA(library, 1, own, sizeof own);
    EXPECT_STREQ(own, label);
}

TEST(PhoneBookWindows, DefaultPhoneBookThroughTheConfigurationStore)
{
    SetEnvironmentVariableA("VL_CONFIG_ROOT", kConfigRoot);
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);

    CPhoneFile none;
    EXPECT_EQ(0, none.OpenDefault());   // no default yet

    const std::string path = TempPath("vlpext-default.pbk");
    CPhoneFile pb;
    ASSERT_EQ(1, pb.New(path.c_str()));
    pb.AddRecord(new CPhoneEntryItem);
    ASSERT_EQ(1, pb.Save(nullptr));
    EXPECT_EQ(1, pb.SetDefault());
    EXPECT_EQ(pb.GetPathName(), GetConfigString(PBK_CFGSTR_DEFAULT_PHONEBOOK, 0));

    CPhoneFile again;
    ASSERT_EQ(1, again.OpenDefault());
    EXPECT_EQ(pb.GetPathName(), again.GetPathName());
    EXPECT_NE(nullptr, again.GetRecord(1));

    pb.Close(0);
    again.Close(1);
    EXPECT_EQ(0, again.OpenDefault());   // the default names no readable phone book now
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, kConfigRoot);
}
