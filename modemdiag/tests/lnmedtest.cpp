/*
 * Builds the surroundings that the tool's tests share and the raw bytes they compare or feed in. A
 * Report owns a document and, when logging is wanted, a frame that is the main window and forwards
 * the engine's notices to that document. The frame is tied to the document before the document
 * starts and untied before it is deleted, so a notice finds either a live document or none.
 * Registry settings outlast a test, so ResetToolKey belongs before the Report that depends on
 * them.
 */
#include "lnmedtest.h"

#include <shlwapi.h>

#include "fapirec.h"

namespace lnmedtest {

void ResetToolKey(BOOL bPromptToSave) {
  // The result is ignored, since on a first run there is no key to delete.
  SHDeleteKeyA(HKEY_CURRENT_USER, ToolKeyPath());
  HKEY key = NULL;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ToolKeyPath() + "\\Settings", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                            NULL),
            ERROR_SUCCESS);
  DWORD value = bPromptToSave ? 1 : 0;
  RegSetValueExA(key, "PromptToSave", 0, REG_DWORD, (const BYTE*)&value, sizeof value);
  RegCloseKey(key);
}

BEGIN_MESSAGE_MAP(CNoticeFrame, CFrameWnd)
  ON_MESSAGE(FAPI_NOTICE_MESSAGE, OnNotice)
END_MESSAGE_MAP()

CNoticeFrame::CNoticeFrame() : m_pDoc(NULL) {
  Create(NULL, "Line Medic test frame", WS_OVERLAPPEDWINDOW);
  AfxGetApp()->m_pMainWnd = this;
}

CNoticeFrame::~CNoticeFrame() {
  // Another window may have become the main window since; that one is left in place.
  if (AfxGetApp()->m_pMainWnd == this) AfxGetApp()->m_pMainWnd = NULL;
}

LRESULT CNoticeFrame::OnNotice(WPARAM, LPARAM lParam) { return m_pDoc != NULL ? m_pDoc->OnMonitorNotice(lParam) : 1; }

Report::Report(BOOL bLogging) : frame(NULL), doc(new CMedFapiDoc) {
  if (bLogging) {
    frame = new CNoticeFrame;
    frame->m_pDoc = doc;
  }
  // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
  EXPECT_TRUE(doc->OnNewDocument());
}

Report::~Report() {
  if (frame != NULL) {
    // Logging is stopped while the frame still forwards notices, so those sent during the stop
    // reach the document.
    if (doc->IsLogging()) doc->ToggleLogging();
    frame->m_pDoc = NULL;
    // Not the main window any more as it goes, so that the thread is not told to quit.
    AfxGetApp()->m_pMainWnd = NULL;
    frame->DestroyWindow();  // the frame deletes itself
  }
  delete doc;
}

std::string Report::Text(UINT index) {
  CLogEntry entry;
  if (doc->ReadLogEntry(index, entry) != S_OK) return "<unreadable>";
  return std::string((LPCTSTR)entry.Text(), (size_t)entry.Text().GetLength());
}

int Report::Source(UINT index) {
  CLogEntry entry;
  return doc->ReadLogEntry(index, entry) == S_OK ? entry.GetSource() : -1;
}

std::vector<std::string> Report::Texts() {
  std::vector<std::string> texts;
  for (UINT i = 0; i < doc->GetRecordCount(); i++) texts.push_back(Text(i));
  return texts;
}

// The streams all lie in the root, and each is released before the next is created.
void WriteCompoundFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& streams) {
  CRef<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(CElementName(path.c_str(), MAX_PATH - 1).text, kReportMode | STGM_CREATE, 0, &root),
            S_OK);
  for (const auto& s : streams) {
    CRef<IStream> stream;
    ASSERT_EQ(root->CreateStream(CElementName(s.first.c_str()).text, kReportMode | STGM_CREATE, 0, 0, &stream), S_OK);
    ASSERT_EQ(WriteWhole(stream, s.second.data(), (ULONG)s.second.size()), S_OK);
  }
  ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
}

// Numbers are little-endian: time in bytes 0 to 3, source in byte 8, length in 12 to 15, the rest
// zero. The length is not taken from the text, so a test can make the two disagree.
std::string RecordBytes(uint32_t time, uint8_t source, const std::string& text, uint32_t length) {
  std::string r(16, '\0');
  for (int i = 0; i < 4; i++) {
    r[i] = char(time >> (8 * i));
    r[12 + i] = char(length >> (8 * i));
  }
  r[8] = char(source);
  return r + text;
}

// Eight bytes per offset, lowest first: 258 becomes 02 01 and six zeros.
std::string Offsets(const std::vector<uint64_t>& offsets) {
  std::string r;
  for (uint64_t o : offsets)
    for (int i = 0; i < 8; i++) r += char(o >> (8 * i));
  return r;
}

}  // namespace lnmedtest
