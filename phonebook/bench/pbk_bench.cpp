// Speed of the phone book at scale: books of 1,000, 10,000 and 50,000 contacts with 200
// groups of 5 to 100 members each. Measured: making a book of persons in memory, opening the
// file, saving it, sorting the records by each sort key as the lists do (through OnSortItem:
// again and again, and once just after reading), 1,000 look-ups by ID, importing the whole
// book's entries from a text file of record lines, and adding 100 contacts that AddRecord
// numbers.
//
// Before the runs, a self-check of what the measured operations make: hashes of the book
// as saved, after it was read and saved again, after its text was imported into an empty
// book and into the book itself, and of the orders the sorts give. They stand in the run's
// context, so that two builds (an old one and a new one) can be seen to make the same.
#include <benchmark/benchmark.h>

#include "phonebook.h"
#include <afxfile.h>
#include "pbclipblock.h"
#include "pbmerge.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const int kGroups = 200;

// A folder of its own for the books, removed with what is in it when the run ends.
struct BenchFolder
{
    std::string path;
    BenchFolder()
    {
        char pattern[] = "/tmp/pbkbenchXXXXXX";
        if (mkdtemp(pattern) == nullptr)
            abort();
        path = pattern;
    }
    ~BenchFolder()
    {
        const std::string command = "rm -rf '" + path + "'";
        if (system(command.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", path.c_str());
    }
};

std::string Folder()
{
    static BenchFolder folder;
    return folder.path;
}

void FillEntry(CPhoneEntryItem& entry, std::mt19937& random, int n)
{
    static const char* const first[] = {"Anna", "Bruno", "Carla", "Dieter", "Eva", "Frank",
                                        "Greta", "Hans", "Ines", "Jonas", "Karin", "Lukas"};
    static const char* const last[] = {"Albrecht", "Berger", "Conrad", "Dorn", "Engel",
                                       "Fischer", "Gruber", "Horn", "Ingram", "Jaeger"};
    char text[96];
    entry.SetFirstName(first[random() % 12]);
    snprintf(text, sizeof text, "%s %05u", last[random() % 10], (unsigned)(random() % 100000));
    entry.SetLastName(text);
    snprintf(text, sizeof text, "Company %u GmbH", (unsigned)(random() % 5000));
    entry.SetCompany(text);
    snprintf(text, sizeof text, "+49 %03u %07u", (unsigned)(random() % 1000), (unsigned)(random() % 10000000));
    entry.SetFaxNumber(text);
    snprintf(text, sizeof text, "+49 %03u %07u", (unsigned)(random() % 1000), (unsigned)(random() % 10000000));
    entry.SetVoiceNumber(text);
    snprintf(text, sizeof text, "Contact %d\r\nmet at fair %u", n, (unsigned)(random() % 100));
    entry.SetComments(text);
    if (n % 10 == 0) {
        entry.SetPollingPassword("secret");
        entry.SetUsePollingPasswordFlag(1);
        entry.SetPolling(1);
    }
}

// Adds `contacts` entries, each numbered by AddRecord (IDs 1..contacts in an empty book).
void AddContacts(CPhoneFile& book, std::mt19937& random, int contacts)
{
    for (int i = 0; i < contacts; ++i) {
        CPhoneEntryItem* entry = new CPhoneEntryItem;
        FillEntry(*entry, random, i);
        book.AddRecord(entry);
    }
}

// A book of `contacts` entries (IDs 1..contacts) and 200 groups of 5 to 100 members, saved
// once per size; the path of its file.
std::string BookFile(int contacts)
{
    static std::map<int, std::string> made;
    auto found = made.find(contacts);
    if (found != made.end())
        return found->second;
    std::mt19937 random((unsigned)contacts);
    CPhoneFile book;
    AddContacts(book, random, contacts);
    std::vector<unsigned short> members;
    for (int g = 0; g < kGroups; ++g) {
        CPhoneGroupItem* group = new CPhoneGroupItem;
        char name[32];
        snprintf(name, sizeof name, "Group %03d", g);
        group->SetName(name);
        group->SetComments("Customers");
        members.resize(5 + random() % 96);
        for (auto& id : members)
            id = (unsigned short)(1 + random() % contacts);
        group->SetMembers(members.data(), (int)members.size());
        book.AddRecord(group);
    }
    const std::string path = Folder() + "/book" + std::to_string(contacts) + ".pbk";
    if (!book.Save(path.c_str()))
        abort();
    made[contacts] = path;
    return path;
}

void Open(CPhoneFile& book, int contacts)
{
    if (!book.Open(BookFile(contacts).c_str()))
        abort();
}

// A book of n persons made in memory, each numbered by AddRecord, as a program fills one.
void BM_Build(benchmark::State& state)
{
    const int contacts = (int)state.range(0);
    for (auto _ : state) {
        std::mt19937 random((unsigned)contacts);
        CPhoneFile book;
        AddContacts(book, random, contacts);
        benchmark::DoNotOptimize(book.GetStartPosition());
    }
}

void BM_Load(benchmark::State& state)
{
    const std::string path = BookFile((int)state.range(0));
    for (auto _ : state) {
        CPhoneFile book;
        if (!book.Open(path.c_str()))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(book.GetStartPosition());
    }
}

void BM_Save(benchmark::State& state)
{
    CPhoneFile book;
    Open(book, (int)state.range(0));
    const std::string path = Folder() + "/saved" + std::to_string(state.range(0)) + ".pbk";
    for (auto _ : state) {
        if (!book.Save(path.c_str()))
            state.SkipWithError("save failed");
    }
}

// The records sorted as a list sorts them: groups first (0x100), by one key.
void BM_Sort(benchmark::State& state)
{
    CPhoneFile book;
    Open(book, (int)state.range(0));
    std::vector<CPhoneRecordItem*> records;
    POSITION position = book.GetStartPosition();
    while (position != nullptr)
        records.push_back(book.GetNextRecord(position));
    const int key = (int)state.range(1) | PBK_SORT_GROUPS_FIRST;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CPhoneRecordItem*> list = records;
        state.ResumeTiming();
        std::sort(list.begin(), list.end(), [key](CPhoneRecordItem* a, CPhoneRecordItem* b) {
            return a->OnSortItem(b, key, 0) < 0;
        });
        benchmark::DoNotOptimize(list.data());
    }
}

// The first sort of a book just read: every person makes the sort text it then keeps.
void BM_SortFirst(benchmark::State& state)
{
    const int key = (int)state.range(1) | PBK_SORT_GROUPS_FIRST;
    for (auto _ : state) {
        state.PauseTiming();
        auto book = std::make_unique<CPhoneFile>();
        Open(*book, (int)state.range(0));
        std::vector<CPhoneRecordItem*> list;
        POSITION position = book->GetStartPosition();
        while (position != nullptr)
            list.push_back(book->GetNextRecord(position));
        state.ResumeTiming();
        std::sort(list.begin(), list.end(), [key](CPhoneRecordItem* a, CPhoneRecordItem* b) {
            return a->OnSortItem(b, key, 0) < 0;
        });
        benchmark::DoNotOptimize(list.data());
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
}

void BM_Lookup1000(benchmark::State& state)
{
    const int contacts = (int)state.range(0);
    CPhoneFile book;
    Open(book, contacts);
    std::mt19937 random(7);
    std::vector<unsigned short> ids(1000);
    for (auto& id : ids)
        id = (unsigned short)(1 + random() % contacts);
    for (auto _ : state) {
        for (unsigned short id : ids)
            benchmark::DoNotOptimize(book.GetRecord(id));
    }
}

// The book's entries as a text file of record lines, written once per size.
std::string TextFile(int contacts)
{
    static std::map<int, std::string> made;
    auto found = made.find(contacts);
    if (found != made.end())
        return found->second;
    CPhoneFile book;
    Open(book, contacts);
    const std::string path = Folder() + "/book" + std::to_string(contacts) + ".txt";
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        abort();
    POSITION position = book.GetStartPosition();
    while (position != nullptr) {
        CPhoneRecordItem* record = book.GetNextRecord(position);
        if (record->IsEntry())
            fprintf(out, "%s\r\n", (const char*)CPhoneRecordLine::Build(*static_cast<CPhoneEntryItem*>(record)));
    }
    fclose(out);
    made[contacts] = path;
    return path;
}

// Importing the text file: into an empty book (mode 0), and into the book it came from,
// where every entry meets its duplicate and replaces it (mode 1, the "Yes" answer).
void BM_ImportText(benchmark::State& state)
{
    const int contacts = (int)state.range(0);
    const std::string text = TextFile(contacts);
    for (auto _ : state) {
        state.PauseTiming();
        auto book = std::make_unique<CPhoneFile>();
        if (state.range(1) != 0)
            Open(*book, contacts);
        CStdioFile file;
        if (!file.Open(text.c_str(), CFile::modeRead | CFile::typeText))
            state.SkipWithError("open failed");
        state.ResumeTiming();
        CPhoneTextImport import;
        benchmark::DoNotOptimize(import.Run(file, *book->GetBuffer()));
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
}

void BM_Add100(benchmark::State& state)
{
    CPhoneFile book;
    Open(book, (int)state.range(0));
    std::mt19937 random(11);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CPhoneEntryItem*> added;
        for (int i = 0; i < 100; ++i) {
            added.push_back(new CPhoneEntryItem);
            FillEntry(*added.back(), random, i);
        }
        state.ResumeTiming();
        for (CPhoneEntryItem* entry : added)
            book.AddRecord(entry);
        state.PauseTiming();
        for (CPhoneEntryItem* entry : added)
            delete book.RemoveRecord(entry);
        state.ResumeTiming();
    }
}

// ---- self-check

uint64_t Fnv(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}

std::string Hex(uint64_t value)
{
    char text[20];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)value);
    return text;
}

// The hash of the file's bytes.
std::string FileHash(const std::string& path)
{
    FILE* in = fopen(path.c_str(), "rb");
    if (in == nullptr)
        abort();
    uint64_t hash = 0xcbf29ce484222325ull;
    unsigned char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, in)) > 0)
        hash = Fnv(chunk, n, hash);
    fclose(in);
    return Hex(hash);
}

std::string SavedHash(CPhoneFile& book, const char* name)
{
    const std::string path = Folder() + "/" + name;
    if (!book.Save(path.c_str()))
        abort();
    return FileHash(path);
}

void SelfCheck(int contacts)
{
    const std::string size = std::to_string(contacts);
    benchmark::AddCustomContext("check_book_" + size, FileHash(BookFile(contacts)));
    {
        CPhoneFile book;
        Open(book, contacts);
        benchmark::AddCustomContext("check_resaved_" + size, SavedHash(book, "check_resaved.pbk"));
        // The orders of the records (their IDs) as each sort key gives them.
        std::vector<CPhoneRecordItem*> records;
        POSITION position = book.GetStartPosition();
        while (position != nullptr)
            records.push_back(book.GetNextRecord(position));
        uint64_t hash = 0xcbf29ce484222325ull;
        for (int key : {0, 2, 3, 4, 5, 0x8000 | 0, PBK_SORT_GROUPS_LAST | 3}) {
            std::vector<CPhoneRecordItem*> list = records;
            const int sortKey = key & PBK_SORT_GROUPS_LAST ? key : key | PBK_SORT_GROUPS_FIRST;
            std::stable_sort(list.begin(), list.end(), [sortKey](CPhoneRecordItem* a, CPhoneRecordItem* b) {
                return a->OnSortItem(b, sortKey, 0) < 0;
            });
            for (CPhoneRecordItem* record : list) {
                const unsigned short id = record->GetRecordID();
                hash = Fnv(&id, sizeof id, hash);
            }
        }
        benchmark::AddCustomContext("check_sorts_" + size, Hex(hash));
    }
    for (int intoItself : {0, 1}) {
        CPhoneFile book;
        if (intoItself)
            Open(book, contacts);
        CStdioFile file;
        if (!file.Open(TextFile(contacts).c_str(), CFile::modeRead | CFile::typeText))
            abort();
        CPhoneTextImport import;
        const int merged = import.Run(file, *book.GetBuffer());
        const std::string name = intoItself ? "check_import_itself_" : "check_import_empty_";
        benchmark::AddCustomContext(name + size,
                                    std::to_string(merged) + " " + SavedHash(book, "check_import.pbk"));
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int contacts : {1000, 10000, 50000})
        b->Arg(contacts);
}

void SortSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"contacts", "key"});
    for (int contacts : {1000, 10000, 50000})
        for (int key : {0, 2, 3, 4, 5})
            b->Args({contacts, key});
}

BENCHMARK(BM_Build)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Apply(SortSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortFirst)->ArgNames({"contacts", "key"})->ArgsProduct({{50000}, {0, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportText)
    ->ArgNames({"contacts", "into_itself"})
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup1000)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
// A fixed count of rounds: taking the 100 out again between rounds (untimed) walks the
// whole book for each of them, which would otherwise dominate the run.
BENCHMARK(BM_Add100)->Apply(Sizes)->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int contacts : {1000, 50000})
        SelfCheck(contacts);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
