// linesim: drives the simulated telephone line of the stand-in engines.
//
//   linesim ring [--name N] [--number X] [--pattern 1-4] [--rings K] [--interval MS]
//   linesim fax FILE.FAX | PICTURE.PBM|PICTURE.BMP ... [--fine] [--mailbox M] [--name N] [--number X] [--id REMOTE] [--failed]
//   linesim voice FILE.WAV [--mailbox M] [--name N] [--number X]
//   linesim data FILE [--mailbox M] [--name N] [--number X]
//                                 (a BFT package arrives as it is, after its description was
//                                 read; any other file arrives packed into a package)
//   linesim call [--mailbox M] [--name N] [--number X]
//   linesim polldoc FILE.FAX      (a document the remote machine offers when it is polled)
//   linesim poll                  (a remote machine polls this one: the polling task is sent)
//   linesim outcome success|busy|noanswer|error|nodialtone ...   (or: clear)
//   linesim retrydelay SECONDS    (the engine's wait before it tries a busy or unanswered call again)
//   linesim state N | auto
//   linesim event MASK
//   linesim voiceactivity N
//   linesim queues [0|1|2]
//   linesim status
//   linesim log FILE | off
//   linesim folders               (the engine's folders, and the folder of every call carried out)
//
// The engine state is shared: the tool works on the engine of the spool folder it finds
// (VL_ENGINE_ROOT when set). Exit code 0 on success, 1 on an engine refusal, 2 on bad usage.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bftfile.h"
#include "errexc.h"
#include "faxfile.h"
#include "imagefax.h"
#include "simapi.h"
#include "vlfapi32.h"

extern "C" __declspec(dllimport) int32_t ENGAPI SimSetVoxActivity(int32_t activity);

namespace {

int Usage()
{
    fprintf(stderr,
            "usage: linesim ring|fax|voice|data|call|outcome|state|event|voiceactivity|queues|status|log|folders ...\n"
            "  ring [--name N] [--number X] [--pattern 1-4] [--rings K] [--interval MS]\n"
            "  fax FILE.FAX | PICTURE.PBM|PICTURE.BMP ... [--fine] | voice FILE.WAV | data FILE | call   [--mailbox M] [--name N] [--number X] [--id R] [--failed]\n"
            "  outcome success|busy|noanswer|error|nodialtone ... | clear\n"
            "  retrydelay SECONDS\n"
            "  polldoc FILE.FAX      poll\n"
            "  state N | auto      event MASK      voiceactivity N\n"
            "  queues [0|1|2]      status      log FILE|off      folders\n");
    return 2;
}

struct Args {
    std::vector<std::string> words;
    std::map<std::string, std::string> options;
    bool Has(const char* o) const { return options.count(o) != 0; }
    std::string Get(const char* o, const char* def = "") const
    {
        auto it = options.find(o);
        return it == options.end() ? def : it->second;
    }
};

bool Parse(int argc, char** argv, Args& a)
{
    for (int i = 1; i < argc; ++i) {
        std::string w = argv[i];
        if (w.rfind("--", 0) == 0) {
            if (w == "--failed" || w == "--fine") {
                a.options[w] = "1";
            } else {
                if (i + 1 >= argc) return false;
                a.options[w] = argv[++i];
            }
        } else {
            a.words.push_back(w);
        }
    }
    return !a.words.empty();
}

std::string Trim(const char* field, size_t size)
{
    std::string s(field, strnlen(field, size));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void Lock(int queue, uint32_t& n)
{
    while (FapiQueueLock(0, queue, &n) != 0) FapiSleep(100);
}

int PrintQueue(int q)
{
    uint32_t n = 0;
    Lock(q, n);
    printf("queue %d: %u entries\n", q, n);
    for (uint32_t i = 0; i < n; ++i) {
        if (q == FAPI_QUEUE_RECEIVED) {
            FAPI_MESSAGE_ENTRY e{};
            int r = FapiQueueRead(0, q, FAPI_BY_INDEX, int(i), &e, sizeof(e));
            if (r) {
                printf("  [%u] unreadable (%d)\n", i, r);
                continue;
            }
            printf("  [%u] id=%u kind=%u mailbox=%u base=%s name=\"%s\" number=\"%s\" id=\"%s\" "
                   "%04u-%02u-%02u %02u:%02u:%02u result=%u pages=%u seconds=%u flags=0x%02x\n",
                   i, e.EntryId, e.Kind, e.Mailbox, Trim(e.BaseName, 8).c_str(), Trim(e.Name, 30).c_str(),
                   Trim(e.Number, 30).c_str(), Trim(e.UserId, 20).c_str(), e.Year + 1980u, e.Month, e.Day, e.Hour,
                   e.Minute, e.Second, e.Result, e.PageCount, e.VoiceLength, e.Flags);
        } else {
            FAPI_TASK t{};
            int r = FapiQueueRead(0, q, FAPI_BY_INDEX, int(i), &t, sizeof(t));
            if (r) {
                printf("  [%u] unreadable (%d)\n", i, r);
                continue;
            }
            printf("  [%u] handle=%d event=%u status=%u result=%u attempts=%u pages=%u recipients=%u files=%u "
                   "size=%u user=%d file=%.12s%s\n",
                   i, t.TaskHandle, t.EventType, t.Status, t.ResultCode, t.AttemptsCount, t.PageCount,
                   t.PhoneNumbersCount, t.FilesCount, t.TotalSize, t.UserID, t.UserFile,
                   (t.PageTotalAndLock & FAPI_TASK_LOCK_BIT) ? " held" : "");
        }
    }
    FapiQueueUnlock(0, q, &n);
    return 0;
}

int PrintStatus()
{
    FAPI_STATUS s{};
    int r = FapiGetStatus(&s, sizeof(s));
    printf("state=%d status=%d\n", FapiGetState(nullptr, 0, 0), r);
    std::string remote(s.RemoteId, strnlen(s.RemoteId, sizeof(s.RemoteId)));
    remote.assign(remote.rbegin(), remote.rend());
    printf("line=%u activity=%u substate=%u task=%d page=%u/%u progress=%d%% file=\"%s\" cover=%u\n", s.LineState,
           s.Activity, s.SubState, s.TaskHandle, s.CurrentPage, s.TotalPages, s.PageProgress, s.CurrentFile,
           s.CoverPage);
    printf("dialled=\"%s\" to=\"%s %s\" remote=\"%s\" bps=%d ecm=%u data=%u ring=%u caller=\"%s\" \"%s\" "
           "connected=%us\n",
           s.DialedNumber, s.FirstName, s.LastName, remote.c_str(), s.SpeedCode * 2400 + 2400, s.Ecm,
           s.DataTransfer, s.RingLine, s.CallerNumber, s.CallerName, s.ConnectTime);
    return r ? 1 : 0;
}

// The engine's folders, then the folder of every call the line carried out, oldest first,
// with the number dialled and the pages sent as its record (CALL.TXT) tells them.
int PrintFolders()
{
    char out[MAX_PATH], in[MAX_PATH], root[MAX_PATH];
    SimGetFolder(0, out, sizeof(out));
    SimGetFolder(1, in, sizeof(in));
    SimGetFolder(2, root, sizeof(root));
    printf("spool=%s\nreceived=%s\noutgoing=%s\n", root, in, out);
    std::vector<std::string> calls;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((std::string(out) + "CALL*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) calls.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    std::sort(calls.begin(), calls.end());
    for (const auto& c : calls) {
        const std::string folder = std::string(out) + c + "\\";
        std::string record;
        HANDLE f = CreateFileA((folder + "CALL.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            char buffer[512];
            DWORD got = 0;
            if (ReadFile(f, buffer, sizeof(buffer), &got, nullptr)) record.assign(buffer, got);
            CloseHandle(f);
        }
        auto field = [&](const char* name) {
            const std::string key = std::string(name) + "=";
            const size_t at = record.find(key);
            if (at == std::string::npos) return std::string();
            const size_t end = record.find_first_of("\r\n", at);
            return record.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
        };
        printf("call=%s number=%s pages=%s\n", folder.c_str(), field("Number").c_str(), field("Pages").c_str());
    }
    return 0;
}

int Outcome(const std::vector<std::string>& words)
{
    static const std::map<std::string, int> names = {
        {"success", 0}, {"busy", 1}, {"noanswer", 2}, {"error", 3}, {"nodialtone", 4}, {"clear", -1}};
    if (words.size() < 2) return Usage();
    for (size_t i = 1; i < words.size(); ++i) {
        auto it = names.find(words[i]);
        if (it == names.end()) {
            fprintf(stderr, "linesim: unknown outcome \"%s\"\n", words[i].c_str());
            return 2;
        }
        if (SimPushOutcome(it->second) != 0) return 1;
    }
    return 0;
}

// The engine's wait before a further attempt, in seconds (0 to 65535).
int RetryDelay(const std::vector<std::string>& words)
{
    char* end = nullptr;
    const unsigned long seconds = words.size() == 2 ? strtoul(words[1].c_str(), &end, 10) : 0;
    if (words.size() != 2 || words[1].empty() || *end != '\0' || seconds > 65535) return Usage();
    FAPI_CONFIG config = {};
    if (FapiGetConfig(&config, sizeof config) != 0) return 1;
    config.Size = sizeof config;
    config.RetryDelaySeconds = uint16_t(seconds);
    return FapiSetConfig(&config) == 0 ? 0 : 1;
}

// The extension of a path, upper-cased ("" when it has none).
std::string Extension(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/:");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (auto& c : ext) c = char(toupper((unsigned char)c));
    return ext;
}

bool IsPicture(const std::string& path)
{
    const std::string ext = Extension(path);
    return ext == "PBM" || ext == "BMP";
}

int DeliverItem(int kind, const char* source, const Args& a);
int DeliverData(const char* source, const Args& a);

int Deliver(int kind, const Args& a)
{
    const char* source = nullptr;
    if (kind != FAPI_KIND_CALL) {
        if (a.words.size() < 2) return Usage();
        source = a.words[1].c_str();
    }
    if (kind == FAPI_KIND_FAX && IsPicture(source)) {
        // The pictures become one fax document in a scratch folder, a page for each; the
        // engine copies it into the received items, and the scratch copy goes again.
        std::vector<std::string> pictures(a.words.begin() + 1, a.words.end());
        for (const auto& p : pictures) {
            if (!IsPicture(p)) {
                fprintf(stderr, "linesim: %s is no PBM or BMP picture; a fax is one document or pictures\n",
                        p.c_str());
                return 2;
            }
        }
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        std::string dir = std::string(tmp) + "linesim-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir.c_str(), nullptr);
        std::string fax = dir + "\\IMAGE.FAX";
        std::string error;
        int rc = ImageToFax(pictures, fax, a.Has("--fine"), error);
        if (rc != 0) {
            fprintf(stderr, "linesim: %s\n", error.c_str());
            RemoveDirectoryA(dir.c_str());
            return rc;
        }
        int delivered = DeliverItem(kind, fax.c_str(), a);
        CFaxFile::Remove(fax.c_str());
        RemoveDirectoryA(dir.c_str());
        return delivered;
    }
    if (a.words.size() > 2) return Usage();
    if (kind == FAPI_KIND_DATA)
        return DeliverData(source, a);
    return DeliverItem(kind, source, a);
}

// A data file arrives as a BFT package. A package is checked by reading its description and
// delivered unchanged; one that cannot be read is refused and nothing arrives. Any other file
// is packed into a package in a scratch folder first, which goes again once it was delivered.
int DeliverData(const char* source, const Args& a)
{
    if (Extension(source) == "BFT") {
        // The whole file is restored once into a scratch file, so a package whose data is cut
        // short is refused as well.
        char tmp[MAX_PATH];
        GetTempPathA(sizeof tmp, tmp);
        const std::string check = std::string(tmp) + "linesim-" + std::to_string(GetCurrentProcessId()) + ".chk";
        CBftFile package;
        const bool readable = package.__Open(source, 0) && package.__DecodeFile(check.c_str());
        const CGlbExc error = package.m_error;
        package.__Close();
        DeleteFileA(check.c_str());
        if (!readable) {
            fprintf(stderr, "linesim: %s is not a readable BFT package (error %d); nothing was delivered\n", source,
                    error.m_nKind == CGlbExc::error ? error.m_nValue : 0);
            return 1;
        }
        return DeliverItem(FAPI_KIND_DATA, source, a);
    }
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    std::string dir = std::string(tmp) + "linesim-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string bft = dir + "\\DATA.BFT";
    CBftFile package;
    if (!package.__Open(bft.c_str(), 1) || !package.__EncodeFile(source) || !package.__Close()) {
        const CGlbExc error = package.m_error;
        package.__Close();
        fprintf(stderr, "linesim: %s could not be packed (error kind %d, number %d)\n", source, error.m_nKind,
                error.m_nValue);
        RemoveDirectoryA(dir.c_str());
        return 1;
    }
    const int delivered = DeliverItem(FAPI_KIND_DATA, bft.c_str(), a);
    DeleteFileA(bft.c_str());
    RemoveDirectoryA(dir.c_str());
    return delivered;
}

int DeliverItem(int kind, const char* source, const Args& a)
{
    int id = SimDeliver(kind, source, uint32_t(strtoul(a.Get("--mailbox", "0").c_str(), nullptr, 10)),
                        a.Get("--name").c_str(), a.Get("--number").c_str(), a.Get("--id").c_str(),
                        a.Has("--failed") ? 2 : 0);
    if (id <= 0) {
        fprintf(stderr, "linesim: the engine refused the item (%d)\n", id);
        return 1;
    }
    printf("delivered entry %d\n", id);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Args a;
    if (!Parse(argc, argv, a)) return Usage();
    const std::string& cmd = a.words[0];
    if (cmd == "ring") {
        return SimRing(a.Get("--name").c_str(), a.Get("--number").c_str(), atoi(a.Get("--pattern", "1").c_str()),
                       uint32_t(atoi(a.Get("--rings", "1").c_str())), uint32_t(atoi(a.Get("--interval", "1000").c_str())))
                   ? 1 : 0;
    }
    if (cmd == "fax") return Deliver(FAPI_KIND_FAX, a);
    if (cmd == "voice") return Deliver(FAPI_KIND_VOICE, a);
    if (cmd == "data") return Deliver(FAPI_KIND_DATA, a);
    if (cmd == "call") return Deliver(FAPI_KIND_CALL, a);
    if (cmd == "outcome") return Outcome(a.words);
    if (cmd == "retrydelay") return RetryDelay(a.words);
    if (cmd == "poll") {
        int r = SimServePoll();
        if (r < 0) {
            fprintf(stderr, "linesim: nothing to poll (%d)\n", r);
            return 1;
        }
        printf("sent %d documents\n", r);
        return 0;
    }
    if (cmd == "polldoc") {
        if (a.words.size() < 2) return Usage();
        char folder[MAX_PATH];
        SimGetFolder(3, folder, sizeof(folder));
        std::string src = a.words[1];
        std::string name = src.substr(src.find_last_of("\\/") + 1);
        if (!CopyFileA(src.c_str(), (std::string(folder) + name).c_str(), FALSE)) return 1;
        std::string base = src.substr(0, src.find_last_of('.'));
        std::string tbase = std::string(folder) + name.substr(0, name.find_last_of('.'));
        for (int p = 1; p < 1000; ++p) {
            char ext[8];
            snprintf(ext, sizeof(ext), ".%03d", p);
            if (!CopyFileA((base + ext).c_str(), (tbase + ext).c_str(), FALSE)) break;
        }
        return 0;
    }
    if (cmd == "state") {
        if (a.words.size() < 2) return Usage();
        bool automatic = a.words[1] == "auto";
        return SimSetState(automatic ? 0 : 1, automatic ? 0 : atoi(a.words[1].c_str())) ? 1 : 0;
    }
    if (cmd == "event") {
        if (a.words.size() < 2) return Usage();
        return SimRaiseEvents(uint32_t(strtoul(a.words[1].c_str(), nullptr, 0))) ? 1 : 0;
    }
    if (cmd == "voiceactivity") {
        if (a.words.size() < 2) return Usage();
        return SimSetVoxActivity(atoi(a.words[1].c_str())) ? 1 : 0;
    }
    if (cmd == "queues") {
        if (a.words.size() >= 2) {
            int q = atoi(a.words[1].c_str());
            if (q < 0 || q > 2) return Usage();
            return PrintQueue(q);
        }
        for (int q = 0; q < 3; ++q) PrintQueue(q);
        return 0;
    }
    if (cmd == "status") return PrintStatus();
    if (cmd == "log") {
        if (a.words.size() < 2) return Usage();
        return SimSetLog(a.words[1] == "off" ? nullptr : a.words[1].c_str()) ? 1 : 0;
    }
    if (cmd == "folders") return PrintFolders();
    return Usage();
}
