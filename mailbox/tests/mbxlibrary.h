// The mailbox library loaded per test, after the test has seeded its database: the library
// finds its database and fills its name cache when it is loaded.
#pragma once

#include <memory>

#include "mbxtestdb.h"
#include "vlmbox.h"

namespace mbxtest {

// ---- The library, loaded per test -------------------------------------------------------

struct Library {
    // Null until Load gets the DLL. The destructor tests it, so an object that was never loaded,
    // or whose load failed, releases nothing.
    HMODULE module = nullptr;
// Each pointer takes its type from the global declaration of the function, so a signature changed
// there changes here too. The leading :: is needed because the member has the same name as the
// function.
#define MBX_FN(name) decltype(&::name) name = nullptr
    MBX_FN(ManageMailboxes);
    MBX_FN(ValidatePassword);
    MBX_FN(IsMailboxFileValid);
    MBX_FN(HaveMailboxesChanged);
    MBX_FN(GetFapiAccessHandle);
    MBX_FN(GetDefaultMailboxNumber);
    MBX_FN(IsValidMBNumber);
    MBX_FN(GetMailboxCount);
    MBX_FN(GetMailboxNumbers);
    MBX_FN(GetMailboxType);
    MBX_FN(GetMailboxName);
    MBX_FN(GetMailboxNotifyFaxEnabled);
    MBX_FN(GetMailboxNotifyFaxType);
    MBX_FN(GetMailboxNotifyFaxFailEnabled);
    MBX_FN(GetMailboxNotifyFaxPeriodMethod);
    MBX_FN(GetMailboxNotifyFaxPeriod);
    MBX_FN(GetMailboxForwardFaxEnabled);
    MBX_FN(GetMailboxNotifyFaxRetries);
    MBX_FN(GetMailboxNotifyPagerEnabled);
    MBX_FN(GetMailboxNotifyPagerFailEnabled);
    MBX_FN(GetMailboxNotifyFaxNumber);
    MBX_FN(GetMailboxNotifyFaxLogo);
    MBX_FN(GetMailboxNotifyFaxSender);
    MBX_FN(GetMailboxNotifyFaxSubject);
    MBX_FN(GetMailboxNotifyPagerNumber);
    MBX_FN(SetMailboxNotifyFaxEnabled);
    MBX_FN(SetMailboxNotifyFaxFailEnabled);
    MBX_FN(SetMailboxForwardFaxEnabled);
    MBX_FN(SetMailboxNotifyPagerEnabled);
    MBX_FN(SetMailboxNotifyPagerFailEnabled);
    MBX_FN(SetMailboxNotifyFaxRetries);
    MBX_FN(SetMailboxNotifyFaxNumber);
    MBX_FN(SetMailboxNotifyFaxLogo);
    MBX_FN(SetMailboxNotifyFaxSender);
    MBX_FN(SetMailboxNotifyFaxSubject);
    MBX_FN(SetMailboxNotifyPagerNumber);
#undef MBX_FN

    // False when the DLL cannot be loaded or any one export is not found. In the second case the
    // module stays loaded until the destructor runs. A function added to the MBX_FN list needs an
    // MBX_BIND line as well, otherwise its pointer stays null while Load still answers true.
    bool Load()
    {
        module = LoadLibraryA("VLMBOX32.dll");
        if (!module)
            return false;
        bool all = true;
// The lookup stands to the left of &&, so it is made even after an earlier one failed; the other
// way round, the first failure would leave all later pointers null.
#define MBX_BIND(name) \
    all = (name = reinterpret_cast<decltype(name)>(GetProcAddress(module, #name))) != nullptr && all
        MBX_BIND(ManageMailboxes); MBX_BIND(ValidatePassword); MBX_BIND(IsMailboxFileValid); MBX_BIND(HaveMailboxesChanged);
        MBX_BIND(GetFapiAccessHandle); MBX_BIND(GetDefaultMailboxNumber); MBX_BIND(IsValidMBNumber);
        MBX_BIND(GetMailboxCount); MBX_BIND(GetMailboxNumbers); MBX_BIND(GetMailboxType);
        MBX_BIND(GetMailboxName); MBX_BIND(GetMailboxNotifyFaxEnabled);
        MBX_BIND(GetMailboxNotifyFaxType); MBX_BIND(GetMailboxNotifyFaxFailEnabled);
        MBX_BIND(GetMailboxNotifyFaxPeriodMethod); MBX_BIND(GetMailboxNotifyFaxPeriod);
        MBX_BIND(GetMailboxForwardFaxEnabled); MBX_BIND(GetMailboxNotifyFaxRetries);
        MBX_BIND(GetMailboxNotifyPagerEnabled); MBX_BIND(GetMailboxNotifyPagerFailEnabled);
        MBX_BIND(GetMailboxNotifyFaxNumber); MBX_BIND(GetMailboxNotifyFaxLogo);
        MBX_BIND(GetMailboxNotifyFaxSender); MBX_BIND(GetMailboxNotifyFaxSubject);
        MBX_BIND(GetMailboxNotifyPagerNumber); MBX_BIND(SetMailboxNotifyFaxEnabled);
        MBX_BIND(SetMailboxNotifyFaxFailEnabled); MBX_BIND(SetMailboxForwardFaxEnabled);
        MBX_BIND(SetMailboxNotifyPagerEnabled); MBX_BIND(SetMailboxNotifyPagerFailEnabled);
        MBX_BIND(SetMailboxNotifyFaxRetries); MBX_BIND(SetMailboxNotifyFaxNumber);
        MBX_BIND(SetMailboxNotifyFaxLogo); MBX_BIND(SetMailboxNotifyFaxSender);
        MBX_BIND(SetMailboxNotifyFaxSubject); MBX_BIND(SetMailboxNotifyPagerNumber);
#undef MBX_BIND
        return all;
    }

    // The pointers must not be called after this. FreeLibrary gives back one reference, so the DLL
    // starts afresh at the next load only if nothing else holds it.
    ~Library()
    {
        if (module)
            FreeLibrary(module);
    }
};

// ---- Fixture ----------------------------------------------------------------------------

class LibraryTest : public MailboxDbTest
{
protected:
    // The library goes first, so that no file it may hold open in the data folder hinders the base
    // class in removing that folder.
    void TearDown() override
    {
        lib.reset();
        MailboxDbTest::TearDown();
    }

    // A second call in the same test unloads before it loads: reset destroys the old Library, and
    // constructing the new one loads nothing until Load. ASSERT_TRUE leaves only this function, so
    // the calling test runs on after a failed load.
    void LoadLibraryNow()
    {
        lib.reset(new Library);
        ASSERT_TRUE(lib->Load());
    }

    std::unique_ptr<Library> lib;
};

}  // namespace mbxtest
