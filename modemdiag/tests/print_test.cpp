// The printed report, read back with Ghostscript and poppler: the three boxed sections in
// order, the log lines with their emphasis and spacing, the page range, a wide problem line.
#include <gtest/gtest.h>

#include <afxdlgs.h>

#include <sstream>

#include "lnmedtest.h"
#include "reportprint.h"
#include "testprinter.h"
#include "userinfo.h"

namespace {

// Prints the report as the framework's print loop does: pages from..to (0: all), each laid
// out by the report's layout, until it says the report ended. Returns the PostScript file.
std::string PrintReport(const vltest::HostDir& dir, const char* name, CMedFapiDoc* doc, UINT from = 0, UINT to = 0) {
  HDC hdc = CreateDCA(NULL, vltest::TestPrinterName(), NULL, NULL);
  EXPECT_NE(hdc, (HDC)NULL);
  if (hdc == NULL) return std::string();
  const std::string ps = dir.W(std::string(name) + ".ps");
  DOCINFOA info = {sizeof info};
  info.lpszDocName = name;
  info.lpszOutput = ps.c_str();
  CDC dc;
  dc.Attach(hdc);
  dc.m_bPrinting = TRUE;
  EXPECT_GT(dc.StartDoc(&info), 0);
  CPrintInfo print;
  if (from != 0) {
    print.m_pPD->m_pd.Flags |= PD_PAGENUMS;
    print.m_pPD->m_pd.nFromPage = (WORD)from;
    print.m_pPD->m_pd.nToPage = (WORD)to;
  }
  CReportLayout layout;
  for (print.m_nCurPage = print.GetFromPage(); print.m_nCurPage <= print.GetToPage(); print.m_nCurPage++) {
    if (!print.m_bContinuePrinting) break;
    dc.StartPage();
    layout.PrintPage(&dc, &print, doc, doc->GetRecordCount());
    dc.EndPage();
  }
  dc.EndDoc();
  dc.DeleteDC();
  return ps;
}

struct Printed {
  std::string text;   // pdftotext -layout, pages separated by form feeds
  std::string words;  // pdftotext -bbox
  int pages = 0;
  std::vector<std::string> Pages() const {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string page;
    while (std::getline(s, page, '\f')) out.push_back(page);
    if (!out.empty() && out.back().find_first_not_of(" \n") == std::string::npos) out.pop_back();
    return out;
  }
};

Printed ReadBack(const vltest::HostDir& dir, const char* name) {
  Printed p;
  const std::string ps = dir.U(std::string(name) + ".ps"), pdf = dir.U(std::string(name) + ".pdf");
  std::string out;
  EXPECT_EQ(vltest::RunHost(dir, "ps2pdf '" + ps + "' '" + pdf + "' && pdftotext -layout '" + pdf + "' '" + pdf +
                                      ".txt' && pdftotext -bbox '" + pdf + "' '" + pdf + ".html' && pdfinfo '" + pdf +
                                      "' | sed -n 's/^Pages: *//p'",
                            &out),
            0)
      << out;
  p.pages = atoi(out.c_str());
  p.text = vltest::ReadHostFile(dir.W(std::string(name) + ".pdf.txt"));
  p.words = vltest::ReadHostFile(dir.W(std::string(name) + ".pdf.html"));
  return p;
}

// The top of the first word of the page with this text (-1 when none).
double WordTop(const std::string& html, const std::string& word) {
  const std::string tail = ">" + word + "</word>";
  size_t at = html.find(tail);
  if (at == std::string::npos) return -1;
  size_t y = html.rfind("yMin=\"", at);
  return y == std::string::npos ? -1 : atof(html.c_str() + y + 6);
}

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    lnmedtest::ResetToolKey();
    ASSERT_FALSE(vltest::TestPrinterPort().empty()) << "the tests' printer is not installed";
  }
};

TEST_F(Printing, AnEmptyLogPrintsTheThreeSectionsOnOnePage) {
  vltest::HostDir dir("vllnmed-print0");
  lnmedtest::Report r(FALSE);
  ASSERT_EQ(r.doc->GetRecordCount(), 0u);
  PrintReport(dir, "empty", r.doc);
  Printed p = ReadBack(dir, "empty");
  EXPECT_EQ(p.pages, 1);
  const size_t customer = p.text.find("Customer Information"), problem = p.text.find("Problem Description"),
               log = p.text.find("Modem Log");
  ASSERT_NE(customer, std::string::npos) << p.text;
  EXPECT_LT(customer, problem) << p.text;
  EXPECT_LT(problem, log) << p.text;
  EXPECT_NE(p.text.find("Vellora Version:"), std::string::npos) << p.text;
}

TEST_F(Printing, PrintsTheUserTextsAndTheLogLines) {
  vltest::HostDir dir("vllnmed-print1");
  lnmedtest::Report r(FALSE);
  CUserInfo info;
  info.m_fields[CUserInfo::kName] = "Ann Caller";
  info.m_fields[CUserInfo::kAddress] = "1 Main St\r\n\r\nSpringfield";
  ASSERT_EQ(info.WriteToReport(r.doc->GetRootStorage()), S_OK);
  std::string wide;
  for (int i = 0; i < 12; i++) wide += "0123456789";  // one line and a half
  CProblemReport problem;
  problem.m_strText = ("No dial tone\r\n" + wide).c_str();
  ASSERT_EQ(problem.WriteToReport(r.doc->GetRootStorage()), S_OK);
  r.doc->AppendLogEntry("before");
  r.doc->AppendLogEntry("Line released");
  r.doc->AppendLogEntry("after");
  for (int i = 0; i < 70; i++) r.doc->AppendLogEntry("filler");
  r.doc->AppendLogEntry("<CR><LF>ERROR<CR><LF>");
  PrintReport(dir, "report", r.doc);
  Printed p = ReadBack(dir, "report");
  ASSERT_EQ(p.pages, 2) << p.text;
  EXPECT_NE(p.text.find("Ann Caller"), std::string::npos) << p.text;
  EXPECT_NE(p.text.find("Springfield"), std::string::npos) << p.text;
  EXPECT_NE(p.text.find("Line Med."), std::string::npos) << p.text;

  // The problem line wider than the page goes on in the next line where it was cut.
  const size_t cut = p.text.find("0123456789");
  ASSERT_NE(cut, std::string::npos) << p.text;
  const size_t end = p.text.find('\n', cut);
  const std::string first = p.text.substr(cut, end - cut);
  const size_t next = p.text.find_first_not_of(" \n", end);
  const std::string second = p.text.substr(next, p.text.find('\n', next) - next);
  EXPECT_LT(first.size(), wide.size());
  EXPECT_EQ(first + second, wide) << "[" << first << "][" << second << "]";

  // An empty line follows "Line released".
  const double before = WordTop(p.words, "before"), released = WordTop(p.words, "released"),
               after = WordTop(p.words, "after");
  ASSERT_GT(before, 0);
  EXPECT_NEAR(after - released, 2 * (released - before), 1.0);

  // The ERROR line, alone on page 2, is bold and underlined.
  const std::vector<std::string> pages = p.Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[1].find("<CR><LF>ERROR<CR><LF>"), std::string::npos) << pages[1];
  std::string out;
  ASSERT_EQ(vltest::RunHost(dir, "pdffonts -f 2 -l 2 '" + dir.U("report.pdf") + "'", &out), 0) << out;
  EXPECT_NE(out.find("Bold"), std::string::npos) << out;
  ASSERT_EQ(vltest::RunHost(dir, "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbm -r72 -dFirstPage=2 -dLastPage=2 "
                                 "-sOutputFile='" + dir.U("page2.pbm") + "' '" + dir.U("report.pdf") +
                                 "' && pnmtoplainpnm '" + dir.U("page2.pbm") + "' > '" + dir.U("page2.txt") + "'",
                            &out),
            0)
      << out;
  // A row with a long run of ink is the underline (no letter has one).
  std::stringstream pbm(vltest::ReadHostFile(dir.W("page2.txt")));
  std::string magic;
  int w = 0, h = 0;
  pbm >> magic >> w >> h;
  int longest = 0;
  for (int y = 0; y < h; y++) {
    int run = 0;
    for (int x = 0; x < w; x++) {
      char px = '0';
      pbm >> px;  // plain bits may come without blanks between them
      run = px == '1' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GT(longest, 60);
}

// A problem description longer than a page goes on on the next page; the log follows it.
TEST_F(Printing, ALongProblemDescriptionContinuesOnTheNextPage) {
  vltest::HostDir dir("vllnmed-print4");
  lnmedtest::Report r(FALSE);
  CProblemReport problem;
  for (int i = 0; i < 90; i++) {
    char line[32];
    sprintf(line, "symptom%02d\r\n", i);
    problem.m_strText += line;
  }
  ASSERT_EQ(problem.WriteToReport(r.doc->GetRootStorage()), S_OK);
  r.doc->AppendLogEntry("the only record");
  PrintReport(dir, "long", r.doc);
  Printed p = ReadBack(dir, "long");
  EXPECT_EQ(p.pages, 2) << p.text;
  size_t at = 0;
  for (int i = 0; i < 90; i++) {
    char word[16];
    sprintf(word, "symptom%02d", i);
    const size_t found = p.text.find(word, at);
    ASSERT_NE(found, std::string::npos) << word;
    at = found;
  }
  const size_t log = p.text.find("Modem Log");
  EXPECT_GT(log, at);
  EXPECT_GT(p.text.find("the only record"), log);
}

TEST_F(Printing, APageRangePrintsOnlyItsPagesWithTheRecordsThatFollow) {
  vltest::HostDir dir("vllnmed-print3");
  lnmedtest::Report r(FALSE);
  for (int i = 0; i < 200; i++) {
    char text[32];
    sprintf(text, "record%03d", i);
    r.doc->AppendLogEntry(text);
  }
  PrintReport(dir, "all", r.doc);
  Printed all = ReadBack(dir, "all");
  ASSERT_GE(all.pages, 3);
  PrintReport(dir, "third", r.doc, 3, 3);
  Printed third = ReadBack(dir, "third");
  ASSERT_EQ(third.pages, 1);
  const std::vector<std::string> pages = all.Pages();
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(third.Pages().at(0), pages[2]);
  EXPECT_EQ(third.text.find("Modem Log"), std::string::npos);
}

}  // namespace
