// The report file: traffic notices become log records, the records and the report's other
// parts are stored in a compound file that an independent reader (Python's olefile) reads,
// saved, reopened and refused when damaged.
#include <gtest/gtest.h>

#include <time.h>

#include "guitest.h"
#include "lnmedtest.h"
#include "scratchdir.h"
#include "smallvolume.h"
#include "userinfo.h"
#include "vlfapi32.h"

using lnmedtest::Report;

namespace {

// Built from numbers because a NUL in a string literal would end the std::string there; char(c)
// keeps the low eight bits, so 0xFF is stored as one byte.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += char(c);
  return s;
}

TEST(TrafficText, NamesControlCharactersAndWritesOtherBytesInHex) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"AT\r", "AT<CR>"},
      {Bytes({0x7F, 0xC8}), "<7f><c8>"},
      {Bytes({0x80, 0xFF}), "<80><ff>"},
      {Bytes({0x00, 0x01, 0x1B, 0x1F}), "<NUL><SOH><ESC><US>"},
      {" ~", " ~"},
      {"", ""},
  };
  // The length is passed separately, so the NUL that starts the fourth case is converted like its
  // neighbours instead of ending the text.
  for (const auto& c : cases) {
    CString text = TrafficText(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(std::string((LPCTSTR)text), c.text) << c.text;
  }
  // Only the first 500 characters are ever stored: the conversion ends there.
  std::string many(100000, '\x01');
  // Each 0x01 becomes the five characters <SOH>, so 100 of the 100000 bytes already reach 500. The
  // upper bound leaves room for a last name that runs over the limit.
  CString text = TrafficText(reinterpret_cast<const BYTE*>(many.data()), many.size());
  EXPECT_GE(text.GetLength(), 500);
  EXPECT_LT(text.GetLength(), 510);
}

TEST(SourceLabels, AreTheViewsNames) {
  EXPECT_STREQ(SourceLabel(0), "Vellora");
  // A source without a name of its own comes back as its digit, while 5 gives an empty label.
  EXPECT_STREQ(SourceLabel(3), "3");
  EXPECT_STREQ(SourceLabel(4), "Line Med.");
  EXPECT_STREQ(SourceLabel(5), "");
}

TEST(VoiceLibrary, FollowsTheEnginesPrinterExactly) {
  EXPECT_STREQ(VoiceLibraryFor("Vellora Tern"), "VLVOCSVC.DLL");
  // The match is on the whole name: a trailing space, other case, another printer and an empty
  // name all give the general library, as NULL does below.
  for (const char* other : {"Vellora Tern ", "vellora tern", "Vellora Fax", ""})
    EXPECT_STREQ(VoiceLibraryFor(other), "VLVOX32.DLL") << '"' << other << '"';
  EXPECT_STREQ(VoiceLibraryFor(NULL), "VLVOX32.DLL");
}

class ReportFile : public ::testing::Test {
 protected:
  // Runs before each test of this fixture, so that a setting made by one, such as
  // ResetToolKey(TRUE) in the save question test, is set back for the next.
  void SetUp() override { lnmedtest::ResetToolKey(); }
};

TEST_F(ReportFile, EngineNoticesBecomeRecordsInOrder) {
  Report r;
  ASSERT_TRUE(r.doc->IsLogging());
  ASSERT_GE(r.doc->GetRecordCount(), 1u);
  // The heading: the date in UTC and the engine's version as a number.
  char date[32];
  const time_t now = time(NULL);
  strftime(date, sizeof date, "%b %d, %Y", gmtime(&now));
  EXPECT_EQ(r.Text(0), std::string("Vellora Line Medic: ") + date + " - FAPI 5.0");
  EXPECT_EQ(r.Text(1), "Modem: Vellora Sim Voice Modem");
  // The heading and modem lines are already in the log; the records checked below are counted from
  // here.
  const UINT first = r.doc->GetRecordCount();

  ASSERT_EQ(FapiAcquireModem(0, 0, 0), 0);
  VapiSendCommand("AT\r", 3, 5);
  std::string wide(600, 'A');
  VapiSendCommand(wide.data(), (uint32_t)wide.size(), 5);
  VapiSendCommand("", 0, 5);
  FapiReleaseModem(0, 0, 0);
  // Three commands with one answer each make six records: the commands at first, first + 2 and
  // first + 4, each followed by its answer. Acquiring and releasing the modem add none.
  ASSERT_EQ(r.doc->GetRecordCount(), first + 6);
  EXPECT_EQ(r.Text(first), "AT<CR>");
  EXPECT_EQ(r.Source(first), 0);
  EXPECT_EQ(r.Text(first + 1), "<CR><LF>OK<CR><LF>");
  EXPECT_EQ(r.Source(first + 1), 1);
  // 600 characters were sent and 500 are kept.
  EXPECT_EQ(r.Text(first + 2), std::string(500, 'A'));
  // A command of no bytes still gets a record, so commands and answers stay paired.
  EXPECT_EQ(r.Text(first + 4), "");
  EXPECT_TRUE(r.doc->IsModified());

  // The modem query's answers (source 1 from the engine) are the tool's own.
  const UINT before = r.doc->GetRecordCount();
  // These commands pass through the same engine as those above, whose records had sources 0 and 1,
  // yet each record must now carry the tool's source 4.
  r.doc->QueryModemInformation();
  ASSERT_GT(r.doc->GetRecordCount(), before + 20);
  EXPECT_EQ(r.Text(before), "ATi1!");
  EXPECT_EQ(r.Text(before + 1), "<CR><LF>OK<CR><LF>");
  for (UINT i = before; i < r.doc->GetRecordCount(); i++) EXPECT_EQ(r.Source(i), 4) << i;

  // Switching off writes its own record first and then stops. The count is therefore taken after
  // the toggle, and the ATZ below must leave it unchanged.
  r.doc->ToggleLogging();
  EXPECT_EQ(r.Text(r.doc->GetRecordCount() - 1), "Logging Turned off");
  const UINT off = r.doc->GetRecordCount();
  VapiSendCommand("ATZ", 3, 5);
  EXPECT_EQ(r.doc->GetRecordCount(), off);
}

// Any program can send or post the engine's message: only the engine's own notice is read.
TEST_F(ReportFile, ANoticeNotHandedOverByTheEngineIsIgnored) {
  Report r;
  const UINT count = r.doc->GetRecordCount();
  struct {
    FAPI_MONITOR_NOTICE notice;
    char data[8];
  } forged = {};
  forged.notice.Kind = FAPI_NOTICE_TRAFFIC;
  // The claimed length is far beyond the 8 bytes that follow the notice, so a handler that
  // believed it would read outside the struct.
  forged.notice.DataLength = 0x7FFFFFFF;
  memcpy(forged.data, "FORGED", 6);
  r.frame->SendMessage(FAPI_NOTICE_MESSAGE, 0, (LPARAM)&forged);
  // Neither posted value points to a notice; a handler that followed them before checking where
  // the message came from would crash.
  r.frame->PostMessage(FAPI_NOTICE_MESSAGE, 0, (LPARAM)0x12345678);
  r.frame->PostMessage(FAPI_NOTICE_MESSAGE, 0, 0);
  // SendMessage has returned only after handling, but the posted messages arrive only when the
  // queue is pumped; without this the count would be compared too early.
  vltest::PumpFor(100);
  EXPECT_EQ(r.doc->GetRecordCount(), count);
}

TEST_F(ReportFile, IsSavedReopenedAndReadByAnIndependentReader) {
  vltest::HostDir dir("vllnmed-save");
  const std::string path = dir.W("report.lmr");
  // Declared outside the blocks so that the texts outlive the first report and can be compared
  // with the reopened file and with the reader's output.
  std::vector<std::string> texts;
  {
    Report r;
    ASSERT_EQ(FapiAcquireModem(0, 0, 0), 0);
    VapiSendCommand("ATDT5551234\r", 12, 5);
    FapiReleaseModem(0, 0, 0);
    CProblemReport problem;
    problem.m_strText = "The fax stops after the first page.";
    // Written into the open report's root storage, so the save below has to carry it into the file
    // along with the log.
    ASSERT_EQ(problem.WriteToReport(r.doc->GetRootStorage()), S_OK);
    // Logging ends before the texts are collected: the toggle adds the last record, and the engine
    // can add no more between this list and the save.
    r.doc->ToggleLogging();
    texts = r.Texts();
    ASSERT_TRUE(r.doc->OnSaveDocument(path.c_str()));
    EXPECT_FALSE(r.doc->IsModified());
    EXPECT_FALSE(r.doc->IsTemporary());
  }
  {
    Report again(FALSE);
    ASSERT_TRUE(again.doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(again.Texts(), texts);
    EXPECT_TRUE(again.doc->m_bHasProblem);
    EXPECT_TRUE(again.doc->m_bHasRegistry);
  }
  // dir.W gives the path the tool and this test open, dir.U the path the host's command line needs
  // for the same file.
  const std::string script = dir.W("read.py");
  FILE* f = fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The script knows the layout by itself: FAPI_INDEX is a row of 8-byte little-endian offsets
  // into FAPI_DATA, and at such an offset the text length is the 32-bit number at byte 12, with
  // the text from byte 16. It shares no code with the tool, so an error made alike in writing and
  // reading would still show.
  fputs(
      "import olefile, struct, sys\n"
      "o = olefile.OleFileIO(sys.argv[1])\n"
      "names = sorted('/'.join(e) for e in o.listdir(streams=True, storages=True))\n"
      "print('ELEMENTS', names)\n"
      "index = o.openstream('FAPI_INDEX').read()\n"
      "data = o.openstream('FAPI_DATA').read()\n"
      "print('INDEX', len(index) % 8, len(index) // 8)\n"
      "off = struct.unpack('<Q', index[0:8])[0]\n"
      "n = struct.unpack('<I', data[off + 12:off + 16])[0]\n"
      "print('HEADING', data[off + 16:off + 16 + n].decode('latin-1'))\n"
      "print('PROBLEM', o.openstream('Bug Report').read())\n",
      f);
  fclose(f);
  std::string out;
  ASSERT_EQ(vltest::RunHost(dir, "python3 " + dir.U("read.py") + " " + dir.U("report.lmr"), &out), 0) << out;
  for (const char* element : {"'FAPI_DATA'", "'FAPI_INDEX'", "'Bug Report'", "'Registry'", "'Registry/LM'",
                              "'Registry/CU'", "'Registry/CR'", "'Registry/LMWinVer'", "'Registry/CUWinVer'",
                              "'Registry/LMControlSet'"})
    EXPECT_NE(out.find(element), std::string::npos) << element << "\n" << out;
  // The 0 is the remainder of the index length divided by 8, so there are no stray bytes, and the
  // second number asks for exactly one offset per record.
  EXPECT_NE(out.find("INDEX 0 " + std::to_string(texts.size())), std::string::npos) << out;
  EXPECT_NE(out.find("HEADING " + texts[0]), std::string::npos) << out;
  // The stream holds the text's terminating NUL too, which is why the reader prints \x00 at the
  // end.
  EXPECT_NE(out.find("PROBLEM b'The fax stops after the first page.\\x00'"), std::string::npos) << out;
}

TEST_F(ReportFile, SaveAsOfASavedReportWritesTheNewFileAndAFailedSaveKeepsTheOld) {
  vltest::ScratchDir dir("vllnmed-saveas");
  const std::string first = dir.File("first.lmr"), second = dir.File("second.lmr");
  UINT count = 0, saved = 0;
  {
    Report r;
    ASSERT_TRUE(r.doc->OnSaveDocument(first.c_str()));
    // OnSaveDocument is called directly here, so the test sets the path itself, as MFC does after
    // a successful save.
    r.doc->SetPathName(first.c_str(), FALSE);
    // This count is also the index of the next record, so "after the first save" becomes record
    // number saved, and the first file ends with saved + 1 records.
    saved = r.doc->GetRecordCount();
    r.doc->AppendLogEntry("after the first save");
    ASSERT_TRUE(r.doc->OnSaveDocument(second.c_str()));
    r.doc->SetPathName(second.c_str(), FALSE);
    count = r.doc->GetRecordCount();
    // The report now lives in the second file; the first keeps what was logged into it
    // until then (records go straight into a saved report's file).
    {
      Report old(FALSE);
      ASSERT_TRUE(old.doc->OnOpenDocument(first.c_str()));
      EXPECT_EQ(old.doc->GetRecordCount(), saved + 1);
    }
    // A save that cannot be made says so; the report goes on logging where it was.
    vltest::MessageBoxRecorder boxes;
    // The folder does not exist, so the file cannot be created.
    EXPECT_FALSE(r.doc->OnSaveDocument(dir.File("missing\\folder\\third.lmr").c_str()));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(r.doc->AppendLogEntry("still logging"));
    // count was taken before the failed save, so finding the new text at that index shows that the
    // save attempt added or lost no record.
    EXPECT_EQ(r.Text(count), "still logging");
    r.doc->ToggleLogging();
    // This saves onto the file the report already lives in. The count is read again afterwards
    // because two records have been added since.
    EXPECT_TRUE(r.doc->OnSaveDocument(second.c_str()));
    count = r.doc->GetRecordCount();
  }
  // Opened only after the block has ended the report that was using the second file.
  Report copy(FALSE);
  ASSERT_TRUE(copy.doc->OnOpenDocument(second.c_str()));
  ASSERT_EQ(copy.doc->GetRecordCount(), count);
  EXPECT_EQ(copy.Text(saved), "after the first save");
  EXPECT_EQ(copy.Text(count - 1), "Logging Turned off");
}

TEST_F(ReportFile, SaveAsOntoAFullDiskSaysSoAndTheTitleKeepsTheFileSaved) {
  vltest::ScratchDir dir("vllnmed-full");
  vltest::SmallVolume volume(dir.Path().string());
  VL_SKIP_WITHOUT_SMALL_VOLUME(volume);
  // first.lmr lies outside the small volume, so the second round can save it although the volume
  // is full.
  const std::string first = dir.File("first.lmr"), full = volume.File("full.lmr");
  Report r;
  ASSERT_NE(AfxGetMainWnd(), nullptr);
  CString title;
  AfxGetMainWnd()->GetWindowText(title);
  // The volume is filled before either save, leaving no room for a new file.
  ASSERT_TRUE(volume.Fill()) << volume.FreeBytes();
  // A new report, then one saved already: the title names the file it is really in.
  for (const std::string& saved : {std::string(), first}) {
    // The empty string stands for the round with a report that was never saved; the trace tells
    // the rounds apart when a check fails.
    SCOPED_TRACE(saved);
    if (!saved.empty()) {
      ASSERT_TRUE(r.doc->OnSaveDocument(saved.c_str()));
      r.doc->SetPathName(saved.c_str(), FALSE);
      // Saving under a name may change the title, so the one to compare with is fetched again.
      AfxGetMainWnd()->GetWindowText(title);
    }
    // Created after the successful save, so the single box counted below belongs to the failed
    // one.
    vltest::MessageBoxRecorder boxes;
    EXPECT_FALSE(r.doc->OnSaveDocument(full.c_str()));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("disk is full"), std::string::npos) << boxes.Boxes()[0].text;
    CString now;
    AfxGetMainWnd()->GetWindowText(now);
    EXPECT_STREQ(now, title);
    EXPECT_TRUE(r.doc->AppendLogEntry("still logging"));
  }
}

TEST_F(ReportFile, ARewrittenTextStreamLeavesNoOldTail) {
  Report r(FALSE);
  CProblemReport problem;
  // Longer than the 2048 bytes that are read back, so the first half checks the reading limit and
  // the second half the shrinking.
  problem.m_strText = CString('x', 3000);
  ASSERT_EQ(problem.WriteToReport(r.doc->GetRootStorage()), S_OK);
  CProblemReport back;
  ASSERT_EQ(back.ReadFromReport(r.doc->GetRootStorage()), S_OK);
  EXPECT_EQ(back.m_strText.GetLength(), 2048);
  problem.m_strText = "short";
  ASSERT_EQ(problem.WriteToReport(r.doc->GetRootStorage()), S_OK);
  CRef<IStream> stream;
  ASSERT_EQ(OpenChildStream(r.doc->GetRootStorage(), "Bug Report", &stream), S_OK);
  // Five characters and the terminator. A stream overwritten in place without being cut would
  // still have the length of the 3000-character text.
  EXPECT_EQ(StreamSize(stream), 6u);
}

TEST_F(ReportFile, WithoutTheSaveQuestionAChangedReportIsGivenUp) {
  Report r(FALSE);
  r.doc->AppendLogEntry("changed");
  vltest::MessageBoxRecorder boxes;
  // TRUE means the document may be closed. No question is asked here, so the change is dropped
  // silently.
  EXPECT_TRUE(r.doc->SaveModified());
  EXPECT_TRUE(boxes.Boxes().empty());
  lnmedtest::ResetToolKey(TRUE);
  // Answering No gives up the change as well, so the result is TRUE again; only the one box tells
  // the two settings apart.
  boxes.Answer(IDNO);
  EXPECT_TRUE(r.doc->SaveModified());
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// Damaged and hostile reports: refused with message 61453 when a log stream is missing, else
// opened with the records that can be read; no record is read past its data.
TEST_F(ReportFile, DamagedReportsAreRefusedOrShowEmptyTexts) {
  using lnmedtest::Offsets;
  using lnmedtest::RecordBytes;
  // The last argument is the text length the record claims. It need not match the text, which is
  // how the cases below make lengths of 0xFFFFFFF0 and 400 for one and two characters.
  const std::string one = RecordBytes(1, 0, "OK", 2), two = RecordBytes(2, 1, "RING", 4);
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> streams;
    bool opens;
    std::vector<std::string> texts;  // "<unreadable>" for a record that cannot be read
  } cases[] = {
      {"no index", {{"FAPI_DATA", one}}, false, {}},
      {"no data", {{"FAPI_INDEX", Offsets({0})}}, false, {}},
      {"index of 20 bytes", {{"FAPI_DATA", one + two}, {"FAPI_INDEX", Offsets({0, one.size()}) + "xxxx"}}, true,
       {"OK", "RING"}},
      {"index past the data", {{"FAPI_DATA", one}, {"FAPI_INDEX", Offsets({0, 5000, ~0ull})}}, true,
       {"OK"}},
      {"a huge text length", {{"FAPI_DATA", RecordBytes(1, 0, "x", 0xFFFFFFF0u) + one}, {"FAPI_INDEX", Offsets({0, 0})}},
       true, {"<unreadable>"}},
      {"a cut record", {{"FAPI_DATA", one.substr(0, 10)}, {"FAPI_INDEX", Offsets({0})}}, true, {}},
      {"a cut text", {{"FAPI_DATA", RecordBytes(1, 0, "ab", 400)}, {"FAPI_INDEX", Offsets({0})}}, true,
       {"<unreadable>"}},
      {"a huge index", {{"FAPI_DATA", one}, {"FAPI_INDEX", std::string(1 << 20, '\0')}}, true, {"OK"}},
  };
  vltest::ScratchDir dir("vllnmed-damaged");
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = dir.File(("case" + std::to_string(++n) + ".lmr").c_str());
    // Only the streams listed for the case go into the file, so a case can leave out the index or
    // the data altogether.
    lnmedtest::WriteCompoundFile(path, c.streams);
    Report r(FALSE);
    vltest::MessageBoxRecorder boxes;
    EXPECT_EQ(r.doc->OnOpenDocument(path.c_str()) != FALSE, c.opens) << c.what;
    if (!c.opens) {
      ASSERT_EQ(boxes.Boxes().size(), 1u) << c.what;
      EXPECT_EQ(boxes.Boxes()[0].text, "File Access Error: Invalid Format") << c.what;
      // The report that was open stays usable.
      EXPECT_TRUE(r.doc->AppendLogEntry("kept")) << c.what;
      // A refused file has no records to compare.
      continue;
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
    // A huge index can list very many records: 1 << 20 zero bytes are 131072 offsets. The resize
    // below keeps one entry beyond the expected ones, which is enough to check what follows them.
    std::vector<std::string> texts = r.Texts();
    // Records an index lists beyond the first unreadable one are unreadable as well.
    texts.resize(std::min(texts.size(), c.texts.size() + 1), "");
    // A list that came out too short is compared as "<missing>", so the check fails without
    // reading past its end.
    for (size_t i = 0; i < c.texts.size(); i++)
      EXPECT_EQ(i < texts.size() ? texts[i] : "<missing>", c.texts[i]) << c.what << " record " << i;
    for (size_t i = c.texts.size(); i < texts.size(); i++) EXPECT_EQ(texts[i], "<unreadable>") << c.what << " " << i;
  }
}

}  // namespace
