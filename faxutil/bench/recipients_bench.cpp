// Building a fax's recipient list from a large phone book: a group of n contacts added once
// (its persons copied into one record set), and n contacts chosen one by one, each into a
// record set of its own under the lowest free key (as the send wizard adds a selection).
// The target: a group of 10,000 contacts, or 10,000 contacts one by one, in under 100 ms.
//
// No other library keeps these lists, so there is no peer to run beside the whole list; its
// record-set map (keys to record sets, walked in the order of 17 buckets, found through an
// index) runs beside the standard library's hash map doing the same work. As a reference,
// "KeyScan" finds the same keys the way the list did before, by asking the map for every key
// from 1 up. Built in the native tree with its sanitizers (the list's code is the native
// tree's library), so the times are an upper bound:
//   build/native/bin/recipients_bench
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "recipients.h"

namespace {

// A phone book of n persons and one group of all of them, in a scratch folder.
struct Book
{
    explicit Book(int n)
    {
        char dir[] = "/tmp/vlrcpbenchXXXXXX";
        folder = mkdtemp(dir) ? dir : "/tmp";
        path = folder + "/big.pbk";
        file.New(path.c_str());
        std::vector<unsigned short> ids;
        for (int i = 0; i < n; ++i) {
            CPhoneEntryItem* p = new CPhoneEntryItem;
            char text[32];
            snprintf(text, sizeof text, "Contact %d", i);
            p->SetFirstName(text);
            snprintf(text, sizeof text, "555-%05d", i);
            p->SetFaxNumber(text);
            persons.push_back(static_cast<CPhoneEntryItem*>(file.AddRecord(p)));
            ids.push_back(persons.back()->GetRecordID());
        }
        group = new CPhoneGroupItem;
        group->SetName("Everyone");
        group->SetMembers(ids.data(), int(ids.size()));
        file.AddRecord(group);
    }
    ~Book()
    {
        file.Close(0);
        remove(path.c_str());
        rmdir(folder.c_str());
    }
    std::string folder, path;
    CPhoneFile file;
    std::vector<CPhoneEntryItem*> persons;
    CPhoneGroupItem* group = nullptr;
};

void BM_Group(benchmark::State& state)
{
    Book book(int(state.range(0)));
    for (auto _ : state) {
        CRecipientList list;
        list.AddToNewBuffer(book.group, &book.file);
        if (list.CountEntries() != state.range(0))
            state.SkipWithError("wrong recipient count");
        benchmark::DoNotOptimize(list.GetCount());
    }
}

void BM_OneByOne(benchmark::State& state)
{
    Book book(int(state.range(0)));
    for (auto _ : state) {
        CRecipientList list;
        for (CPhoneEntryItem* p : book.persons)
            list.AddToNewBuffer(p, &book.file);
        if (list.GetBufferCount() != state.range(0))
            state.SkipWithError("wrong buffer count");
    }
}

// The keys of n record sets found by asking the map for each key from 1 up, every time.
void BM_KeyScan(benchmark::State& state)
{
    for (auto _ : state) {
        CMapWordToPtr map(10);
        for (int i = 0; i < state.range(0); ++i) {
            for (unsigned k = 1; k <= 0xFFFF; ++k) {
                void* value;
                if (!map.Lookup(WORD(k), value)) {
                    map.SetAt(WORD(k), &map);
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(map.GetCount());
    }
}

// The record-set map alone against the standard library's hash map doing the same work in
// this process: n keys, each the lowest free one, entered one by one, each looked up once,
// then all removed one by one.
void BM_RecordSetMap(benchmark::State& state)
{
    int dummy = 0;
    for (auto _ : state) {
        CRecipientBufferMap map;
        for (int i = 0; i < state.range(0); ++i)
            map.SetAt(map.LowestFreeKey(), &dummy);
        void* value = nullptr;
        for (int k = 1; k <= state.range(0); ++k)
            map.Lookup(WORD(k), value);
        for (int k = 1; k <= state.range(0); ++k)
            map.RemoveKey(WORD(k));
        benchmark::DoNotOptimize(value);
    }
}

void BM_StdUnorderedMap(benchmark::State& state)
{
    int dummy = 0;
    for (auto _ : state) {
        std::unordered_map<WORD, void*> map;
        unsigned free = 1;
        for (int i = 0; i < state.range(0); ++i) {
            while (map.count(WORD(free)))
                ++free;
            map[WORD(free)] = &dummy;
        }
        void* value = nullptr;
        for (int k = 1; k <= state.range(0); ++k) {
            auto at = map.find(WORD(k));
            if (at != map.end())
                value = at->second;
        }
        for (int k = 1; k <= state.range(0); ++k)
            map.erase(WORD(k));
        benchmark::DoNotOptimize(value);
    }
}

}  // namespace

BENCHMARK(BM_RecordSetMap)->Arg(10000)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMap)->Arg(10000)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group)->Arg(10000)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneByOne)->Arg(10000)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyScan)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
