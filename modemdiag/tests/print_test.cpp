// The printed report, read back with Ghostscript and poppler: the three boxed sections in
// order, the log lines with their emphasis and spacing, the page range, a wide problem line.
#include <gtest/gtest.h>

#include <afxdlgs.h>

#include <sstream>

#include "lnmedtest.h"
#include "pbmfile.h"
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
  // pdfinfo speaks last (pdftotext may say "no word list" of a page without words first).
  const size_t last = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
  p.pages = atoi(out.c_str() + (last == std::string::npos ? 0 : last + 1));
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

// The box of the first word with this text, in points from the page's top left (all -1 when none).
struct Box {
  double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
Box WordBox(const std::string& html, const std::string& word) {
  Box b;
  const size_t at = html.find(">" + word + "</word>");
  if (at == std::string::npos) return b;
  const size_t open = html.rfind("<word", at);
  auto field = [&](const char* name) {
    const size_t f = html.find(std::string(name) + "=\"", open);
    return f == std::string::npos || f > at ? -1 : atof(html.c_str() + f + strlen(name) + 2);
  };
  b.x0 = field("xMin");
  b.y0 = field("yMin");
  b.x1 = field("xMax");
  b.y1 = field("yMax");
  return b;
}

// A page of the printed report rendered by Ghostscript at 144 dots per inch (two dots a point).
vltest::Bitmap Render(const vltest::HostDir& dir, const char* name, int page) {
  vltest::Bitmap b;
  const std::string pbm = std::string(name) + "-" + std::to_string(page) + ".pbm";
  std::string out;
  EXPECT_EQ(vltest::RunHost(dir, "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r144 -dFirstPage=" +
                                     std::to_string(page) + " -dLastPage=" + std::to_string(page) + " -sOutputFile='" +
                                     dir.U(pbm) + "' '" + dir.U(std::string(name) + ".pdf") + "'",
                            &out),
            0)
      << out;
  EXPECT_TRUE(vltest::ReadPbm(dir.W(pbm), b)) << pbm;
  return b;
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

// Every log line is drawn on a page left as it was: each record reads as one line of its text,
// time and source, with its ink on the rendered page, and the box round "Modem Log" keeps its
// lower edge.
TEST_F(Printing, EveryLogLineIsReadableAndTheHeadingBoxWhole) {
  vltest::HostDir dir("vllnmed-print5");
  lnmedtest::Report r(FALSE);
  const char* texts[] = {"alpha", "bravo ERROR", "charlie", "foxtrot Line released", "delta", "echo"};
  for (const char* text : texts) r.doc->AppendLogEntry(text);
  PrintReport(dir, "lines", r.doc);
  Printed p = ReadBack(dir, "lines");
  ASSERT_EQ(p.pages, 1) << p.text;
  const vltest::Bitmap page = Render(dir, "lines", 1);
  ASSERT_GT(page.width, 0);
  for (const char* text : texts) {
    const std::string word = std::string(text).substr(0, std::string(text).find(' '));
    // One line: the text, the time and the source label.
    const size_t at = p.text.find(word);
    ASSERT_NE(at, std::string::npos) << word << "\n" << p.text;
    const std::string line = p.text.substr(at, p.text.find('\n', at) - at);
    EXPECT_NE(line.find(":"), std::string::npos) << line;
    EXPECT_NE(line.find("Line Med."), std::string::npos) << line;
    const Box b = WordBox(p.words, word);
    ASSERT_GE(b.x0, 0) << word;
    const long ink = page.Black(int(b.x0 * 2), int(b.y0 * 2), int(b.x1 * 2) + 1, int(b.y1 * 2) + 1);
    const long area = long((b.x1 - b.x0) * 2) * long((b.y1 - b.y0) * 2);
    EXPECT_GT(ink, area / 20) << word << " has no ink on the page";
  }
  // The box's edges: rows with a run of ink longer than any letter's, above and below the title.
  const Box title = WordBox(p.words, "Modem"), first = WordBox(p.words, "alpha");
  ASSERT_GE(title.y0, 0);
  auto edgeRows = [&](int y0, int y1) {
    int rows = 0;
    for (int y = y0; y < y1; y++) {
      int run = 0, longest = 0;
      for (int x = 0; x < page.width; x++) longest = std::max(longest, run = page.At(x, y) ? run + 1 : 0);
      rows += longest > 500;
    }
    return rows;
  };
  EXPECT_GT(edgeRows(int(title.y0 * 2) - 40, int(title.y0 * 2)), 0) << "top edge";
  EXPECT_GT(edgeRows(int(title.y1 * 2), int(first.y0 * 2)), 0) << "lower edge";
}

// A log that ends just as a page becomes full ends on that page: no empty page follows.
TEST_F(Printing, ALogThatFillsAPageExactlyEndsOnIt) {
  vltest::HostDir dir("vllnmed-print6");
  auto fill = [](CMedFapiDoc* doc, int n) {
    for (int i = 0; i < n; i++) {
      char text[32];
      sprintf(text, "record%03d", i);
      doc->AppendLogEntry(text);
    }
  };
  // How many records the first two pages take when more follow.
  std::vector<int> upTo;
  {
    lnmedtest::Report r(FALSE);
    fill(r.doc, 200);
    PrintReport(dir, "many", r.doc);
    const std::vector<std::string> pages = ReadBack(dir, "many").Pages();
    ASSERT_GE(pages.size(), 3u);
    for (int page = 0; page < 2; page++) {
      const size_t last = pages[page].rfind("record");
      ASSERT_NE(last, std::string::npos) << pages[page];
      upTo.push_back(atoi(pages[page].c_str() + last + 6) + 1);
    }
  }
  for (int page = 0; page < 2; page++) {
    SCOPED_TRACE("records up to the end of page " + std::to_string(page + 1));
    lnmedtest::Report r(FALSE);
    fill(r.doc, upTo[page]);
    const std::string name = "full" + std::to_string(page + 1);
    PrintReport(dir, name.c_str(), r.doc);
    Printed p = ReadBack(dir, name.c_str());
    EXPECT_EQ(p.pages, page + 1) << p.text;
    char last[32];
    sprintf(last, "record%03d", upTo[page] - 1);
    ASSERT_FALSE(p.Pages().empty());
    EXPECT_NE(p.Pages().back().find(last), std::string::npos) << p.text;
  }
}

}  // namespace
