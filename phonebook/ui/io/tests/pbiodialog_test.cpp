// The exchange commands as the phone-book dialog's menu gives them: Cut, Paste, Export and
// Print on the real dialog, driven from inside its modal loop.
#include "pbtest.h"

#include <fstream>
#include <sstream>

#include "resource.h"

using namespace pbtest;

TEST_F(DialogTest, CutPasteExportAndPrintFromTheMenu)
{
    const std::string exported = dir->File("export.txt");
    HWND dialog = nullptr;
    Run({
        [&] {
            if ((dialog = Dialog()) == nullptr)
                return false;
            ClickRows(dialog, {RowOf(dialog, "Ann"), RowOf(dialog, "Team")});
            return true;
        },
        [&] {
            if (Selected(dialog).size() != 2)
                return false;
            vltest::PostCommand(dialog, ID_EDIT_CUT_PB);
            return true;
        },
        [&] {
            // Ann went to the clipboard and out of the list; the group stayed.
            if (RowOf(dialog, "Ann") >= 0)
                return false;
            EXPECT_GE(RowOf(dialog, "Team"), 0);
            vltest::PostCommand(dialog, ID_EDIT_PASTE_PB);
            return true;
        },
        [&] {
            if (RowOf(dialog, "Ann") < 0)
                return false;
            ClickRows(dialog, {RowOf(dialog, "Ann"), RowOf(dialog, "Bob")});
            return true;
        },
        [&] {
            if (Selected(dialog).size() != 2)
                return false;
            vltest::PostCommand(dialog, ID_FILE_EXPORT_PB);
            return true;
        },
        [&] { return AnswerFileDialog("Export", exported); },
        [&] {
            if (GetFileAttributesA(exported.c_str()) == INVALID_FILE_ATTRIBUTES || Dialog() == nullptr ||
                !IsWindowEnabled(dialog))
                return false;
            vltest::PostCommand(dialog, ID_FILE_PRINT_PB);
            return true;
        },
        [&] {
            HWND print = vltest::FindTopWindow("Print");
            if (print == nullptr)
                return false;
            vltest::PostClick(print, 1060);   // "Entries Only"
            vltest::PostClick(print, IDOK);
            return true;
        },
        [&] {
            if (vltest::FindTopWindow("Print") != nullptr || vltest::FindTopWindow("Printing...") != nullptr ||
                !IsWindowEnabled(dialog))
                return false;
            vltest::PostCommand(dialog, IDCANCEL);
            return true;
        },
    });
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;

    // The saved book: Ann is back (a new entry) and out of the group.
    FileBook book = ReadBook(office);
    ASSERT_TRUE(book.read);
    const FileRecord* ann = book.Entry("Ann", "Lee");
    ASSERT_NE(ann, nullptr);
    ASSERT_EQ(ann->texts.count(0x10000002), 1u);
    EXPECT_EQ(ann->texts.at(0x10000002), "Acme");
    ASSERT_EQ(book.Groups().size(), 1u);
    for (uint16_t member : book.Groups()[0]->members)
        EXPECT_NE(member, ann->id);

    // The export holds the two selected entries in list order.
    std::ifstream in(exported, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string lines = text.str();
    EXPECT_NE(lines.find("\"Ann\",\"Lee\",\"Acme\",\"555-0101\",\"\",\"\",\"0\"\r\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"Bob\",\"Ray\",\"Zenith\",\"555-0102\",\"\",\"\",\"0\"\r\n"), std::string::npos) << lines;
}
