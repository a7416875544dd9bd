// The identifier table: the numbers the components agree on and the defaults the store
// answers for identifiers never set.
#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "cfgids.h"

namespace {

// The numbers are written out rather than taken from the header because they are also persistent
// names: option 100 is stored as the registry value "100", so renumbering a constant would cut
// programs off from values already saved.
TEST(ConfigIds, NumbersTheComponentsAgreeOn)
{
    EXPECT_EQ(CFG_AUTO_ANSWER, 100);
    EXPECT_EQ(CFG_VOICE_FEATURES, 1300);
    EXPECT_EQ(CFG_HIDE_ABOUT, 1301);
    EXPECT_EQ(CFG_WORK_OFFLINE, 1407);
    EXPECT_EQ(CFG_RING_PATTERN3_USED, 1509);
    EXPECT_EQ(CFGSTR_PROGRAM_DIR, 10000);
    EXPECT_EQ(CFGSTR_DATA_DIR, 10400);
    EXPECT_EQ(CFGSTR_LINESTEWARD_COMMAND, 10800);
    EXPECT_EQ(CFGSTR_VIEWER_PROGRAM, 10804);
    EXPECT_EQ(CFGSTR_SUPERVISOR_PASSWORD, 11000);
    EXPECT_EQ(CFGSTR_RING_RESPONSE3, 11209);
    EXPECT_STREQ(CFGKEY_PHONE, "Phone");
    EXPECT_STREQ(CFGKEY_UTILITYCFG, "UtilityCfg");
}

TEST(ConfigIds, EveryRowIsWellFormed)
{
    for (const auto& row : g_cfgOptionDefaults) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(strncmp(row.name, "CFG_", 4), 0);
        EXPECT_TRUE(row.kind == CFG_KIND_BOOL || row.kind == CFG_KIND_NUMBER || row.kind == CFG_KIND_CHOICE);
        // A yes/no option may default to 0 or 1 only; the other two kinds carry no limit here.
        if (row.kind == CFG_KIND_BOOL) {
            EXPECT_LE(row.value, 1u);
        }
        // Addresses are compared, not contents. The lookup gives one row per id, so two rows
        // sharing an id cannot both pass.
        EXPECT_EQ(CfgFindOption(row.id), &row);
        EXPECT_EQ(CfgOptionDefault(row.id), row.value);
    }
    for (const auto& row : g_cfgStringDefaults) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(strncmp(row.name, "CFGSTR_", 7), 0);
        // This range check relies on the string kinds being numbered without foreign kinds between
        // CFG_KIND_TEXT and CFG_KIND_COMMAND.
        EXPECT_TRUE(row.kind >= CFG_KIND_TEXT && row.kind <= CFG_KIND_COMMAND);
        // ASSERT rather than EXPECT: strlen and the std::string below would read through a null
        // pointer if the test went on.
        ASSERT_NE(row.text, nullptr);
        EXPECT_LE(strlen(row.text), size_t(CFG_MAX_TEXT_LENGTH));
        std::string text = row.text;
        if (row.kind == CFG_KIND_FOLDER && !text.empty()) {
            EXPECT_EQ(text.back(), '\\');  // names are appended to folders directly
        }
        // Such a default gets joined to the program folder, so it must be relative: no drive colon
        // and no leading backslash. Empty is allowed.
        if (row.rule == CFG_DEFAULT_IN_PROGRAM_DIR) {
            EXPECT_TRUE(text.find(':') == std::string::npos && (text.empty() || text[0] != '\\'));
        }
        EXPECT_EQ(CfgFindString(row.id), &row);
    }
}

TEST(ConfigIds, IdentifiersOutsideTheTable)
{
    // In range but read by no component: no row, default 0 / empty.
    EXPECT_EQ(CfgFindOption(150), nullptr);
    EXPECT_EQ(CfgOptionDefault(150), 0u);
    EXPECT_EQ(CfgFindString(10001), nullptr);
    // Ranges.
    EXPECT_TRUE(CfgIsOptionId(100));
    EXPECT_TRUE(CfgIsOptionId(1509));
    EXPECT_FALSE(CfgIsOptionId(99));
    EXPECT_FALSE(CfgIsOptionId(1510));
    // 10000 is the first string id. The option and string ranges must not overlap, which the check
    // of 100 below confirms from the other side.
    EXPECT_FALSE(CfgIsOptionId(10000));
    EXPECT_TRUE(CfgIsStringId(10000));
    EXPECT_TRUE(CfgIsStringId(11209));
    EXPECT_FALSE(CfgIsStringId(9999));
    EXPECT_FALSE(CfgIsStringId(11210));
    EXPECT_FALSE(CfgIsStringId(100));
}

}  // namespace
