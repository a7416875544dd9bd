// T.4 Group 3 fax coding of one page: one-dimensional (modified Huffman) and
// two-dimensional (modified READ) coding, with EOL, fill bits and RTC.
//
// Lines are exchanged in the line representation of the fax documents: an array of 32-bit
// positions, element 0 is 0, elements 1 ... n are the pels at which the colour changes,
// in increasing order, white first; run k is element k minus element k-1, white for odd k.
// A complete line ends with the line width: an all-white line of 1728 pels is {0, 1728}, a
// line that starts black has an empty first run: {0, 0, ...}.
//
// Portable C++: no framework, no Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Coding kinds; the values are those of the coded-data fields of a page file.
enum T4Coding {
  T4_CODING_1D = 1,  // modified Huffman
  T4_CODING_2D = 2,  // modified READ, K lines per group
};

// Results of CT4Encoder::WriteLine.
enum T4LineError {
  T4_LINE_OK = 0,
  T4_LINE_BAD_START,   // element 0 is not 0, or the count is negative
  T4_LINE_DECREASING,  // a position is smaller than the one before it
  T4_LINE_PAST_WIDTH,  // a run ends past the line width
};

// Number of EOLs after the last line's EOL that end a page (the return to control).
constexpr int kT4RtcEols = 6;

// A source of coded bytes for a decoder that reads a stream piece by piece (a buffered
// file) rather than one block in memory.
class CT4Input {
 public:
  // The next bytes of the stream: a window [*data, *end) that stays valid until the next
  // call, or false at the end of the stream.
  virtual bool Fetch(const uint8_t** data, const uint8_t** end) = 0;

 protected:
  ~CT4Input() = default;
};

class CT4Encoder {
 public:
  CT4Encoder();

  // Starts a page: coding T4_CODING_1D or T4_CODING_2D, line width in pels (1 ... 32767),
  // K for two-dimensional coding (lines 0, K, 2K ... are coded one-dimensionally). Writes
  // the page's first EOL. Discards whatever the encoder held before.
  void Begin(int coding, int width, int k);

  // Codes one line (count changes, positions[0 ... count]). A line that ends before the
  // width is completed with white; empty runs inside a line cancel out (the line is coded by
  // the colour changes it shows). Returns T4_LINE_OK, or an error with nothing written.
  // A count of 0 writes an EOL only (with its tag bit in two-dimensional coding) and is not
  // counted as a line.
  int WriteLine(const int32_t* positions, int count);

  // Codes one line given as its true colour changes: m positions, strictly increasing,
  // each below the width (a change at 0: the line starts black). Nothing is checked.
  void WriteChanges(const int32_t* changes, int m);

  // Ends the page: `eols` EOLs after the last line's EOL (six: the RTC) and the last partial
  // byte. In two-dimensional coding with `tagBits` each of these EOLs, and the last line's,
  // is followed by a tag bit 1 (EOL+1), as T.4 ends a two-dimensionally coded page; without
  // it the page ends on the last EOL.
  void End(int eols = kT4RtcEols, bool tagBits = true);

  // Moves the whole bytes of the bits coded so far into Data(); at most seven bits stay.
  void FlushBytes();

  // Changes K for the lines still to come.
  void SetK(int k) { m_k = k < 1 ? 1 : k; }

  // Checks a line as WriteLine does.
  static int CheckLine(const int32_t* positions, int count, int width);

  // Whole bytes coded so far and not yet taken.
  const uint8_t* Data() const { return m_out.data(); }
  size_t Size() const { return m_size; }
  // Drops the bytes returned by Data()/Size() after the caller stored them.
  void Clear() { m_size = 0; }

  // Lines coded on this page (calls with count 0 not counted).
  int Lines() const { return m_lines; }
  int Width() const { return m_width; }
  int Coding() const { return m_coding; }

 private:
  void Put(uint32_t bits, int len);
  void PutRun(int colour, int run);
  void PutEol();
  void FlushWord();
  void Reserve(size_t extra);
  void Code1D(const int32_t* changes, int nchanges);
  void Code2D(const int32_t* changes, int nchanges);
  // Codes a line of true changes; `own` when they are not in m_cur already.
  void CodeLine(const int32_t* changes, int m, bool own);

  int m_coding = T4_CODING_1D;
  int m_width = 1728;
  int m_k = 2;
  int m_lines = 0;
  uint64_t m_acc = 0;  // pending bits, first in bit 0
  int m_nbits = 0;     // 0 ... 31
  std::vector<uint8_t> m_out;
  size_t m_size = 0;
  std::vector<int32_t> m_line;  // completed line
  std::vector<int32_t> m_cur;   // changes of the line being coded (2-D)
  std::vector<int32_t> m_ref;   // changes of the reference line (2-D)
  int m_nref = 0;
};

class CT4Decoder {
 public:
  CT4Decoder();

  // Binds the decoder to a page's coded data (which must stay valid while decoding).
  void Begin(const uint8_t* data, size_t size, int coding, int width);
  // Binds the decoder to a stream of coded data that `input` hands over piece by piece.
  void Begin(CT4Input* input, int coding, int width);

  // Looks for the page's first EOL: 0 when it came with nothing but fill zeros before it,
  // 1 when other bits came first, -1 when the data holds no EOL.
  int FindFirstEol();

  // Decodes the next line into Line(): the line's count of changes (0 or more), or -1 at
  // the end of the page (six EOLs in a row, or the end of the data). Damaged coding never
  // stops the decoder: the damage stays within its line, and the next EOL starts afresh.
  int ReadLine();

  // The line last decoded: count + 1 positions, element 0 is 0.
  int32_t* Line() { return m_line; }

  // The steps of ReadLine, for readers with page rules of their own. The position is just
  // after an EOL (or at the data's start).
  // Decodes the next line, one- or two-dimensionally (the tag bit already read), up to and
  // with its EOL; its count of changes. Every line delivered keeps its changes in
  // 0 ... width, never decreasing, at most width + 1 of them.
  int DecodeLine(bool twoD);
  // Whether the line last decoded held any code (else it was an EOL alone), and whether the
  // data ended before its EOL.
  bool LineHadCodes() const { return m_hadCode; }
  bool LineHitEnd() const { return m_hitEnd; }
  // The next bit (a tag bit), or -1 at the end of the data.
  int ReadBit();
  // Skips everything up to and with the next EOL; *sawData when a one bit came before it.
  // False at the end of the data.
  bool SkipToEol(bool* sawData);
  // Takes an EOL that begins right here (after fill zeros): 1 when one was taken, 0 when
  // the next bits begin no EOL (nothing taken), -1 when the data ends inside it.
  int SkipLeadingEol();
  // Hands back what the decoder holds of the stream and has not decoded: the bytes of its
  // window not yet taken and the whole bytes in its bit store (it keeps the bits of a byte
  // begun). Returns their count; the caller moves its input back by as many.
  size_t ReleaseInput();
  // Forgets every bit held and the line before (the caller moved its input).
  void ResetInput();

  // Whether the line last decoded was damaged: invalid codes, runs that end short of the
  // width or past it, more changes than the width has pels. It is delivered all the same.
  bool LineDamaged() const { return m_damaged; }
  int DamagedLines() const { return m_damagedLines; }
  int Width() const { return m_width; }

 private:
  enum Stop { kStopNone, kStopEol, kStopEnd, kStopInvalid };
  void Refill();
  void RefillSlow();
  bool NextWindow();
  void Consume(int n);
  Stop ZeroRun();
  Stop DecodeRun(int colour, int* run, int total = 0);
  Stop Decode1D(int* count);
  Stop Decode2D(int* count);
  void MakeReference(const int32_t* positions, int count);

  CT4Input* m_input = nullptr;
  const uint8_t* m_p = nullptr;
  const uint8_t* m_end = nullptr;
  uint64_t m_acc = 0;  // next bits of the stream, first in bit 0
  int m_nbits = 0;     // valid bits in m_acc
  int m_coding = T4_CODING_1D;
  int m_width = 1728;
  int m_eolRun = 0;
  bool m_lastWasEol = false;
  bool m_ended = true;
  bool m_hadCode = false;
  bool m_hitEnd = false;
  bool m_in2D = false;  // decoding the runs of a horizontal mode code
  bool m_damaged = false;
  int m_damagedLines = 0;
  std::vector<int32_t> m_out;   // one-dimensional line delivered
  std::vector<int32_t> m_cur;   // two-dimensional line: a 0, element 0, the changes decoded
  int m_ncur = 0;
  std::vector<int32_t> m_ref;   // reference line: a 0, element 0, its changes, sentinels
  int32_t* m_line = nullptr;    // line delivered: m_out or the line in m_ref
  int m_nref = 0;
};

// Number of lines of a page's coded data: the lines up to the last one that holds codes
// (the empty lines of the page's end are not counted).
int T4CountLines(const uint8_t* data, size_t size, int coding, int width);

// Bitmap rows of one bit per pel, the first pel in the top bit of the first byte, 1 black
// (the fax pages' colours).

// Sets the black pels of a line (count changes, positions[0 ... count]) in a row of
// `width` pels, leaving the others as they are; positions past the width are cut off.
void T4FillRow(const int32_t* positions, int count, int width, uint8_t* row);

// The line of a row: its colour changes, white first, ended by the width, into `out`
// (room for width + 2 positions). Returns the count of changes. With `invert` a 0 bit is
// black.
int T4RowToLine(const uint8_t* row, int width, bool invert, int32_t* out);
