// RIFF wave files: writing as a recording does, reading any wave file, refusing damaged ones;
// natively also against sox, an independent reader and writer.
#include "riffwave.h"
#include "testdir.h"

#include <cstdlib>
#include <cstring>

using namespace mmtest;

namespace {

// Fills byte i with (i * 7 + 3) & 0xFF: 3, 10, 17 and so on. As 7 is odd, the pattern repeats only
// after 256 bytes, so data shifted by a few bytes, or a stray pad byte in the middle, shows up in
// a comparison. Each call starts again at 3.
std::string Samples(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 7 + 3) & 0xFF);
    return s;
}

} // namespace

TEST(WaveFileWrite, RecordingIsCompleteAfterEveryBlockAndPadsOddData)
{
    std::string path = Scratch("rec8.wav");
    WAVE_FORMAT_HEADER f = Pcm(1, 8000, 8);
    // OpenWrite opens existing files only, so the file has to be there first. Its old text must
    // not survive into the recording.
    WriteBytes(path, "old contents");
    CWaveFile file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    ASSERT_TRUE(file.WriteHeader(&f, sizeof f));
    // What a reader finds in the file after the header and after every block. On Windows the
    // recording holds the file exclusively, so the file is checked once it is closed.
    auto check = [&](const std::string& all) {
        std::string bytes = ReadBytes(path);
        // The 46 bytes are 12 of RIFF header and form type, 8 + 18 of format chunk and 8 of data
        // chunk header. This stops the lambda before the substr calls below, which throw on a
        // start past the end. An ASSERT leaves only the lambda, not the test.
        ASSERT_GE(bytes.size(), 46u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(12, 4), "fmt ");
        EXPECT_EQ(Le32(bytes, 16), 18u);
        EXPECT_EQ(bytes.substr(38, 4), "data");
        uint32_t data = Le32(bytes, 42);
        EXPECT_EQ(data, all.size());
        // RIFF size: 4 + 8 + fmt + 8 + data, plus the pad byte of odd data.
        EXPECT_EQ(Le32(bytes, 4), 4 + 8 + 18 + 8 + data + (data & 1));
        // The pad byte counts in the file and RIFF sizes but not in the data chunk's own size.
        // After 1001 data bytes the file is 46 + 1001 + 1 = 1048 bytes long.
        EXPECT_EQ(bytes.size(), 46 + data + (data & 1));
        EXPECT_EQ(bytes.substr(46, data), all);
    };
    std::string all;
#if !defined(_WIN32)
    // With no data yet the file must already be a complete wave file of 46 bytes.
    check(all);
#endif
    // The running totals are 1001, 33769 and 33776. The first two are odd, so each leaves a pad
    // byte that the next block has to overwrite; the last is even and must leave none.
    for (size_t n : {1001u, 32768u, 7u}) {
        std::string block = Samples(n);
        all += block;
        ASSERT_TRUE(file.Append(block.data(), uint32_t(block.size())));
#if defined(_WIN32)
        EXPECT_EQ(ReadBytes(path), "");  // held exclusively
#else
        check(all);
#endif
    }
    file.Close();
    check(all);

    CWaveFile reader;
    ASSERT_TRUE(reader.OpenRead(path.c_str()));
    WAVE_FORMAT_HEADER back;
    ASSERT_TRUE(reader.FindChunks(&back));
    // Compares all 18 bytes, so fields the other checks don't look at, such as the byte rate and
    // cbSize, must come back unchanged too.
    EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);
    EXPECT_EQ(reader.GetDataLength(), all.size());
}

// A recording that goes on from a position: the data before it and the chunks before the data
// stay; the rest of the data and the chunks after it go; an odd length kept gets its pad byte,
// which the next block writes over.
TEST(WaveFileWrite, KeepDataCutsTheRecordingAtAPosition)
{
    std::string path = Scratch("keep.wav");
    // 8-bit mono at 11025 Hz: 1 ms is 11 bytes, so an odd length.
    const std::string head = Chunk("fmt ", FormatBody(1, 1, 11025, 8)) + Chunk("LIST", "INFOISFT\x03\0\0\0ab\0");
    const std::string data = Samples(11025);
    WriteBytes(path, Riff(head + Chunk("data", data) + Chunk("cue ", "1234")));
    // The byte position is rounded down: 500 ms is 11025 * 500 / 1000 = 5512.5, so 5512 bytes
    // stay. Turning 5512 bytes back into time and rounding down would give 499, yet 500 is
    // expected. A position past the end, 5000 ms, keeps all 11025 bytes and reports the 1000 ms
    // there are.
    struct Case {
        uint32_t ms;
        size_t kept;
        uint32_t keptMs;
    } cases[] = {{1, 11, 1}, {500, 5512, 500}, {0, 0, 0}, {5000, 11025, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        // The case before this one has cut the file, so each case starts from a fresh copy with
        // its full data and its trailing chunk.
        WriteBytes(path, Riff(head + Chunk("data", data) + Chunk("cue ", "1234")));
        CWaveFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str()));
        // A start value that no case expects, so the case with 0 ms passes only if KeepData really
        // stores its result.
        uint32_t keptMs = 99;
        ASSERT_TRUE(file.KeepData(c.ms, &keptMs));
        EXPECT_EQ(keptMs, c.keptMs);
        file.Close();
        // Comparing the whole file covers the RIFF size, the pad byte after 11 or 11025 kept
        // bytes, and the loss of the "cue " chunk in one go.
        EXPECT_EQ(ReadBytes(path), Riff(head + Chunk("data", data.substr(0, c.kept))));
    }
    CWaveFile file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    // The second argument may be null when the caller doesn't need the kept time.
    ASSERT_TRUE(file.KeepData(1, nullptr));
    // The 11 kept bytes are followed by a pad byte. The "x" must land on it, giving 14 bytes of
    // data, an even length with no pad byte at the end.
    ASSERT_TRUE(file.Append("xyz", 3));
    file.Close();
    EXPECT_EQ(ReadBytes(path), Riff(head + Chunk("data", data.substr(0, 11) + "xyz")));

    // What is not a wave file is not continued, and stays as it was.
    WriteBytes(path, "not a wave");
    // The same object is opened again after Close, so nothing of the previous recording may linger
    // in it.
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    EXPECT_FALSE(file.KeepData(10, nullptr));
    file.Close();
    EXPECT_EQ(ReadBytes(path), "not a wave");
}

TEST(WaveFileWrite, OpenWriteNeedsAnExistingFileAndCreatesNothing)
{
    std::string path = Scratch("missing.wav");
    CWaveFile file;
    EXPECT_FALSE(file.OpenWrite(path.c_str()));
    EXPECT_EQ(file.GetLastError(), WaveFileError::CannotOpen);
    EXPECT_FALSE(Exists(path));
    // A missing folder fails in the same way as a missing file.
    EXPECT_FALSE(file.OpenWrite(Scratch("no-such-folder/x.wav").c_str()));
}

TEST(WaveFileWrite, NonPcmFormatKeepsItsExtraBytesAndOddFormatChunkIsPadded)
{
    std::string path = Scratch("extra.wav");
    // A format with three extra bytes: the "fmt " chunk is 21 bytes and padded to 22.
    std::string block = FormatBody(0x11, 1, 8000, 4, 3);
    WriteBytes(path, "x");
    CWaveFile file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    // Here the length passed is 21 rather than the size of the struct: WriteHeader must take the
    // extra bytes from behind the 18 fixed ones.
    ASSERT_TRUE(file.WriteHeader(block.data(), uint32_t(block.size())));
    ASSERT_TRUE(file.Append("abcd", 4));
    file.Close();
    std::string bytes = ReadBytes(path);
    EXPECT_EQ(Le32(bytes, 16), 21u);
    // The data chunk starts at 12 + 8 + 21 + 1 = 42. Without the pad byte it would sit at the odd
    // offset 41.
    EXPECT_EQ(bytes.substr(42, 4), "data");
    EXPECT_EQ(Le32(bytes, 4), 4 + 8 + 21 + 1 + 8 + 4u);

    CWaveFile reader;
    ASSERT_TRUE(reader.OpenRead(path.c_str()));
    uint16_t size = 0;
    // FindChunks is not called first: after OpenRead alone, GetFormatSize has to get at the format
    // by itself.
    ASSERT_TRUE(reader.GetFormatSize(&size));
    EXPECT_EQ(size, 21);
    // Filled with a byte other than zero, so the check of the last 11 bytes proves that ReadFormat
    // clears what the format doesn't fill.
    std::string back(32, '\x7F');
    ASSERT_TRUE(reader.ReadFormat(&back[0], 32));
    EXPECT_EQ(back.substr(0, 21), block);
    EXPECT_EQ(back.substr(21), std::string(11, '\0'));
    EXPECT_EQ(reader.GetDataLength(), 4u);
}

TEST(WaveFileRead, FindsChunksPastUnknownOddChunksAndReadsShortPcmFormat)
{
    std::string path = Scratch("chunks.wav");
    std::string data = Samples(10);
    WriteBytes(path, Riff(Chunk("JUNK", "odd") + Chunk("fmt ", FormatBody(1, 2, 22050, 16)) +
                          Chunk("LIST", "INFOISFT\x05\0\0\0abcde") + Chunk("data", data) +
                          Chunk("cue ", "1234")));
    CWaveFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    WAVE_FORMAT_HEADER f;
    ASSERT_TRUE(file.FindChunks(&f));
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.wBitsPerSample, 16);
    // A 16-byte format chunk ends before cbSize, so the field must read as zero and not as bytes
    // of the next chunk.
    EXPECT_EQ(f.cbSize, 0);
    uint16_t size = 0;
    ASSERT_TRUE(file.GetFormatSize(&size));
    // The size reported is that of the full 18-byte header, not the 16 bytes stored, so a caller's
    // buffer of this size has room for cbSize.
    EXPECT_EQ(size, 18);
    // The 16-byte chunk is copied as it is; the buffer's rest stays zero.
    unsigned char block[18];
    std::memset(block, 0xEE, sizeof block);
    ASSERT_TRUE(file.ReadFormat(block, 18));
    EXPECT_EQ(block[16], 0);
    EXPECT_EQ(block[17], 0);

    // Reads go on from where the last one stopped: 4 bytes, then the 6 that are left of 10
    // although more are asked for, then none.
    ASSERT_TRUE(file.Seek(0));
    char got[64];
    EXPECT_EQ(file.Read(got, 4), 4u);
    EXPECT_EQ(file.Read(got + 4, 64), 6u);
    EXPECT_EQ(std::string(got, 10), data);
    EXPECT_EQ(file.Read(got, 64), 0u);  // at the end of the data, not into the next chunk
}

TEST(WaveFileRead, DamagedFilesAreRefusedWithTheirReason)
{
    std::string fmt = Chunk("fmt ", FormatBody(1, 1, 8000, 8));
    std::string data = Chunk("data", "abcd");
    // The reason depends on how far the search gets. A format chunk that runs past the end is an
    // error of its own, while an unknown chunk that does so just ends the search, leaving the data
    // not found. In the last case 12 bytes of RIFF header and 24 of format chunk are followed by
    // only 3 bytes of the next chunk's name.
    struct Case
    {
        const char* name;
        std::string bytes;
        WaveFileError error;
    } cases[] = {
        {"empty", "", WaveFileError::NotRiff},
        {"text", "hello, this is not audio", WaveFileError::NotRiff},
        {"other form", "RIFF" + U32(4 + fmt.size()) + "AVI " + fmt, WaveFileError::NotWave},
        {"tiny riff size", "RIFF" + U32(2) + "WAVE" + fmt + data, WaveFileError::NotWave},
        {"no format", Riff(data), WaveFileError::NoFormat},
        {"no data", Riff(fmt + Chunk("LIST", "xx")), WaveFileError::NoData},
        {"short format", Riff(Chunk("fmt ", std::string(12, '\1')) + data), WaveFileError::BadFormat},
        {"extra bytes overrun", Riff(Chunk("fmt ", FormatBody(2, 1, 8000, 4) + U16(200)) + data),
         WaveFileError::BadFormat},
        {"format past end", Riff("fmt " + U32(0x7FFFFFFF) + FormatBody(1, 1, 8000, 8)),
         WaveFileError::ChunkPastEnd},
        {"huge unknown chunk", Riff(fmt + "JUNK" + U32(0xFFFFFFF0u) + data), WaveFileError::NoData},
        {"cut in a chunk header", Riff(fmt + data).substr(0, 12 + 24 + 3), WaveFileError::NoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Scratch("bad.wav");
        WriteBytes(path, c.bytes);
        CWaveFile file;
        // Opening succeeds even for an empty file; the contents are judged only when the chunks
        // are looked for.
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        EXPECT_FALSE(file.FindChunks());
        EXPECT_EQ(file.GetLastError(), c.error) << WaveFileErrorText(file.GetLastError());
        uint32_t ms = 99;
        // A failed search must also fail here, and not yield a length of zero.
        EXPECT_FALSE(file.GetDuration(&ms));
        // Seek closes the file it cannot position in.
        EXPECT_FALSE(file.Seek(0));
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(WaveFileRead, OddChunksWithOrWithoutPadByteAndDataCutShort)
{
    // Each file holds the samples "abcde"; the data chunk says how long it meant to be.
    std::string fmt = Chunk("fmt ", FormatBody(1, 1, 8000, 8));
    // The 18 fixed bytes and 1 extra byte make 19, and the last argument leaves out the pad byte,
    // so the data chunk begins at an odd offset.
    std::string adpcmFmt = Chunk("fmt ", FormatBody(0x11, 1, 8000, 4, 1), false);  // 19 bytes
    // The chunk size alone doesn't tell whether a pad byte follows, so the reader must find the
    // next chunk in both layouts. For data cut short, the length is what the file really holds.
    // With the samples at offset 44, adding the size 0xFFFFFFF0 in 32 bits would wrap to 28, so
    // that case catches an end position computed too narrowly.
    struct Case
    {
        const char* name;
        std::string bytes;
        uint16_t tag;
    } cases[] = {
        {"odd chunk padded", Riff(Chunk("JUNK", "odd") + fmt + Chunk("data", "abcde")), 1},
        {"odd chunk unpadded", Riff(Chunk("JUNK", "odd", false) + fmt + Chunk("data", "abcde")), 1},
        {"odd chunks unpadded, then an even one", Riff(Chunk("JUNK", "odd", false) + Chunk("LIST", "x", false) +
                                                       Chunk("cue ", "1234") + fmt + Chunk("data", "abcde")), 1},
        {"odd format chunk unpadded", Riff(adpcmFmt + Chunk("data", "abcde")), 0x11},
        {"odd chunk whose body ends in a letter", Riff(Chunk("JUNK", "xyz") + fmt + Chunk("data", "abcde")), 1},
        {"data cut short", Riff(fmt + "data" + U32(1000) + "abcde"), 1},
        {"data cut short, size near 4 GB", Riff(fmt + "data" + U32(0xFFFFFFF0u) + "abcde"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Scratch("odd.wav");
        WriteBytes(path, c.bytes);
        CWaveFile file;
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        WAVE_FORMAT_HEADER f;
        ASSERT_TRUE(file.FindChunks(&f)) << WaveFileErrorText(file.GetLastError());
        EXPECT_EQ(f.wFormatTag, c.tag);
        EXPECT_EQ(f.nSamplesPerSec, 8000u);
        // The pad byte after "abcde" must not count as a sample, and neither must the length
        // claimed by the cut files.
        EXPECT_EQ(file.GetDataLength(), 5u);
        ASSERT_TRUE(file.Seek(0));
        char got[16];
        ASSERT_EQ(file.Read(got, sizeof got), 5u);
        EXPECT_EQ(std::string(got, 5), "abcde");
    }
}

TEST(WaveFileRead, FormWithWrongRiffSizeIsReadUpToTheFileEnd)
{
    // A writer that left the RIFF size at zero-extended garbage: the chunks inside the file count.
    std::string path = Scratch("riffsize.wav");
    std::string body = Chunk("fmt ", FormatBody(1, 1, 8000, 8)) + Chunk("data", Samples(8000));
    // Adding the 8 header bytes to this size in 32 bits would wrap to 7, an end before the first
    // chunk.
    WriteBytes(path, "RIFF" + U32(0xFFFFFFFFu) + "WAVE" + body);
    uint32_t ms = 0;
    EXPECT_TRUE(CWaveFile::GetFileDuration(path.c_str(), &ms));
    // 8000 bytes of 8-bit mono at 8000 Hz are exactly one second.
    EXPECT_EQ(ms, 1000u);
}

TEST(WaveFileDuration, WholeSecondsForPcmAndByteRateForOtherFormats)
{
    // PCM goes by rate, channels and bits: 40000 / (8000 * 2) is 2.5 s, cut to 2000 ms. The ADPCM
    // case gives 8000 * 8 / (8000 * 4) = 2 s, where its byte rate of 4055 would give just under 2
    // s. With no bits per sample, GSM falls back on 3250 / 1625 = 2 s. PCM without bits gives 0
    // even though it has a byte rate, and a zero rate must not be divided by.
    struct Case
    {
        const char* name;
        WAVE_FORMAT_HEADER format;
        uint32_t dataLength;
        uint32_t ms;
    } cases[] = {
        {"2.5 s PCM", Pcm(1, 8000, 16), 40000, 2000},
        {"just under a second", Pcm(2, 44100, 16), 176399, 0},
        {"empty", Pcm(1, 8000, 8), 0, 0},
        {"wide fields do not overflow", Pcm(65535, 0xFFFFFFFFu, 32), 0xFFFFFFFFu, 0},
        {"ADPCM from its fields", {0x11, 1, 8000, 4055, 256, 4, 2}, 8000, 2000},
        {"GSM from the byte rate", {0x31, 1, 8000, 1625, 65, 0, 2}, 3250, 2000},
        {"nothing to go on", {0x31, 1, 8000, 0, 65, 0, 2}, 3250, 0},
        {"PCM without bits", {1, 1, 8000, 8000, 1, 0, 0}, 8000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CWaveFile::ComputeDuration(c.format, c.dataLength), c.ms);
    }
}

TEST(WaveFileSeek, StartsOnWholeSampleFrames)
{
    std::string path = Scratch("seek.wav");
    WriteBytes(path, Riff(Chunk("fmt ", FormatBody(1, 2, 44100, 16)) + Chunk("data", Samples(4 * 44100))));
    CWaveFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    // At 176400 bytes a second, 3 ms is byte 529.2, which has to become 528. Starting inside a
    // 4-byte frame would swap channels or split samples.
    for (uint32_t ms : {0u, 1u, 3u, 7u, 999u}) {
        ASSERT_TRUE(file.Seek(ms));
        uint32_t offset = file.GetReadOffset() - file.GetDataStart();
        EXPECT_EQ(offset % 4, 0u) << ms;
        EXPECT_LE(offset, 4u * 44100 * ms / 1000) << ms;
        // Together with the check above, this pins the offset to the last whole frame at or before
        // the time asked for; rounding down further would fail.
        EXPECT_GT(offset + 4, 4u * 44100 * ms / 1000) << ms;
    }
    // The data lasts one second. Seeking beyond it still succeeds, and only the read that follows
    // comes back empty.
    ASSERT_TRUE(file.Seek(5000));  // past the end: nothing to read
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
}

#if defined(VL_SOX)

namespace {

// Runs a command and returns what it printed, errors included, so that sox's warnings can be
// searched for and shown in failures. The exit status is dropped: callers judge by the output or
// by the files made. An empty string may also mean the command couldn't be started.
std::string RunTool(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    size_t n;
    // Reads to the end of the output before pclose, so the tool is not cut off while still
    // writing.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

std::string Sox()
{
    return VL_SOX;
}

// Records blocks into a new file the way the wave device does.
void WriteRecording(const std::string& path, const WAVE_FORMAT_HEADER& format,
                    const std::vector<std::string>& blocks)
{
    WriteBytes(path, "old contents");
    // Close is not called; the object goes out of scope on return, before the caller hands the
    // file to sox. A failed ASSERT here leaves only this helper, and the calling test carries on.
    CWaveFile file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    ASSERT_TRUE(file.WriteHeader(&format, sizeof format));
    for (const std::string& b : blocks)
        ASSERT_TRUE(file.Append(b.data(), uint32_t(b.size())));
}


} // namespace

TEST(WaveFileSox, SoxReadsWhatWeRecord)
{
    // The first recording has 33769 bytes, so it ends in a pad byte that sox must not take for a
    // sample. The last is a single 16-bit sample.
    struct Case
    {
        WAVE_FORMAT_HEADER format;
        const char* soxFormat;  // what `sox --i` reports as the encoding
        std::vector<size_t> blocks;
    } cases[] = {
        {Pcm(1, 8000, 8), "8-bit Unsigned", {32768, 1001}},
        {Pcm(2, 44100, 16), "16-bit Signed", {32768, 32768, 4000}},
        {Pcm(1, 11025, 16), "16-bit Signed", {2}},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string path = Scratch("ours" + std::to_string(i++) + ".wav");
        std::vector<std::string> blocks;
        std::string all;
        for (size_t n : c.blocks) {
            blocks.push_back(Samples(n));
            all += blocks.back();
        }
        WriteRecording(path, c.format, blocks);
        std::string info = RunTool(Sox() + " --i " + path);
        SCOPED_TRACE(info);
        // The labels are matched with sox's own column spacing, so a change in its layout would
        // fail here too.
        EXPECT_NE(info.find("Channels       : " + std::to_string(c.format.nChannels)), std::string::npos);
        EXPECT_NE(info.find("Sample Rate    : " + std::to_string(c.format.nSamplesPerSec)), std::string::npos);
        EXPECT_NE(info.find(c.soxFormat), std::string::npos);
        // Sizes in the header that don't fit the file could make sox warn and still read on, so a
        // warning counts as a failure.
        EXPECT_EQ(info.find("WARN"), std::string::npos);
        // sox's raw conversion gives back exactly the recorded sample bytes.
        std::string raw = path + ".raw";
        RunTool(Sox() + " " + path + " -t raw " + raw);
        EXPECT_EQ(ReadBytes(raw), all);
    }
}

TEST(WaveFileSox, RecordingCutShortReadsAsFarAsSoxDoes)
{
    // 2.5 s of 16-bit stereo at 8000 Hz from sox, cut after 1.75 s of samples.
    std::string path = Scratch("cut.wav");
    std::string out = RunTool(Sox() + " -n -r 8000 -c 2 -b 16 -e signed-integer " + path + " synth 2.5 sine 440");
    ASSERT_TRUE(Exists(path)) << out;
    std::string whole = ReadBytes(path);
    CWaveFile full;
    ASSERT_TRUE(full.OpenRead(path.c_str()));
    ASSERT_TRUE(full.FindChunks());
    uint32_t start = full.GetDataStart();
    full.Close();
    // One millisecond is 8 frames of 4 bytes, or 32 bytes. The exact size also shows that nothing
    // follows the samples, so the cut below removes samples only.
    ASSERT_EQ(whole.size(), start + 2500u * 32);
    // The header still promises 80000 bytes of samples, but only 56000 are left, like a recording
    // that was broken off.
    WriteBytes(path, whole.substr(0, start + 1750u * 32));

    std::string raw = path + ".raw";
    out = RunTool(Sox() + " " + path + " -t raw " + raw);
    std::string soxSamples = ReadBytes(raw);
    ASSERT_EQ(soxSamples.size(), 1750u * 32) << out;

    uint32_t ms = 0;
    ASSERT_TRUE(CWaveFile::GetFileDuration(path.c_str(), &ms));
    EXPECT_EQ(ms, 1000u);  // whole seconds, as for every PCM file
    CWaveFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    ASSERT_TRUE(file.Seek(1000));
    // After the first second 24000 bytes remain. The larger buffer lets the loop end because Read
    // returns 0, not because the room ran out, so surplus bytes would be noticed.
    std::string ours(40000, '\0');
    uint32_t got = 0, n;
    while ((n = file.Read(&ours[got], uint32_t(ours.size() - got))) > 0)
        got += n;
    EXPECT_EQ(ours.substr(0, got), soxSamples.substr(1000u * 32));
}

TEST(WaveFileSox, WeReadWhatSoxWrites)
{
    // The durations are 2000 and not 2500 because they are cut to whole seconds. The ADPCM format
    // has 2 extra bytes after its 18 fixed ones, hence the size of 20.
    struct Case
    {
        const char* options;   // output options of sox
        uint16_t tag, channels, bits;
        uint32_t rate;
        uint16_t formatSize;
        uint32_t ms;
    } cases[] = {
        {"-r 8000 -c 1 -b 16 -e signed-integer", 1, 1, 16, 8000, 18, 2000},
        {"-r 44100 -c 2 -b 16 -e signed-integer", 1, 2, 16, 44100, 18, 2000},
        {"-r 11025 -c 1 -b 8 -e unsigned-integer", 1, 1, 8, 11025, 18, 2000},
        {"-r 8000 -c 1 -e u-law", 7, 1, 8, 8000, 18, 2000},
        {"-r 8000 -c 1 -e ima-adpcm", 0x11, 1, 4, 8000, 20, 2000},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string path = Scratch("sox" + std::to_string(i++) + ".wav");
        std::string out = RunTool(Sox() + " -n " + c.options + " --comment \"a comment\" " + path +
                              " synth 2.5 sine 440");
        ASSERT_TRUE(Exists(path)) << out;
        CWaveFile file;
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        WAVE_FORMAT_HEADER f;
        ASSERT_TRUE(file.FindChunks(&f)) << WaveFileErrorText(file.GetLastError());
        EXPECT_EQ(f.wFormatTag, c.tag);
        EXPECT_EQ(f.nChannels, c.channels);
        EXPECT_EQ(f.wBitsPerSample, c.bits);
        EXPECT_EQ(f.nSamplesPerSec, c.rate);
        uint16_t size = 0;
        ASSERT_TRUE(file.GetFormatSize(&size));
        EXPECT_EQ(size, c.formatSize);
        uint32_t ms = 0;
        ASSERT_TRUE(file.GetDuration(&ms));
        EXPECT_EQ(ms, c.ms);
        // ADPCM data is stored as coded blocks, so its bytes can't be compared with decoded
        // samples in this way; only the PCM cases are.
        if (c.tag == WAVE_TAG_PCM) {
            // Our data chunk holds exactly the samples sox converts to raw.
            std::string raw = path + ".raw";
            RunTool(Sox() + " " + path + " -t raw " + raw);
            std::string samples = ReadBytes(raw);
            ASSERT_TRUE(file.Seek(0));
            // The 16 spare bytes make any data beyond sox's samples visible. They also make the
            // comparison fail if sox wrote no raw file, since some bytes would still be read
            // against an empty string.
            std::string ours(samples.size() + 16, '\0');
            uint32_t got = 0, n;
            while ((n = file.Read(&ours[got], uint32_t(ours.size() - got))) > 0)
                got += n;
            EXPECT_EQ(ours.substr(0, got), samples);
        }
    }
}

#endif
