// Building a fax's recipient list from a large phone book: a group of n contacts added once
// (its persons copied into one record set), and n contacts chosen one by one, each into a
// record set of its own under the lowest free key (as the send wizard adds a selection).
// The target: a group of 10,000 contacts, or 10,000 contacts one by one, in under 100 ms.
//
// No other library keeps these lists, so there is no peer to run beside the whole list; its
// record-set map (keys to record sets, walked in the order of 17 buckets, found through an
// index) runs beside the standard library's hash map doing the same work. As a reference,
// "KeyScan" finds the same keys the way the list did before, by asking the map for every key
// from 1 up. The lists' rows also give the most memory they held at once ("peak_bytes":
// every block the process allocated while a list was built and not yet freed, counted by the
// allocator below). Built in the native tree with its sanitizers (the list's code is the
// native tree's library), so the times are an upper bound; for figures, a tree of its own
// without them, in Release (VL_SANITIZE=OFF, see cmake/Vellora.cmake):
//   build/native/bin/recipients_bench
#include <benchmark/benchmark.h>

#include <errno.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "recipients.h"

// ---- the bytes allocated, for the peak of a run
//
// Every allocation of the process passes through these (the framework's strings and blocks
// call malloc, operator new does too); what the C library's own allocator gives is counted
// by its usable size. Under the sanitizers, which bring an allocator of their own, nothing is
// counted and the rows show no peak.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> g_bytesInUse{0};
std::atomic<long long> g_peakBytes{0};

void* Counted(void* block)
{
    if (block != nullptr) {
        const long long now = g_bytesInUse += (long long)malloc_usable_size(block);
        long long peak = g_peakBytes.load(std::memory_order_relaxed);
        while (now > peak && !g_peakBytes.compare_exchange_weak(peak, now))
            ;
    }
    return block;
}

void Uncount(void* block)
{
    if (block != nullptr)
        g_bytesInUse -= (long long)malloc_usable_size(block);
}
}  // namespace

extern "C" {
void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* block, size_t size)
{
    Uncount(block);
    void* moved = __libc_realloc(block, size);
    if (moved == nullptr && size != 0 && block != nullptr) {
        Counted(block);   // not moved: the old block stays
        return nullptr;
    }
    return Counted(moved);
}
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** block, size_t alignment, size_t size)
{
    *block = Counted(__libc_memalign(alignment, size));
    return *block != nullptr || size == 0 ? 0 : ENOMEM;
}
void free(void* block)
{
    Uncount(block);
    __libc_free(block);
}
}
#define VL_COUNTS_BYTES 1
#endif

namespace {

// The most bytes in use at once while it lives, above what was in use when it began.
class PeakMeter
{
public:
#if defined(VL_COUNTS_BYTES)
    PeakMeter() : m_base(g_bytesInUse.load()) { g_peakBytes = m_base; }
    long long Peak() const { return g_peakBytes.load() - m_base; }
#else
    long long Peak() const { return 0; }
#endif

private:
    long long m_base = 0;
};

// The peak of a run, as the row's "peak_bytes".
void ReportPeak(benchmark::State& state, long long peak)
{
#if defined(VL_COUNTS_BYTES)
    state.counters["peak_bytes"] = benchmark::Counter(double(peak), benchmark::Counter::kDefaults,
                                                      benchmark::Counter::OneK::kIs1024);
#else
    (void)state;
    (void)peak;
#endif
}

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

// The list of one group of all n, or of the n chosen one by one.
void BuildGroup(Book& book, benchmark::State& state)
{
    CRecipientList list;
    list.AddToNewBuffer(book.group, &book.file);
    if (list.CountEntries() != state.range(0))
        state.SkipWithError("wrong recipient count");
    benchmark::DoNotOptimize(list.GetCount());
}

void BuildOneByOne(Book& book, benchmark::State& state)
{
    CRecipientList list;
    for (CPhoneEntryItem* p : book.persons)
        list.AddToNewBuffer(p, &book.file);
    if (list.GetBufferCount() != state.range(0))
        state.SkipWithError("wrong buffer count");
}

// One list built untimed first gives the row's peak and leaves the heap grown to it, so
// that every timed list costs the same, not the first touch of memory the process never had.
void RunBuild(benchmark::State& state, void (*build)(Book&, benchmark::State&))
{
    Book book(int(state.range(0)));
    {
        PeakMeter meter;
        build(book, state);
        ReportPeak(state, meter.Peak());
    }
    for (auto _ : state)
        build(book, state);
}

void BM_Group(benchmark::State& state) { RunBuild(state, BuildGroup); }
void BM_OneByOne(benchmark::State& state) { RunBuild(state, BuildOneByOne); }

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

int main(int argc, char** argv)
{
    // The C library's allocator gives the top of the heap back to the system when a large
    // block is freed, by thresholds that move with what the process freed before: the same
    // list then costs 7 or 150 ms of page faults by chance. Fixed thresholds keep the heap.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
