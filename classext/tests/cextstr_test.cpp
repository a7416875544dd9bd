// The string classes and the password scrambler.
#include "cextstr.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <stdio.h>
#include <string.h>

namespace {

// The count is an upper limit, not the length: five characters holding a NUL at index 2 give "ab"
// with length 2, while "abcdef" with a count of 3 stops at the count. SetBuffer follows the same
// rule.
TEST(AnsiString, BuffersAreCutAtTheirFirstNul)
{
    const char data[] = {'a', 'b', '\0', 'c', 'd'};
    EXPECT_STREQ(CAnsiString(data, 5), "ab");
    EXPECT_EQ(CAnsiString(data, 5).GetLength(), 2);
    EXPECT_STREQ(CAnsiString("abcdef", 3), "abc");
    CAnsiString s("old");
    EXPECT_STREQ(s.SetBuffer("xyz\0w", 5), "xyz");
    EXPECT_STREQ(s.SetBuffer("hello", 2), "he");
}

TEST(AnsiString, CaseAndComparison)
{
    CAnsiString s("Hello World");
    EXPECT_STREQ(s.GetUpper(), "HELLO WORLD");
    EXPECT_STREQ(s.GetLower(), "hello world");
    EXPECT_STREQ(s, "Hello World") << "copies leave the object as it is";
    EXPECT_EQ(s.FindNoCase("WORLD"), 6);
    // The match starts at the "o" of "Hello", index 4, and spans the space, with "w" matching "W".
    EXPECT_EQ(s.FindNoCase("o w"), 4);
    EXPECT_EQ(s.FindNoCase("planet"), -1);
    EXPECT_EQ(s.CollateNoCase("hello world"), 0);
    EXPECT_LT(CAnsiString("apple").Collate("banana"), 0);
    EXPECT_GT(CAnsiString("banana").Collate("apple"), 0);
    // Unlike GetUpper, MakeUpper changes the object itself and returns it.
    EXPECT_STREQ(s.MakeUpper(), "HELLO WORLD");
}

TEST(AnsiString, OemConversionRoundTrips)
{
    // The space after \xE9 ends the escape. A hex escape takes every hex digit that follows, so
    // "ab" directly behind it would be read as part of the number.
    CAnsiString s("Caf\xE9 ab");
    s.CharToOemA();
    EXPECT_STRNE(s, "Caf\xE9 ab") << "the accented letter has another code in the OEM page";
    EXPECT_EQ(s.Left(3), "Caf");
    s.OemToCharA();
    EXPECT_STREQ(s, "Caf\xE9 ab");
}

TEST(AnsiString, FormatFromTextAndResource)
{
    CAnsiString s;
    EXPECT_STREQ(s.Format("%d-%s-%05u", 42, "x", 7u), "42-x-00007");
    std::string big(2000, 'q');
    s.Format("%s", big.c_str());
    // The terminator takes the last place in the buffer, so 2,000 characters are cut to 1,023.
    EXPECT_EQ(s.GetLength(), 1023) << "cut at the 1,024-character buffer";
#if defined(_WIN32)
    EXPECT_STREQ(s.Format(100u, 3, "five"), "Sent 3 of five");
#endif
    // An unsigned first argument selects the overload that takes its format from a string
    // resource.
    EXPECT_STREQ(s.Format(4321u, 1), "") << "a missing resource formats nothing";
}

TEST(AnsiString, TrimSpacesKeepsTabs)
{
    // Only spaces at the two ends go. A tab stops the trimming, so "\tab  " loses its trailing
    // spaces but keeps the tab.
    struct { const char* in; const char* out; } cases[] = {
        {"  a b  ", "a b"}, {"\tab  ", "\tab"}, {"ab\t", "ab\t"}, {"   ", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        CAnsiString s(c.in);
        EXPECT_STREQ(s.TrimSpaces(), c.out) << "[" << c.in << "]";
    }
    CAnsiString nul;
    char* p = nul.GetBuffer(6);
    memcpy(p, " ab \0\0", 6);
    // Releasing with an explicit 6 makes the two trailing NULs count towards the length.
    // TrimSpaces must drop them along with the spaces; the length check shows this, since a C
    // string comparison stops at the first NUL.
    nul.ReleaseBuffer(6);
    EXPECT_STREQ(nul.TrimSpaces(), "ab");
    EXPECT_EQ(nul.GetLength(), 2);
}

TEST(AnsiString, GetToken)
{
    CAnsiString s("one   two");
    // The second argument says how many separators to remove after the token. With -1 the whole
    // run goes, so three spaces leave "two"; with 1 a single space goes and "  two" remains; with
    // 0 they all stay.
    EXPECT_STREQ(s.GetToken(" ", -1), "one");
    EXPECT_STREQ(s, "two");
    s = "one   two";
    EXPECT_STREQ(s.GetToken(" ", 1), "one");
    EXPECT_STREQ(s, "  two");
    s = "single";
    // With no separator to stop at, the token is the whole text and the string is left empty.
    EXPECT_STREQ(s.GetToken(nullptr, -1), "single");
    EXPECT_TRUE(s.IsEmpty());
    // The separators form a set of characters, not a sequence: the token ends at the comma
    // although ";" comes second in the text.
    s = "a,;b";
    EXPECT_STREQ(s.GetToken(",;", 0), "a");
    EXPECT_STREQ(s, ",;b");
    s = "";
    EXPECT_STREQ(s.GetToken(), "");
}

TEST(PathString, SplitsTheParts)
{
    // In these rows the directory is the drive plus the directory name, and the file name is the
    // base plus a dot and the extension where there is one. The extension starts at the last dot
    // of the file name, so "a.b.tif" splits into "a.b" and "tif", and the dot in "dir.x" does not
    // count.
    struct {
        const char* path;
        const char *drive, *dirName, *base, *ext, *file, *dir;
    } cases[] = {
        {"C:\\fax\\in\\page.fax", "C:", "\\fax\\in\\", "page", "fax", "page.fax", "C:\\fax\\in\\"},
        {"C:\\fax\\a.b.tif", "C:", "\\fax\\", "a.b", "tif", "a.b.tif", "C:\\fax\\"},
        {"rel/dir/name", "", "rel/dir/", "name", "", "name", "rel/dir/"},
        {"D:name.txt", "D:", "", "name", "txt", "name.txt", "D:"},
        {"C:\\dir.x\\noext", "C:", "\\dir.x\\", "noext", "", "noext", "C:\\dir.x\\"},
        {"", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        CPathString p(c.path);
        EXPECT_STREQ(p.GetDriveName(), c.drive) << c.path;
        EXPECT_STREQ(p.GetDirName(), c.dirName) << c.path;
        EXPECT_STREQ(p.GetBaseName(), c.base) << c.path;
        EXPECT_STREQ(p.GetExtension(), c.ext) << c.path;
        EXPECT_STREQ(p.GetFileName(), c.file) << c.path;
        EXPECT_STREQ(p.GetDirectory(), c.dir) << c.path;
    }
    CPathString p("C:\\FAX\\PAGE.TIF");
    EXPECT_EQ(p.HasExtension("tif"), 1);
    EXPECT_EQ(p.HasExtension("TIF"), 1);
    EXPECT_EQ(p.HasExtension("fax"), 0);
    // A name without an extension matches the empty extension.
    EXPECT_EQ(CPathString("noext").HasExtension(""), 1);
}

TEST(PathString, NormalizeAndCurrentDirectory)
{
    ScratchDir dir;
    CPathString cwd;
    CAnsiString current = cwd.CurrDirectory();
    ASSERT_FALSE(current.IsEmpty());
    // Remembers which separator this platform uses, so the expected paths below can be built with
    // it.
    char last = current[current.GetLength() - 1];
    EXPECT_TRUE(last == '\\' || last == '/');

    CPathString p;
    ASSERT_EQ(p.Normalize("sub/file.txt"), 1);
    EXPECT_STREQ(p.GetFileName(), "file.txt") << "a file path gets no separator";
    EXPECT_EQ(p.GetDirectory(), current + "sub" + CString(last));
    ASSERT_EQ(p.Normalize(""), 1);
    EXPECT_EQ(p, current) << "the empty path is the current directory with its separator";
    // A trailing separator marks a directory, so the result keeps one, unlike the file path above.
    ASSERT_EQ(p.Normalize("sub/"), 1);
    EXPECT_EQ(p, current + "sub" + CString(last));
#if defined(_WIN32)
    ASSERT_EQ(p.Normalize("C:"), 1);
    EXPECT_EQ(p.GetLength() > 0 ? p[p.GetLength() - 1] : 0, '\\') << (const char*)p;
#endif

    CPathString keep("kept");
    std::string tooLong(300, 'a');
    // A path too long to normalize returns 0 and must leave the earlier text untouched.
    EXPECT_EQ(keep.Normalize(tooLong.c_str()), 0);
    EXPECT_STREQ(keep, "kept");

    // GotoDirectory makes the drive and directory part current.
    CPathString target((dir.Path("x") + "/file.bin").c_str());
    // Only the directory has to exist: GotoDirectory ignores the file part, and "file.bin" is not
    // created.
    std::filesystem::create_directories(dir.Path("x"));
    ASSERT_EQ(target.GotoDirectory(), 1);
    CPathString now;
    now.CurrDirectory();
    EXPECT_NE(now.Find("vlcext_"), -1) << (const char*)now;
    // The current directory belongs to the whole process, so it is put back for what runs next.
    // The saved text ends in a separator, so all of it counts as the directory part.
    CPathString back(current);
    EXPECT_EQ(back.GotoDirectory(), 1);
    EXPECT_EQ(CPathString("/no/such/dir/f").GotoDirectory(), 0);
}

TEST(DelimString, QuotedFieldsRoundTrip)
{
    // PutField appends at the end and GetField removes from the front, so one object works as a
    // queue of fields. PutField wraps each field in quotes, doubles the quotes inside it and puts
    // a comma between fields.
    CDelimString line;
    line.PutField("say \"hi\"");
    line.PutField("");
    EXPECT_STREQ(line, "\"say \"\"hi\"\"\",\"\"");
    EXPECT_STREQ(line.GetField(), "say \"hi\"");
    EXPECT_STREQ(line.GetField(), "");
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_STREQ(line.GetField(), "") << "an empty string yields an empty field";
    EXPECT_TRUE(line.IsEmpty());

    // A quote in the middle of a field opens a quoted part, in which a comma is ordinary text. The
    // quotes themselves are dropped, giving "abc,def".
    CDelimString mixed("ab\"c,d\"ef,second");
    EXPECT_STREQ(mixed.GetField(), "abc,def");
    EXPECT_STREQ(mixed, "second");
    CDelimString open("\"unterminated, still");
    // A quote that is not closed runs to the end of the text, commas included.
    EXPECT_STREQ(open.GetField(), "unterminated, still");
    CDelimString bare("a,,b");
    EXPECT_STREQ(bare.GetField(), "a");
    EXPECT_STREQ(bare.GetField(), "");
    EXPECT_STREQ(bare.GetField(), "b");
    // A pair of quotes is one quote only inside a quoted part.
    CDelimString pairs("\"\"x,a\"\"b,\"a\"\"\"\"b\",\"\"\"\"");
    // The pair opens and closes an empty quoted part, which leaves only the x.
    EXPECT_STREQ(pairs.GetField(), "x");
    EXPECT_STREQ(pairs.GetField(), "ab");
    // The four quotes in the middle stand inside a quoted part, so they are two pairs and yield
    // two quotes.
    EXPECT_STREQ(pairs.GetField(), "a\"\"b");
    EXPECT_STREQ(pairs.GetField(), "\"");
    EXPECT_TRUE(pairs.IsEmpty());
}

// A line's fields taken one after the other into a buffer read as they read into a string,
// field for field and comma for comma, whether a field is the usual quoted one (found by its
// closing quote) or needs its quotes taken out.
TEST(DelimString, FieldsTakenIntoABufferReadAsIntoAString)
{
    // The line is followed by the fields that both forms of TakeField must produce from it, in
    // order.
    struct Case { const char* line; std::vector<std::string> fields; };
    const Case cases[] = {
        {"\"Ann\",\"Lee, Jr.\",\"\",\"1\"", {"Ann", "Lee, Jr.", "", "1"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"ab\"c,d", {"abc", "d"}},               // a closing quote not at the comma
        {"\"abc", {"abc"}},                         // never closed
        {"\"\"", {""}},
        {"\"", {""}},
        {"\"a\",", {"a"}},                           // a comma last: no field after it
        {"a,\"\",\"b\"", {"a", "", "b"}},
        {"ab\"c,d\"ef,\"x\"", {"abc,def", "x"}},
        {"\"two\r\nlines\",\"\"\"\"", {"two\r\nlines", "\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int length = (int)strlen(c.line);
        // Each form advances its own position, so a difference in how far one of them moves shows
        // up at that field.
        int posString = 0, posBuffer = 0;
        std::vector<std::string> got;
        // Taking quotes out can only shorten a field, so the line's length plus one byte holds any
        // field.
        std::vector<char> buffer((size_t)length + 1);
        CString field;
        // The loop ends when the position reaches the length. In "\"a\"," the first call also
        // passes the comma, so no empty second field is read.
        while (posString < length) {
            CDelimString::TakeField(c.line, length, posString, field);
            const int size = CDelimString::TakeField(c.line, length, posBuffer, buffer.data());
            EXPECT_EQ(posString, posBuffer);
            // The buffer is compared by the returned size, not by looking for a terminator.
            EXPECT_EQ(std::string(buffer.data(), (size_t)size), std::string(field, (size_t)field.GetLength()));
            got.push_back(std::string(field, (size_t)field.GetLength()));
        }
        EXPECT_EQ(got, c.fields);
        // A call at the end returns 0 and does not move the position.
        EXPECT_EQ(CDelimString::TakeField(c.line, length, posBuffer, buffer.data()), 0) << "nothing past the end";
        EXPECT_EQ(posBuffer, length);
    }
}

#if !defined(_WIN32)
// Python's csv module reads what PutField writes, and PutField's reader takes what csv
// writes with every field quoted.
TEST(DelimString, AgreesWithPythonCsv)
{
    ScratchDir dir;
    const char* rows[][3] = {
        {"Smith, John", "555-0100", "say \"hi\""},
        {"", "a\"\"b", "plain"},
        {"caf\xE9", ",", "\""},
    };
    std::string csvPath = dir.Path("out.csv");
    {
        FILE* f = fopen(csvPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (const auto& row : rows) {
            // A new object for each row, since PutField would otherwise go on with the previous
            // line.
            CDelimString line;
            for (const char* field : row)
                line.PutField(field);
            fprintf(f, "%s\r\n", (const char*)line);
        }
        fclose(f);
    }
    // Latin-1 maps each byte to one character and back, so 0xE9 survives the trip. Printing hex
    // keeps commas and quotes in the fields from being confused with the output's own separators.
    std::string cmd = "python3 -c \"import csv,sys\n"
                      "for r in csv.reader(open(sys.argv[1], newline='', encoding='latin-1')):\n"
                      "  print('|'.join(f.encode('latin-1').hex() for f in r))\" " + csvPath;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    std::string got;
    while (fgets(buf, sizeof buf, p))
        got += buf;
    // pclose returns the command's exit status, so a missing interpreter or a script error stops
    // the test before the outputs are compared.
    ASSERT_EQ(pclose(p), 0) << "python3 must be present";
    std::string want;
    for (const auto& row : rows) {
        for (int i = 0; i < 3; ++i) {
            if (i)
                want += '|';
            for (const char* c = row[i]; *c; ++c) {
                char hex[3];
                // Without the cast, a signed char of 0xE9 would widen to ffffffe9, and the buffer
                // would keep only "ff".
                snprintf(hex, sizeof hex, "%02x", (unsigned char)*c);
                want += hex;
            }
        }
        want += '\n';
    }
    EXPECT_EQ(got, want);

    // The other way round.
    std::string back = dir.Path("in.csv");
    // The quotes are escaped twice: the compiler leaves \" in the command, and the shell turns
    // that into the plain quote Python sees.
    std::string write = "python3 -c \"import csv,sys\n"
                        "w = csv.writer(open(sys.argv[1], 'w', newline='', encoding='latin-1'), quoting=csv.QUOTE_ALL)\n"
                        "w.writerow(['Smith, John', 'say \\\"hi\\\"', ''])\" " + back;
    ASSERT_EQ(system(write.c_str()), 0);
    std::vector<unsigned char> bytes = ReadBytes(back);
    std::string text(bytes.begin(), bytes.end());
    ASSERT_GE(text.size(), 2u);
    // The csv writer ends its row with these two bytes. Left on, they would follow the last
    // closing quote and be read as part of the third field, which must be empty.
    text.resize(text.size() - 2);   // CR LF
    CDelimString line(text.c_str());
    EXPECT_STREQ(line.GetField(), "Smith, John");
    EXPECT_STREQ(line.GetField(), "say \"hi\"");
    EXPECT_STREQ(line.GetField(), "");
    EXPECT_TRUE(line.IsEmpty());
}
#endif

TEST(ResString, LoadsByNumber)
{
    // A number with no string resource gives an empty string.
    EXPECT_TRUE(CResString(4321).IsEmpty());
#if defined(_WIN32)
    EXPECT_STREQ(CResString(23), "Invalid file format.");
    // The copy is built from a temporary that is gone after this line, so it has to hold the text
    // itself.
    CResString copy(CResString(14));
    EXPECT_STREQ(copy, "Access denied.");
#endif
}

TEST(GlobalString, EmptyHoldsNoBlockAndCopiesAreDeep)
{
    // An empty string still converts to a readable "" rather than null, and assigning "" or a null
    // pointer leaves it empty.
    CGlobalString none;
    EXPECT_EQ(none.IsEmpty(), 1);
    EXPECT_STREQ((const char*)none, "");
    EXPECT_EQ(none.GetLength(), 0u);
    none = "";
    EXPECT_EQ(none.IsEmpty(), 1);
    none = (const char*)nullptr;
    EXPECT_EQ(none.IsEmpty(), 1);

    CGlobalString a("path\\to\\file");
    CGlobalString b(a);
    // The addresses are compared, not the texts: two equal strings must have separate blocks, so
    // that assigning to one leaves the other alone.
    EXPECT_NE((const char*)a, (const char*)b) << "deep copy";
    EXPECT_STREQ(b, "path\\to\\file");
    EXPECT_EQ(b.GetLength(), 12u);
    a = "other";
    EXPECT_STREQ(b, "path\\to\\file");
    b.Empty();
    EXPECT_EQ(b.IsEmpty(), 1);
}

TEST(GlobalString, SelfAssignmentKeepsTheText)
{
    CGlobalString s("keep me");
    CGlobalString& alias = s;
    // Source and target are the same object here. Releasing the old block before copying would
    // destroy the text being assigned.
    s = alias;
    EXPECT_STREQ(s, "keep me");
    s = (const char*)s;
    EXPECT_STREQ(s, "keep me");
    // The pointer lies inside the block, five characters in, so testing whether it equals the
    // start of the text would not detect the overlap. The new text has to be copied before the old
    // block goes.
    s = (const char*)s + 5;   // a tail of its own text
    EXPECT_STREQ(s, "me");
}

TEST(GlobalString, BufferAndConversions)
{
    CGlobalString s;
    char* p = s.GetBufferSetLength(3);
    // Only three bytes are written, with no terminator, so GetBufferSetLength must have placed one
    // after them.
    memcpy(p, "aBc", 3);
    EXPECT_STREQ(s, "aBc");
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_STREQ(s.GetUpper(), "ABC");
    EXPECT_STREQ(s.GetLower(), "abc");
    EXPECT_STREQ(s, "aBc");
    s.MakeUpper();
    EXPECT_STREQ(s, "ABC");
    CGlobalString accent("\xE9t\xE9");
    accent.CharToOemA();
    EXPECT_STRNE(accent, "\xE9t\xE9");
    accent.OemToCharA();
    EXPECT_STREQ(accent, "\xE9t\xE9");
    CGlobalString none;
    // There is no block to convert, so both calls must do nothing and leave the string empty.
    none.MakeUpper();
    none.CharToOemA();
    EXPECT_EQ(none.IsEmpty(), 1);
}

TEST(CryptString, ScramblesAndRestoresEveryText)
{
    EXPECT_EQ(CCryptString::GetVersion(), 1);
    const char* texts[] = {"", "a", "secret", "P@ssw0rd with spaces", "caf\xE9\xFF\x80"};
    for (const char* t : texts) {
        CCryptString s(t);
        s.Encrypt();
        // Scrambling keeps the length, so the result fits wherever the text did.
        EXPECT_EQ(s.GetLength(), (int)strlen(t));
        // The empty text has nothing to scramble and comes out the same, so it is left out of this
        // check.
        if (*t) {
            EXPECT_STRNE(s, t);
        }
        s.Decrypt(1);
        EXPECT_STREQ(s, t);
    }
    // Decrypt takes the version the text was scrambled with, and 1 is the current one. For these
    // other numbers it returns the text unchanged.
    for (uint16_t other : {(uint16_t)0, (uint16_t)2, (uint16_t)0xFFFF}) {
        CCryptString s("as is");
        s.Decrypt(other);
        EXPECT_STREQ(s, "as is") << other;
    }
}

TEST(CryptString, NoTypableCharacterScramblesToZero)
{
    // Every character from the space up, and tab, CR and LF, at every position of a long
    // text: the scrambled text survives a trip through a C string whole.
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c >= 0x20 || c == '\t' || c == '\r' || c == '\n')
            all += (char)c;
    // The text has 227 characters, 224 from the space up plus tab, CR and LF. Rotating it by 0 to
    // 39 puts each character at 40 different positions, so it meets different keys.
    for (size_t shift = 0; shift < 40; ++shift) {
        std::string text = all.substr(shift) + all.substr(0, shift);
        CCryptString s(text.c_str());
        s.Encrypt();
        // strlen stops at the first zero byte, so a shorter result means a character was scrambled
        // to zero.
        ASSERT_EQ(strlen(s), text.size()) << "a zero byte at shift " << shift;
        CCryptString stored((const char*)s);   // as a store keeping const char* would
        stored.Decrypt(1);
        EXPECT_EQ(std::string((const char*)stored), text);
    }
    // Checks the first 100 keys of the sequence on their own. Staying within 1 to 31 keeps a key
    // below the space (32), and skipping tab, LF and CR (9, 10 and 13) means that no key equals a
    // character of the text above.
    unsigned char key = CCryptString::FirstKey();
    for (int i = 0; i < 100; ++i, key = CCryptString::NextKey(key)) {
        EXPECT_GE(key, 1);
        EXPECT_LE(key, 31);
        EXPECT_TRUE(key != '\t' && key != '\n' && key != '\r');
    }
}

}  // namespace
