// The engine's worker: runs in the process that opened the engine. It takes due tasks from
// the scheduled queue, dials the simulated line, sends the documents page by page (they are
// copied into the line's outgoing folder with a record of the call), keeps the status block
// current, applies the line's outcome, retries busy and unanswered calls, and moves every task
// to its final state with a copy in the log queue.
#define VLFAPI32_BUILD
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "cfgids.h"
#include "cfgstore.h"
#include "fapiengine.h"
#include "monitor.h"
#include "pagestamp.h"
#include "simapi.h"

namespace fapi {

namespace {

// Seconds since 1970 (UTC): the clock of a task's next try, which outlives the process.
uint32_t NowSeconds()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const unsigned long long t = (unsigned long long)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
    return uint32_t(t / 10000000ull - 11644473600ull);
}

bool Due(const FAPI_TASK& t)
{
    if (t.SendDate == 0 && t.SendTime == 0) return true;
    SYSTEMTIME now;
    GetLocalTime(&now);
    unsigned long long want = (unsigned long long)FapiDateYear(t.SendDate) * 100000000ull +
                              FapiDateMonth(t.SendDate) * 1000000ull + FapiDateDay(t.SendDate) * 10000ull +
                              FapiTimeHour(t.SendTime) * 100ull + FapiTimeMinute(t.SendTime);
    unsigned long long cur = (unsigned long long)now.wYear * 100000000ull + now.wMonth * 1000000ull +
                             now.wDay * 10000ull + now.wHour * 100ull + now.wMinute;
    return want <= cur;
}

bool Sendable(const FAPI_TASK& t)
{
    if (t.Status != FAPI_TASK_READY && t.Status != FAPI_TASK_READY_ALT) return false;
    if (t.PageTotalAndLock & FAPI_TASK_LOCK_BIT) return false;
    // A polling task (event type 3) is the list of documents handed out when a remote machine
    // polls this one: it is never dialled.
    if (t.EventType == FAPI_EVENT_RECEIVE_NOW || t.EventType == FAPI_EVENT_TAKE_OVER_CALL ||
        t.EventType == FAPI_EVENT_POLLING)
        return false;
    if (t.NextTry != 0 && NowSeconds() < t.NextTry) return false;
    return Due(t);
}

// The pages of a document: its page files (extension = page number, ".001" on), or the
// document itself when it has none (a data file).
std::vector<std::string> PagesOf(const std::string& doc)
{
    std::vector<std::string> pages;
    size_t dot = doc.find_last_of('.');
    size_t slash = doc.find_last_of("\\/");
    std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? doc.substr(0, dot) : doc;
    for (int n = 1; n < 1000; ++n) {
        char ext[8];
        snprintf(ext, sizeof(ext), ".%03d", n);
        if (!eng::FileExists(base + ext)) break;
        pages.push_back(base + ext);
    }
    if (pages.empty()) pages.push_back(doc);
    return pages;
}

// A name without a folder in a task record (a recipient's cover file, a document path) is a
// file of the suite's work folder, configuration string CFGSTR_WORK_DIR: the fax utility
// library writes its cover, header and converted documents there and names them bare where
// the record has room for a name only.
std::string InWorkFolder(const std::string& name)
{
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return name;
    std::string folder = vlcfg::GetString(CFGSTR_WORK_DIR);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + name;
}

// A recipient's cover file names the page file of that recipient's cover page (the cover
// document's name with the page number as extension): that page alone is sent. A name
// that is no page file is a document of its own.
bool IsPageFile(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot != 4) return false;
    for (size_t i = dot + 1; i < path.size(); ++i)
        if (path[i] < '0' || path[i] > '9') return false;
    return path.compare(dot + 1, 3, "000") != 0;
}

std::vector<std::string> PagesToSend(const std::string& doc, bool cover)
{
    if (cover && IsPageFile(doc)) return {doc};
    return PagesOf(doc);
}

std::string Reverse(std::string s)
{
    std::reverse(s.begin(), s.end());
    return s;
}

// Removes a folder and the files in it (no subfolders are made there).
void RemoveFolder(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + fd.cFileName).c_str());
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

// The far end: the documents land in the line's outgoing folder, one folder per call,
// with CALL.TXT recording number, pages and time. The call is put together in a folder of
// a name no lister looks for ("~" and this process's id) and renamed to the next free
// CALLnnnnn once every file in it is written and closed: whoever finds a call's folder
// finds it whole, however slowly the copies went. Two processes delivering at once take
// different numbers (a rename onto a name that exists fails, and the next one is tried).
//
// A document that has a header document (headers[i], "" when none) goes out with the header
// line laid over each page: its page n is stamped with the header document's page n.
void DeliverCall(Engine& e_, int16_t handle, const std::string& number, const std::vector<std::string>& docs,
                 bool cover, uint16_t pages, const std::vector<std::string>& headers = {})
{
    static LONG serial = 0;
    std::string out = e_.OutgoingFolder();
    char scratchName[48];
    snprintf(scratchName, sizeof(scratchName), "~CALL%lu.%ld", GetCurrentProcessId(), InterlockedIncrement(&serial));
    std::string scratch = out + scratchName + "\\";
    RemoveFolder(scratch);  // one a process of the same id left when it died midway
    if (!eng::MakeFolders(scratch)) return;
    for (size_t i = 0; i < docs.size(); ++i) {
        const std::string& d = docs[i];
        const std::vector<std::string> sent = PagesToSend(d, cover && i == 0);
        const std::string header = i < headers.size() ? headers[i] : std::string();
        const std::vector<std::string> lines = header.empty() ? std::vector<std::string>() : PagesOf(header);
        const int width = header.empty() ? 0 : DocumentWidth(d);
        for (size_t n = 0; n < sent.size(); ++n) {
            const std::string& p = sent[n];
            std::string name = p.substr(p.find_last_of("\\/") + 1);
            std::vector<uint8_t> stamped;
            if (n < lines.size() && lines[n] != header && StampPage(p, lines[n], width, stamped))
                eng::WriteFileAtomic(scratch + name, stamped.data(), stamped.size());
            else
                eng::CopyOneFile(p, scratch + name);
        }
        // The document's own file, unless it was sent as its only page (a cover page file).
        if (std::find(sent.begin(), sent.end(), d) != sent.end()) continue;
        std::string name = d.substr(d.find_last_of("\\/") + 1);
        eng::CopyOneFile(d, scratch + name);
    }
    SYSTEMTIME st;
    GetLocalTime(&st);
    char when[32];
    snprintf(when, sizeof(when), "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
    std::string text = "Number=" + number + "\r\nPages=" + std::to_string(pages) + "\r\nTime=" + when +
                       "\r\nTask=" + std::to_string(handle) + "\r\n";
    if (!eng::WriteFileAtomic(scratch + "CALL.TXT", text.data(), text.size())) {
        RemoveFolder(scratch);
        return;
    }
    scratch.pop_back();
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        snprintf(name, sizeof(name), "CALL%05d", n);
        const std::string folder = out + name;
        if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        if (MoveFileA(scratch.c_str(), folder.c_str())) return;
        // Taken meanwhile by another process: the next number.
        if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    }
    RemoveFolder(scratch + "\\");
}

struct CallResult {
    uint8_t result = FAPI_RESULT_SENT;
    uint16_t pages = 0;
    uint16_t seconds = 0;
};

class Sender {
public:
    Sender(Engine& e, const std::vector<uint8_t>& rec) : e_(e), rec_(rec), task_(*reinterpret_cast<const FAPI_TASK*>(rec.data()))
    {
        FAPI_CONFIG c = e.ReadConfig();
        step_ = std::max<DWORD>(10, c.PageTimeMs / 4);
    }

    // One call to a recipient; the modem traffic of the call goes to the monitoring windows.
    // headers[i] is the header document of docs[i] ("" when it has none).
    CallResult Call(const PHONEENTRY* who, const std::vector<std::string>& docs, const std::vector<std::string>& headers)
    {
        dialled_ = false;
        headers_ = &headers;
        CallResult r = Work(who, docs);
        if (dialled_) {
            Notice(TRAFFIC_TO_MODEM, "ATH0\r");
            Notice(TRAFFIC_FROM_MODEM, "\r\nOK\r\n");
        }
        return r;
    }

private:
    CallResult Work(const PHONEENTRY* who, const std::vector<std::string>& docs)
    {
        CallResult r;
        DWORD start = GetTickCount();
        std::string number = who ? eng::GetField(who->FaxNumber, sizeof(who->FaxNumber)) : std::string();
        std::vector<std::pair<std::string, bool>> pages;  // path, cover
        for (size_t d = 0; d < docs.size(); ++d) {
            bool cover = who && d == 0 && who->CoverFile[0];
            if (!eng::FileExists(docs[d])) {
                r.result = FAPI_RESULT_NO_FILE;
                return r;
            }
            for (const auto& p : PagesToSend(docs[d], cover)) pages.push_back({p, cover});
        }
        e_.UpdateStatus([&](FAPI_STATUS& s) {
            s = FAPI_STATUS{};
            s.LineState = FAPI_LINE_SENDING;
            s.TaskHandle = task_.TaskHandle;
            s.Activity = FAPI_ACT_DIALING;
            s.SubState = 2;
            eng::SetField(s.DialedNumber, sizeof(s.DialedNumber), number);
            if (who) {
                eng::SetField(s.FirstName, sizeof(s.FirstName), eng::GetField(who->FirstName, sizeof(who->FirstName)));
                eng::SetField(s.LastName, sizeof(s.LastName), eng::GetField(who->LastName, sizeof(who->LastName)));
            }
            s.TotalPages = uint16_t(pages.size());
        });
        dialled_ = true;
        Notice(TRAFFIC_TO_MODEM, ("ATDT" + number + "\r").c_str());
        if (Wait()) return Aborted(r);
        int32_t outcome = e_.TakeOutcome();
        if (outcome == OUTCOME_NO_DIALTONE) {
            Notice(TRAFFIC_FROM_MODEM, "\r\nNO DIALTONE\r\n");
            r.result = FAPI_RESULT_NO_LINE;
            return r;
        }
        if (outcome == OUTCOME_BUSY) {
            Notice(TRAFFIC_FROM_MODEM, "\r\nBUSY\r\n");
            r.result = FAPI_RESULT_BUSY;
            return r;
        }
        if (outcome == OUTCOME_NO_ANSWER) {
            Wait();
            Notice(TRAFFIC_FROM_MODEM, "\r\nNO ANSWER\r\n");
            r.result = FAPI_RESULT_NO_ANSWER;
            return r;
        }
        Notice(TRAFFIC_FROM_MODEM, "\r\nCONNECT\r\n");
        e_.UpdateStatus([](FAPI_STATUS& s) { s.Activity = FAPI_ACT_CONNECTING; s.SubState = 0; });
        if (Wait()) return Aborted(r);
        e_.UpdateStatus([](FAPI_STATUS& s) {
            s.Activity = FAPI_ACT_CONNECTED;
            eng::SetField(s.RemoteId, sizeof(s.RemoteId), Reverse("LINE SIM"));
            s.SpeedCode = 5;
            s.Ecm = 1;
            s.Coding = 2;
        });
        if (Wait()) return Aborted(r);
        if (task_.EventType == FAPI_EVENT_POLL_ONLY) return Poll(who, number, start);
        for (size_t i = 0; i < pages.size(); ++i) {
            bool data = pages[i].first.size() > 4 &&
                        _stricmp(pages[i].first.c_str() + pages[i].first.size() - 4, ".BFT") == 0;
            Notice(TRAFFIC_TO_MODEM, "AT+FTM=96\r");
            Notice(TRAFFIC_FROM_MODEM, "\r\nCONNECT\r\n");
            for (int pct = 0; pct <= 100; pct += 25) {
                e_.UpdateStatus([&](FAPI_STATUS& s) {
                    s.Activity = FAPI_ACT_PAGE;
                    eng::SetField(s.CurrentFile, sizeof(s.CurrentFile), pages[i].first);
                    s.CoverPage = pages[i].second ? 1 : 0;
                    s.DataTransfer = data ? 1 : 0;
                    s.CurrentPage = uint16_t(i + 1);
                    s.PageProgress = int8_t(pct);
                    s.ConnectTime = uint16_t((GetTickCount() - start) / 1000);
                });
                if (Wait()) return Aborted(r);
                if (outcome == OUTCOME_ERROR && pct == 50) {
                    Notice(TRAFFIC_FROM_MODEM, "\r\nERROR\r\n");
                    r.result = FAPI_RESULT_COMM_ERROR;
                    r.pages = uint16_t(i);
                    return r;
                }
            }
            Notice(TRAFFIC_FROM_MODEM, "\r\nOK\r\n");
            e_.UpdateStatus([](FAPI_STATUS& s) { s.Activity = FAPI_ACT_END_OF_PAGE; s.SubState = 1; });
            r.pages = uint16_t(i + 1);
            if (Wait()) return Aborted(r);
        }
        r.seconds = uint16_t((GetTickCount() - start) / 1000);
        DeliverCall(e_, task_.TaskHandle, number, docs, who && who->CoverFile[0], r.pages, *headers_);
        return r;
    }

    // Poll only: the remote machine's documents (the line's poll folder) are received into the
    // store; without any the call ends with "no documents available to poll".
    CallResult Poll(const PHONEENTRY* who, const std::string& number, DWORD start)
    {
        CallResult r;
        std::string folder = PollFolder();
        std::vector<std::string> docs;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((folder + "*.FAX").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do docs.push_back(folder + fd.cFileName);
            while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        if (docs.empty()) {
            r.result = FAPI_RESULT_NOTHING_TO_POLL;
            return r;
        }
        std::string name = who ? eng::GetField(who->FirstName, sizeof(who->FirstName)) : std::string();
        for (const auto& d : docs) {
            e_.UpdateStatus([&](FAPI_STATUS& s) {
                s.LineState = FAPI_LINE_RECEIVING;
                s.Activity = FAPI_ACT_PAGE;
                eng::SetField(s.CurrentFile, sizeof(s.CurrentFile), d);
            });
            Notice(TRAFFIC_TO_MODEM, "AT+FRM=96\r");
            Notice(TRAFFIC_FROM_MODEM, "\r\nCONNECT\r\n");
            if (Wait()) return Aborted(r);
            Notice(TRAFFIC_FROM_MODEM, "\r\nOK\r\n");
            if (StoreReceived(FAPI_KIND_FAX, d.c_str(), 0, name.c_str(), number.c_str(), "LINE SIM", 0) > 0) {
                for (const auto& p : PagesOf(d))
                    if (p != d) DeleteFileA(p.c_str());
                DeleteFileA(d.c_str());
                ++r.pages;
            }
        }
        r.seconds = uint16_t((GetTickCount() - start) / 1000);
        return r;
    }

    // Sleeps one step; true when the task was aborted meanwhile. While the line simulator
    // holds steps, the step also lasts until the status shown has been read (at most 30 s,
    // for an observer that went away), so that a watcher sees every step of the call.
    bool Wait()
    {
        Sleep(step_);
        SharedState& s = e_.S();
        for (DWORD start = GetTickCount(); s.holdSteps && GetTickCount() - start < 30000;) {
            if (s.statusSeen == s.counters[FAPI_COUNTER_STATUS]) break;
            LONG a = s.abortHandle;
            if (a == -1 || a == task_.TaskHandle) break;
            Sleep(1);
        }
        LONG a = s.abortHandle;
        return a == -1 || a == task_.TaskHandle;
    }

    CallResult& Aborted(CallResult& r)
    {
        e_.UpdateStatus([](FAPI_STATUS& s) { s.Activity = FAPI_ACT_CANCELLING; });
        InterlockedExchange(&e_.S().abortHandle, 0);
        r.result = FAPI_RESULT_ABORTED;
        return r;
    }

    Engine& e_;
    const std::vector<uint8_t>& rec_;
    FAPI_TASK task_;
    DWORD step_;
    bool dialled_ = false;
    const std::vector<std::string>* headers_ = nullptr;
};

void ReceiveNow(Engine& e)
{
    e.UpdateStatus([](FAPI_STATUS& s) {
        s = FAPI_STATUS{};
        s.LineState = FAPI_LINE_RECEIVING;
        s.Activity = FAPI_ACT_CONNECTED;
    });
    Sleep(500);
    e.UpdateStatus([](FAPI_STATUS& s) { s = FAPI_STATUS{}; });
}

void AppendLog(Engine& e, const std::vector<uint8_t>& rec)
{
    eng::MutexHold hold(e.QueueMutex(FAPI_QUEUE_LOG), 10000);
    if (!hold.Held()) return;
    QueueStore log = e.Store(FAPI_QUEUE_LOG);
    if (log.Load() != QueueStore::State::Ok) return;  // a damaged log is left for inspection
    log.records.push_back(rec);
    while (log.records.size() > 1000) log.records.erase(log.records.begin());
    if (log.Save()) InterlockedIncrement(&e.S().queueStamps[FAPI_QUEUE_LOG]);
}

}  // namespace

std::string PollFolder()
{
    std::string f = eng::SpoolRoot() + "LINE\\POLL\\";
    eng::MakeFolders(f);
    return f;
}

int32_t ServePoll(Engine& e)
{
    // The documents of the polling task go out on the line as one call.
    std::vector<std::string> docs;
    int16_t handle = 0;
    {
        eng::MutexHold hold(e.QueueMutex(FAPI_QUEUE_SCHEDULED), 10000);
        if (!hold.Held()) return FAPI_ERR_LOCKED;
        QueueStore s = e.Store(FAPI_QUEUE_SCHEDULED);
        if (s.Load() != QueueStore::State::Ok) return FAPI_ERR_STORE;
        for (const auto& r : s.records) {
            const auto* t = reinterpret_cast<const FAPI_TASK*>(r.data());
            if (t->EventType != FAPI_EVENT_POLLING) continue;
            handle = t->TaskHandle;
            for (uint16_t f = 0; f < t->FilesCount; ++f) {
                const auto* fe = reinterpret_cast<const FILEENTRY*>(r.data() + t->HeaderSize +
                                                                     size_t(t->PhoneNumbersCount) * t->PhoneEntrySize +
                                                                     size_t(f) * t->FileEntrySize);
                std::string path = InWorkFolder(eng::GetField(fe->Path, sizeof(fe->Path)));
                if (eng::FileExists(path)) docs.push_back(path);
            }
            break;
        }
    }
    if (docs.empty()) return -FAPI_RESULT_NOTHING_TO_POLL;
    uint16_t pages = 0;
    for (const auto& d : docs) pages = uint16_t(pages + PagesOf(d).size());
    DeliverCall(e, handle, "POLLED", docs, false, pages);
    return int32_t(docs.size());
}

bool WorkOnce(Engine& e)
{
    if (InterlockedExchange(&e.S().receiveNow, 0)) {
        ReceiveNow(e);
        return true;
    }
    // Working offline (the configuration's option, which the suite's programs set and clear):
    // no call is made, and the tasks wait in the queue as they are until it is cleared.
    if (vlcfg::GetOption(CFG_WORK_OFFLINE)) return false;
    // Take the next due task and mark it as being sent.
    std::vector<uint8_t> rec;
    {
        eng::MutexHold hold(e.QueueMutex(FAPI_QUEUE_SCHEDULED), 2000);
        if (!hold.Held()) return false;
        QueueStore s = e.Store(FAPI_QUEUE_SCHEDULED);
        if (s.Load() != QueueStore::State::Ok) return false;
        for (auto& r : s.records) {
            auto* t = reinterpret_cast<FAPI_TASK*>(r.data());
            if (!Sendable(*t)) continue;
            t->Status = FAPI_TASK_SENDING;
            t->AttemptsCount = uint8_t(std::min(255, t->AttemptsCount + 1));
            rec = r;
            break;
        }
        if (rec.empty()) return false;
        if (!s.Save()) return false;
        e.Changed(FAPI_QUEUE_SCHEDULED);
    }
    FAPI_TASK head = *reinterpret_cast<const FAPI_TASK*>(rec.data());
    InterlockedExchange(&e.S().abortHandle, 0);  // an abort asked for before this call is not for it
    InterlockedExchange(&e.S().currentTask, head.TaskHandle);

    // Work every recipient: the cover page of each, then the task's documents.
    CallResult total;
    std::vector<PHONEENTRY> results;
    Sender sender(e, rec);
    std::vector<std::string> files, fileHeaders;
    for (uint16_t f = 0; f < head.FilesCount; ++f) {
        const auto* fe = reinterpret_cast<const FILEENTRY*>(rec.data() + head.HeaderSize +
                                                             size_t(head.PhoneNumbersCount) * head.PhoneEntrySize +
                                                             size_t(f) * head.FileEntrySize);
        files.push_back(InWorkFolder(eng::GetField(fe->Path, sizeof(fe->Path))));
        // The header document's bare name (a full field has no terminator; blanks pad it).
        std::string header = head.FileEntrySize >= 272 ? eng::GetField(fe->HeaderFile, sizeof(fe->HeaderFile)) : "";
        while (!header.empty() && header.back() == ' ') header.pop_back();
        fileHeaders.push_back(header.empty() ? header : InWorkFolder(header));
    }
    uint16_t recipients = std::max<uint16_t>(1, head.PhoneNumbersCount);
    for (uint16_t p = 0; p < recipients && total.result == FAPI_RESULT_SENT; ++p) {
        const PHONEENTRY* who = head.PhoneNumbersCount
            ? reinterpret_cast<const PHONEENTRY*>(rec.data() + head.HeaderSize + size_t(p) * head.PhoneEntrySize)
            : nullptr;
        std::vector<std::string> docs, headers;
        if (who && who->CoverFile[0]) {
            docs.push_back(InWorkFolder(eng::GetField(who->CoverFile, sizeof(who->CoverFile))));
            headers.push_back(std::string());  // the cover page has its header line drawn in
        }
        docs.insert(docs.end(), files.begin(), files.end());
        headers.insert(headers.end(), fileHeaders.begin(), fileHeaders.end());
        CallResult r = sender.Call(who, docs, headers);
        total.result = r.result;
        total.pages = uint16_t(total.pages + r.pages);
        total.seconds = r.seconds;
    }
    InterlockedExchange(&e.S().currentTask, 0);
    e.UpdateStatus([](FAPI_STATUS& s) { s = FAPI_STATUS{}; });

    // Apply the outcome to the task as it now stands in the queue (it may have been changed
    // or deleted meanwhile).
    FAPI_CONFIG cfg = e.ReadConfig();
    std::vector<uint8_t> final;
    {
        eng::MutexHold hold(e.QueueMutex(FAPI_QUEUE_SCHEDULED), 10000);
        if (!hold.Held()) return true;
        QueueStore s = e.Store(FAPI_QUEUE_SCHEDULED);
        if (s.Load() != QueueStore::State::Ok) return true;
        for (auto& r : s.records) {
            auto* t = reinterpret_cast<FAPI_TASK*>(r.data());
            if (t->TaskHandle != head.TaskHandle) continue;
            t->ResultCode = total.result;
            bool retry = (total.result == FAPI_RESULT_BUSY || total.result == FAPI_RESULT_NO_ANSWER) &&
                         t->AttemptsCount <= cfg.MaxRetries;
            if (total.result == FAPI_RESULT_SENT) {
                t->Status = FAPI_TASK_SENT;
                t->PageCount = total.pages;
            } else if (retry) {
                t->Status = FAPI_TASK_READY;
                t->NextTry = NowSeconds() + uint32_t(cfg.RetryDelaySeconds);
            } else if (total.result == FAPI_RESULT_BUSY || total.result == FAPI_RESULT_NO_ANSWER) {
                t->Status = FAPI_TASK_RETRY_LIMIT;
            } else {
                t->Status = FAPI_TASK_FAILED;
            }
            if (t->PhoneNumbersCount && t->PhoneEntrySize >= sizeof(PHONEENTRY)) {
                auto* pe = reinterpret_cast<PHONEENTRY*>(r.data() + t->HeaderSize);
                pe->ConnectTime = total.seconds;
                pe->Speed = total.result == FAPI_RESULT_SENT ? 14400 : 0;
                pe->Ecm = total.result == FAPI_RESULT_SENT ? 1 : 0;
                pe->Coding = total.result == FAPI_RESULT_SENT ? 2 : 0;
            }
            if (t->Status != FAPI_TASK_READY) {
                t->NextTry = 0;
                final = r;
            }
            break;
        }
        // The log entry goes first: whoever sees the task finished in the scheduled queue
        // finds it in the log too.
        if (!final.empty()) AppendLog(e, final);
        if (s.Save()) e.Changed(FAPI_QUEUE_SCHEDULED);
    }
    return true;
}

}  // namespace fapi
