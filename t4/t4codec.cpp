// T.4 one- and two-dimensional coding of fax lines.
#include "t4codec.h"

#include <cstring>
#include <utility>

#include "t4tables.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the bit packing below loads and stores little-endian words"
#endif

using t4::GetTables;

namespace {

constexpr int kMaxWidth = 32767;

int ClampWidth(int width) { return width < 1 ? 1 : (width > kMaxWidth ? kMaxWidth : width); }

// Turns a line (count changes, positions[0 ... count]) into its true colour changes: each
// position below the width at which the colour really changes, strictly increasing. Empty
// runs inside the line cancel out; a change at 0 means the line starts black. Three
// sentinels of the width follow the changes. Returns the number of changes.
int ToChanges(const int32_t* positions, int count, int width, int32_t* changes) {
  int m = 0;
  for (int k = 1; k <= count; ++k) {
    const int32_t x = positions[k];
    if (x >= width) break;
    if (m > 0 && changes[m - 1] == x)
      --m;
    else
      changes[m++] = x;
  }
  changes[m] = changes[m + 1] = changes[m + 2] = width;
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Encoder

CT4Encoder::CT4Encoder() {
  GetTables();
  m_out.resize(4096);
}

void CT4Encoder::Begin(int coding, int width, int k) {
  m_coding = coding == T4_CODING_2D ? T4_CODING_2D : T4_CODING_1D;
  m_width = ClampWidth(width);
  m_k = k < 1 ? 1 : k;
  m_lines = 0;
  m_acc = 0;
  m_nbits = 0;
  m_size = 0;
  m_cur.assign(m_width + 4, 0);
  m_ref.assign(m_width + 4, 0);
  m_nref = ToChanges(nullptr, 0, m_width, m_ref.data());  // an all-white line
  PutEol();
}

void CT4Encoder::Reserve(size_t extra) {
  if (m_size + extra > m_out.size()) m_out.resize((m_out.size() + extra) * 2);
}

inline void CT4Encoder::FlushWord() {
  Reserve(4);
  const uint32_t word = static_cast<uint32_t>(m_acc);
  std::memcpy(&m_out[m_size], &word, 4);
  m_size += 4;
  m_acc >>= 32;
  m_nbits -= 32;
}

inline void CT4Encoder::Put(uint32_t bits, int len) {
  m_acc |= static_cast<uint64_t>(bits) << m_nbits;
  m_nbits += len;
  if (m_nbits >= 32) FlushWord();
}

inline void CT4Encoder::PutRun(int colour, int run) {
  const t4::Tables& t = GetTables();
  while (run > t4::kMaxTableRun) {
    Put(t.makeUp2560.bits, t.makeUp2560.len);
    run -= 2560;
  }
  const t4::Code& c = t.runCode[colour][run];
  Put(c.bits, c.len);
}

void CT4Encoder::PutEol() {
  // Fill zeros so that the EOL's final 1 is the top bit of a byte: 4 to 11 of them.
  const int fill = (-m_nbits) & 7;
  Put(1u << (fill + 15), fill + 16);
}

int CT4Encoder::CheckLine(const int32_t* positions, int count, int width) {
  if (count < 0 || (count > 0 && (!positions || positions[0] != 0))) return T4_LINE_BAD_START;
  for (int k = 1; k <= count; ++k) {
    if (positions[k] < positions[k - 1]) return T4_LINE_DECREASING;
    if (positions[k] > width) return T4_LINE_PAST_WIDTH;
  }
  return T4_LINE_OK;
}

namespace {

// The bit writer of one line, kept in locals while the line is coded: stores into the byte
// buffer may alias anything, so writing through the encoder's members would reload them
// after every store. Room for the line is reserved before.
struct LineBits {
  uint64_t acc;
  int nbits;  // 0 ... 31 between codes
  uint8_t* q;
  const t4::Tables& t;

  inline void Put(uint32_t bits, int len) {
    acc |= static_cast<uint64_t>(bits) << nbits;
    nbits += len;
    if (nbits >= 32) {
      const uint32_t word = static_cast<uint32_t>(acc);
      std::memcpy(q, &word, 4);
      q += 4;
      acc >>= 32;
      nbits -= 32;
    }
  }
  inline void PutRun(int colour, int run) {
    while (__builtin_expect(run > t4::kMaxTableRun, 0)) {
      Put(t.makeUp2560.bits, t.makeUp2560.len);
      run -= 2560;
    }
    const t4::Code& c = t.runCode[colour][run];
    Put(c.bits, c.len);
  }
};

}  // namespace

// Room for the codes of a line of m changes against a reference of nr: a run's code is at
// most 25 bits, and runs past the table repeat the longest make-up code.
#define T4_LINE_BITS_BEGIN(m, nr)                                                         \
  Reserve(size_t(m + 2) * 4 + size_t(nr) + size_t(m_width / 2560 + 1) * 8 + 16);          \
  LineBits out{m_acc, m_nbits, m_out.data() + m_size, GetTables()}
#define T4_LINE_BITS_END()          \
  do {                              \
    m_acc = out.acc;                \
    m_nbits = out.nbits;            \
    m_size = size_t(out.q - m_out.data()); \
  } while (0)

// One-dimensional coding of a line's true colour changes (m of them, then the width): the
// runs between them, white first, so a line that starts black begins with an empty white
// run and no other run is empty.
void CT4Encoder::Code1D(const int32_t* c, int m) {
  T4_LINE_BITS_BEGIN(m, 0);
  int x = 0, k = 0;
  for (; k + 1 < m; k += 2) {
    out.PutRun(0, c[k] - x);
    out.PutRun(1, c[k + 1] - c[k]);
    x = c[k + 1];
  }
  if (k < m) {
    out.PutRun(0, c[k] - x);
    x = c[k];
  }
  out.PutRun(m & 1, m_width - x);
  T4_LINE_BITS_END();
}

// Two-dimensional coding of one line against the reference line, as T.4 gives it: a0
// starts on an imaginary white pel before the first pel, so a reference line that starts
// black has b1 on pel 0.
void CT4Encoder::Code2D(const int32_t* c, int m) {
  const int32_t* r = m_ref.data();
  const int nr = m_nref;
  const int W = m_width;
  T4_LINE_BITS_BEGIN(m, nr);
  const t4::Tables& t = out.t;
  static const uint8_t kVertical[7] = {t4::kModeVL3, t4::kModeVL2, t4::kModeVL1, t4::kModeV0,
                                       t4::kModeVR1, t4::kModeVR2, t4::kModeVR3};
  int a0 = -1, ia = 0, ib = 0;
  while (a0 < W) {
    const int colour = ia & 1;  // colour of a0: changes so far on the coding line
    const int a1 = ia < m ? c[ia] : W;
    while (ib > 0 && r[ib - 1] > a0) --ib;
    while (ib < nr && r[ib] <= a0) ++ib;
    if (ib < nr && (ib & 1) != colour) ++ib;
    const int b1 = r[ib];
    const int b2 = r[ib + 1];
    if (b2 < a1) {
      out.Put(t.modeCode[t4::kModePass].bits, t.modeCode[t4::kModePass].len);
      a0 = b2;
    } else if (a1 - b1 <= 3 && b1 - a1 <= 3) {
      const t4::Code& code = t.modeCode[kVertical[a1 - b1 + 3]];
      out.Put(code.bits, code.len);
      a0 = a1;
      ++ia;
    } else {
      const int a2 = ia + 1 < m ? c[ia + 1] : W;
      out.Put(t.modeCode[t4::kModeHorizontal].bits, t.modeCode[t4::kModeHorizontal].len);
      out.PutRun(colour, a1 - (a0 < 0 ? 0 : a0));
      out.PutRun(colour ^ 1, a2 - a1);
      a0 = a2;
      ia += 2;
    }
  }
  T4_LINE_BITS_END();
}

int CT4Encoder::WriteLine(const int32_t* positions, int count) {
  const bool tag1D = m_lines % m_k == 0;
  if (count == 0) {
    if (m_coding == T4_CODING_2D) Put(tag1D ? 1 : 0, 1);
    PutEol();
    return T4_LINE_OK;
  }
  // One pass checks the line and sees whether it is its true colour changes as it stands
  // (no empty runs, ending at the width), as lines scanned from bitmap rows are.
  if (count < 0 || !positions || positions[0] != 0) return T4_LINE_BAD_START;
  bool plain = positions[count] == m_width;
  for (int k = 1; k <= count; ++k) {
    if (positions[k] < positions[k - 1]) return T4_LINE_DECREASING;
    if (positions[k] > m_width) return T4_LINE_PAST_WIDTH;
    if (positions[k] == positions[k - 1] && k >= 2) plain = false;
  }

  const int32_t* changes = positions + 1;
  int m = count - 1;
  bool own = true;
  if (!plain) {
    // A line that stops short of the width is completed with white.
    const int32_t* line = positions;
    int n = count;
    if (positions[count] < m_width) {
      m_line.assign(positions, positions + count + 1);
      if (count & 1)
        m_line[count] = m_width;  // the last run is white: it goes on to the end
      else
        m_line.push_back(m_width);
      line = m_line.data();
      n = static_cast<int>(m_line.size()) - 1;
    }
    // Empty runs inside the line cancel out: the line is coded by its true colour changes,
    // so a line with any number of empty runs decodes to the pels it shows.
    m = ToChanges(line, n, m_width, m_cur.data());
    changes = m_cur.data();
    own = false;
  }
  CodeLine(changes, m, own);
  return T4_LINE_OK;
}

void CT4Encoder::WriteChanges(const int32_t* changes, int m) { CodeLine(changes, m < 0 ? 0 : m, true); }

void CT4Encoder::CodeLine(const int32_t* changes, int m, bool own) {
  if (m_coding == T4_CODING_1D) {
    Code1D(changes, m);
  } else {
    const bool tag1D = m_lines % m_k == 0;
    Put(tag1D ? 1 : 0, 1);
    if (tag1D)
      Code1D(changes, m);
    else
      Code2D(changes, m);
    // The line is the next one's reference.
    if (own) std::memcpy(m_cur.data(), changes, sizeof(int32_t) * size_t(m));
    m_cur[m] = m_cur[m + 1] = m_cur[m + 2] = m_width;
    std::swap(m_cur, m_ref);
    m_nref = m;
  }
  PutEol();
  ++m_lines;
}

void CT4Encoder::FlushBytes() {
  while (m_nbits >= 8) {
    Reserve(1);
    m_out[m_size++] = static_cast<uint8_t>(m_acc);
    m_acc >>= 8;
    m_nbits -= 8;
  }
}

void CT4Encoder::End(int eols, bool tagBits) {
  // In two-dimensional coding every EOL is followed by its tag bit, those of the return to
  // control too (EOL+1): a reader takes the bit after each EOL as the next line's tag.
  const bool twoD = m_coding == T4_CODING_2D && tagBits;
  if (twoD && eols > 0) Put(1, 1);
  for (int i = 0; i < eols; ++i) {
    PutEol();
    if (twoD) Put(1, 1);
  }
  while (m_nbits > 0) {
    Reserve(1);
    m_out[m_size++] = static_cast<uint8_t>(m_acc);
    m_acc >>= 8;
    m_nbits = m_nbits > 8 ? m_nbits - 8 : 0;
  }
  m_acc = 0;
}

// ---------------------------------------------------------------------------------------
// Decoder

CT4Decoder::CT4Decoder() { GetTables(); }

void CT4Decoder::Begin(CT4Input* input, int coding, int width) {
  Begin(nullptr, 0, coding, width);
  m_input = input;
}

void CT4Decoder::ResetInput() {
  m_p = m_end = nullptr;
  m_acc = 0;
  m_nbits = 0;
  m_hadCode = m_hitEnd = m_damaged = false;
  if (m_ref.size() < 4) return;
  m_out[0] = 0;
  m_line = m_out.data();
  m_nref = ToChanges(nullptr, 0, m_width, m_ref.data() + 2);
}

size_t CT4Decoder::ReleaseInput() {
  const size_t back = size_t(m_end - m_p) + size_t(m_nbits >> 3);
  m_p = m_end = nullptr;
  m_nbits &= 7;
  m_acc &= (uint64_t(1) << m_nbits) - 1;
  return back;
}

void CT4Decoder::Begin(const uint8_t* data, size_t size, int coding, int width) {
  m_input = nullptr;
  m_p = data;
  m_end = data ? data + size : data;
  m_acc = 0;
  m_nbits = 0;
  m_coding = coding == T4_CODING_2D ? T4_CODING_2D : T4_CODING_1D;
  m_width = ClampWidth(width);
  m_eolRun = 0;
  m_lastWasEol = false;
  m_ended = true;
  m_damaged = false;
  m_damagedLines = 0;
  m_out.assign(m_width + 3, 0);
  // Two-dimensional lines: a 0 before the line (element -2 of a reference's changes, read
  // with b1 at the first change), element 0, the changes, four sentinels.
  m_cur.assign(m_width + 6, 0);
  m_ref.assign(m_width + 6, 0);
  m_line = m_out.data();
  m_ncur = 0;
  m_nref = ToChanges(nullptr, 0, m_width, m_ref.data() + 2);
}

// Keeps at least 57 bits in the accumulator while the data lasts. Bits above m_nbits are
// either zero or the true next bits of the stream, so loading them again is harmless.
// Tops up the bit accumulator from eight bytes at hand, to 57 bits or more.
#define T4_LOAD8(acc, nbits, p)                \
  do {                                         \
    uint64_t v_;                               \
    std::memcpy(&v_, p, 8);                    \
    acc |= v_ << nbits;                        \
    const int bytes_ = (63 - nbits) >> 3;      \
    p += bytes_;                               \
    nbits += bytes_ * 8;                       \
  } while (0)

inline void CT4Decoder::Refill() {
  if (m_end - m_p >= 8) {
    T4_LOAD8(m_acc, m_nbits, m_p);
  } else {
    RefillSlow();
  }
}

// Byte by byte at the end of a window, taking the next window from the input when there is
// one. (Bits above m_nbits loaded from the window before are the stream's next bits, which
// the next window begins with.)
void CT4Decoder::RefillSlow() {
  while (m_nbits <= 56) {
    if (m_p >= m_end && !NextWindow()) return;
    m_acc |= static_cast<uint64_t>(*m_p++) << m_nbits;
    m_nbits += 8;
  }
}

bool CT4Decoder::NextWindow() {
  const uint8_t* p = nullptr;
  const uint8_t* end = nullptr;
  if (!m_input || !m_input->Fetch(&p, &end) || !p || end <= p) return false;
  m_p = p;
  m_end = end;
  return true;
}

inline void CT4Decoder::Consume(int n) {
  m_acc = n >= 64 ? 0 : m_acc >> n;
  m_nbits -= n;
}

// Counts zeros up to the next 1 and takes them with the 1: eleven or more zeros make an
// EOL, fewer an invalid pattern.
CT4Decoder::Stop CT4Decoder::ZeroRun() {
  int zeros = 0;
  for (;;) {
    if (m_nbits < 57) Refill();
    if (m_nbits == 0) return kStopEnd;
    const uint64_t valid = m_nbits >= 64 ? m_acc : (m_acc & ((uint64_t(1) << m_nbits) - 1));
    if (valid == 0) {
      if (zeros < (1 << 20)) zeros += m_nbits;
      Consume(m_nbits);
      continue;
    }
    const int n = __builtin_ctzll(valid);
    zeros += n;
    Consume(n + 1);
    return zeros >= 11 ? kStopEol : kStopInvalid;
  }
}

// Skips everything up to and including the next EOL. *sawData is set when a 1 came
// before it. False at the end of the data.
bool CT4Decoder::SkipToEol(bool* sawData) {
  for (;;) {
    const Stop s = ZeroRun();
    if (s == kStopEol) return true;
    if (s == kStopEnd) return false;
    *sawData = true;
  }
}

// Decodes one run of a colour: make-up codes and the terminating code. An invalid pattern
// is skipped and the run goes on in the same colour (one-dimensional lines) or stops the
// run (two-dimensional lines resynchronise at the next EOL).
CT4Decoder::Stop CT4Decoder::DecodeRun(int colour, int* run, int total) {
  const t4::Tables& t = GetTables();
  for (;;) {
    if (m_nbits < 16) Refill();
    const t4::Entry& e = colour ? t.black[m_acc & ((1u << t4::kBlackBits) - 1)]
                                : t.white[m_acc & ((1u << t4::kWhiteBits) - 1)];
    switch (e.kind) {
      case t4::kEntryTerminating:
        if (e.len > m_nbits) return kStopEnd;
        Consume(e.len);
        m_hadCode = true;
        *run = total + e.value;
        return kStopNone;
      case t4::kEntryMakeUp:
        if (e.len > m_nbits) return kStopEnd;
        Consume(e.len);
        m_hadCode = true;
        if (total < (1 << 20)) total += e.value;
        continue;
      case t4::kEntryZeros: {
        const Stop s = ZeroRun();
        if (s != kStopInvalid) return s;
        m_hadCode = true;
        m_damaged = true;
        if (m_coding == T4_CODING_2D && m_in2D) return kStopInvalid;
        continue;
      }
      default:
        if (m_nbits == 0) return kStopEnd;
        Consume(1);
        m_hadCode = true;
        m_damaged = true;
        if (m_coding == T4_CODING_2D && m_in2D) return kStopInvalid;
        continue;
    }
  }
}

// The decoders keep the bit reader in locals (acc, nbits, p, end) while they decode a line:
// stores into the line must not make the compiler reload it from the object. The members
// take the locals over for a call that reads through them (T4_BITS_OUT), and give them back
// after it (T4_BITS_IN), the window's end too, as the call may have moved to another window.
#define T4_BITS_OUT() \
  do {                \
    m_acc = acc;      \
    m_nbits = nbits;  \
    m_p = p;          \
  } while (0)
#define T4_BITS_IN() \
  do {               \
    acc = m_acc;     \
    nbits = m_nbits; \
    p = m_p;         \
    end = m_end;     \
  } while (0)
// A call that reads through the members, between the two.
#define T4_BITS_CALL(call) \
  do {                     \
    T4_BITS_OUT();         \
    call;                  \
    T4_BITS_IN();          \
  } while (0)

#define T4_REFILL_LOCAL()                \
  do {                                   \
    if (end - p >= 8) {                  \
      T4_LOAD8(acc, nbits, p);           \
    } else {                             \
      T4_BITS_CALL(RefillSlow());        \
    }                                    \
  } while (0)

// The fast path of Decode1D wants 32 bits at hand (so no code is cut off): eight bytes straight
// from the data while it holds them, else the general path goes on with the run's colour.
#define T4_FAST_NEED(COLOUR)                                              \
  do {                                                                    \
    if (nbits < 32) {                                                     \
      if (end - p < 8) {                                                  \
        colour = COLOUR;                                                  \
        goto general;                                                     \
      }                                                                   \
      T4_LOAD8(acc, nbits, p);                                            \
    }                                                                     \
  } while (0)

// One run of the fast path of Decode1D: the colour's make-up codes, then its terminating
// code stores the change and goes on with the other colour.
#define T4_FAST_RUN(TABLE, BITS, COLOUR, SELF, OTHER)                     \
  do {                                                                    \
    T4_FAST_NEED(COLOUR);                                                 \
    t4::Entry e_ = t.shortRun[COLOUR][acc & ((1u << t4::kShortBits) - 1)]; \
    if (__builtin_expect(e_.kind == t4::kEntryLong, 0))                   \
      e_ = TABLE[acc & ((1u << (BITS)) - 1)];                             \
    if (e_.kind == t4::kEntryTerminating) {                               \
      acc >>= e_.len;                                                     \
      nbits -= e_.len;                                                    \
      pos += total + e_.value;                                            \
      total = 0;                                                          \
      if (pos > W) {                                                      \
        pos = W;                                                          \
        damaged = true;                                                   \
      }                                                                   \
      if (n < capacity)                                                   \
        out[++n] = pos;                                                   \
      else                                                                \
        damaged = true;                                                   \
      goto OTHER;                                                         \
    }                                                                     \
    if (e_.kind != t4::kEntryMakeUp) {                                    \
      colour = COLOUR;                                                    \
      goto general;                                                       \
    }                                                                     \
    acc >>= e_.len;                                                       \
    nbits -= e_.len;                                                      \
    if (total < (1 << 20)) total += e_.value;                             \
    goto SELF;                                                            \
  } while (0)

// Short runs of the fast path: one or two terminating codes at a time, a run of COLOUR and
// one of the other colour, stored as two changes (the second, when the entry held one code
// only, is overwritten by the next change); then the run of COLOUR again after two codes,
// of the other colour after one. A single code found here saves the run's look-up below.
#define T4_FAST_PAIR(COLOUR, SELF, OTHER)                                 \
  do {                                                                    \
    T4_FAST_NEED(COLOUR);                                                 \
    const t4::Pair& pr_ = t.pair[COLOUR][acc & ((1u << t4::kPairBits) - 1)]; \
    if (pr_.count && n + 2 <= capacity) {                                 \
      acc >>= pr_.len;                                                    \
      nbits -= pr_.len;                                                   \
      int x1_ = pos + total + pr_.run1;                                   \
      int x2_ = x1_ + pr_.run2;                                           \
      total = 0;                                                          \
      if (__builtin_expect(x2_ > W, 0)) {                                 \
        damaged = true;                                                   \
        if (x1_ > W) x1_ = W;                                             \
        x2_ = W;                                                          \
      }                                                                   \
      out[n + 1] = x1_;                                                   \
      out[n + 2] = x2_;                                                   \
      n += pr_.count;                                                     \
      pos = x2_;                                                          \
      if (pr_.count == 2) goto SELF;                                      \
      goto OTHER;                                                         \
    }                                                                     \
  } while (0)

CT4Decoder::Stop CT4Decoder::Decode1D(int* count) {
  const t4::Tables& t = GetTables();
  const int W = m_width;
  const int capacity = W + 1;
  int32_t* const out = m_out.data();
  ptrdiff_t n = 0;  // changes stored; pointer-wide, as it indexes the line
  int pos = 0, colour = 0, total = 0;
  bool hadCode = false, damaged = false;
  out[0] = 0;
  uint64_t acc = m_acc;
  int nbits = m_nbits;
  const uint8_t* p = m_p;
  const uint8_t* end = m_end;
  const t4::Entry* const white = t.white;
  const t4::Entry* const black = t.black;
  Stop s;
  for (;;) {
    // Fast path: a white and a black run after the other, each its make-up codes and its
    // terminating code, while at least 32 bits are at hand (so no code is cut off). Any
    // other code, and the end of the data, go to the general path below, one code at a
    // time, with the colour of the run.
    if (colour) goto blackRun;
  whiteRun:
    T4_FAST_PAIR(0, whiteRun, blackRun);
    T4_FAST_RUN(white, t4::kWhiteBits, 0, whiteRun, blackRun);
  blackRun:
    T4_FAST_PAIR(1, blackRun, whiteRun);
    T4_FAST_RUN(black, t4::kBlackBits, 1, blackRun, whiteRun);
  general:
    if (nbits < 16) T4_REFILL_LOCAL();
    const t4::Entry e = colour ? black[acc & ((1u << t4::kBlackBits) - 1)]
                               : white[acc & ((1u << t4::kWhiteBits) - 1)];
    if (e.len <= nbits) {
      if (e.kind == t4::kEntryTerminating) {
        acc >>= e.len;
        nbits -= e.len;
        hadCode = true;
        pos += total + e.value;
        total = 0;
        if (pos > W) {
          pos = W;
          damaged = true;
        }
        if (n < capacity)
          out[++n] = pos;
        else
          damaged = true;
        colour ^= 1;
        continue;
      }
      if (e.kind == t4::kEntryMakeUp) {
        acc >>= e.len;
        nbits -= e.len;
        hadCode = true;
        if (total < (1 << 20)) total += e.value;
        continue;
      }
    }
    // Rare: EOL, fill, invalid patterns, the end of the data.
    T4_BITS_OUT();
    if (e.kind == t4::kEntryTerminating || e.kind == t4::kEntryMakeUp) {
      s = kStopEnd;  // a code cut off by the end of the data
      break;
    }
    if (e.kind == t4::kEntryZeros) {
      s = ZeroRun();
      if (s != kStopInvalid) break;
    } else {
      if (m_nbits == 0) {
        s = kStopEnd;
        break;
      }
      Consume(1);
    }
    // An invalid pattern is skipped; the run goes on in the same colour.
    hadCode = damaged = true;
    T4_BITS_IN();
  }
  // The fast path notes no codes: a line that stored a change or began a run had some.
  if (hadCode || n > 0 || total > 0) m_hadCode = true;
  if (damaged) m_damaged = true;
  *count = static_cast<int>(n);
  return s;
}

// Two-dimensional decoding of one line against the reference line. The reference changes
// are strictly increasing and followed by four sentinels of the width, so b1 and b2 are
// found without bounds checks: ib indexes b1, and its parity is the colour of a0 (a change
// at an even index turns the line black). A line decoded cleanly keeps a0 < a1 < W and
// takes the fast paths; anything else (a change at or before a0, past the width, empty
// runs) takes the general path, which keeps the stored changes strictly increasing and
// below the width whatever the data says.
// After a vertical code put a change at a0: b1 of the other colour, the change before b1
// when it lies right of a0 (only after a VL code), else the first after b1 right of a0.
// The step back or on is taken without a branch, which the codes of dense pages would
// mispredict; element -1 of the reference is 0, never right of a0 (a0 >= 0 here).
#define T4_NEXT_B1()                      \
  do {                                    \
    ib += 1 - 2 * (r[ib - 1] > a0);       \
    while (r[ib] <= a0) ib += 2;          \
  } while (0)

CT4Decoder::Stop CT4Decoder::Decode2D(int* count) {
  const t4::Tables& t = GetTables();
  const int W = m_width;
  // The reference's changes follow its element 0; the sentinels after them are set again,
  // as the stop of a short line delivered may have taken the first one's place.
  int32_t* const r = m_ref.data() + 2;
  r[-2] = r[-1] = 0;
  r[m_nref] = r[m_nref + 1] = r[m_nref + 2] = r[m_nref + 3] = W;
  const int nr = m_nref;
  // Decoded in place after the line's element 0: the line delivered, and the next line's
  // reference, without a copy.
  int32_t* const cur = m_cur.data() + 2;
  cur[-1] = 0;
  ptrdiff_t ncur = 0;  // indices the width of a pointer: no sign extension before each access
  bool damaged = false;
  int a0 = -1;
  ptrdiff_t ib = 0;
  Stop s = kStopNone;
  m_in2D = true;
  uint64_t acc = m_acc;
  int nbits = m_nbits;
  const uint8_t* p = m_p;
  const uint8_t* end = m_end;

  // The helpers below are inlined: a local whose address escaped to a call would be kept in
  // memory and reloaded after every store into the line.
  // General path: stores a change as the data gives it, then finds b1 anew.
  auto emit = [&](int x) __attribute__((always_inline)) {
    // A change before the line (VL codes under a reference that starts black) is the
    // line's start: its first pel takes the colour.
    if (x < 0) {
      x = 0;
      damaged = true;
    }
    const int last = ncur ? cur[ncur - 1] : -1;
    if (x < last) {
      x = last;
      damaged = true;
    }
    if (x >= W) {
      if (x > W) damaged = true;
      return;
    }
    if (ncur && x == last)
      --ncur;  // an empty run: the two changes cancel
    else
      cur[ncur++] = x;
  };
  auto findB1 = [&]() __attribute__((always_inline)) {
    const int colour = ncur & 1;
    while (ib > 0 && r[ib - 1] > a0) --ib;
    while (ib < nr && r[ib] <= a0) ++ib;
    if (ib < nr && (ib & 1) != colour) ++ib;
    if ((ib & 1) != colour) ++ib;  // past the last change: a sentinel of the right parity
  };
  // The runs of a horizontal mode code: terminating and make-up codes here, the rest by
  // DecodeRun.
  auto decodeRun = [&](int colour, int* run) __attribute__((always_inline)) -> Stop {
    int total = 0;
    for (;;) {
      if (nbits < 16) T4_REFILL_LOCAL();
      t4::Entry e = t.shortRun[colour][acc & ((1u << t4::kShortBits) - 1)];
      if (__builtin_expect(e.kind == t4::kEntryLong, 0))
        e = colour ? t.black[acc & ((1u << t4::kBlackBits) - 1)] : t.white[acc & ((1u << t4::kWhiteBits) - 1)];
      if (e.len > nbits || e.kind > t4::kEntryMakeUp) {
        Stop r;
        T4_BITS_CALL(r = DecodeRun(colour, run, total));
        return r;
      }
      acc >>= e.len;
      nbits -= e.len;
      if (e.kind == t4::kEntryTerminating) {
        *run = total + e.value;
        return kStopNone;
      }
      if (total < (1 << 20)) total += e.value;
    }
  };

  while (a0 < W) {
    // Vertical codes, two at a time, while each puts its change right of a0 and left of the
    // line's end and the data holds eight bytes more; anything else goes code by code below.
    // A loop of its own, with few values live, so that they all stay in registers.
    // b1 and the changes beside it are kept at hand: after a vertical code the next b1 is
    // as a rule the change before b1 or the one after it (T4_NEXT_B1), both known before
    // the code's change is, so that the next code's change waits on a compare rather than
    // on a load from the reference; the changes two before and two after b1 are loaded
    // meanwhile for the step after. The loop works with pointers (to b1, and to the line's
    // next change), which take a register each where an index and its array take two.
    const int32_t* pb = r + ib;
    int32_t* q = cur + ncur;
    int bPrev = pb[-1], b1 = pb[0], bNext = pb[1];
    // Takes a vertical code's change; false where it is not right of a0 and left of the end.
    auto vertical = [&](int offset) __attribute__((always_inline)) -> bool {
      const int a1 = b1 + offset;
      if (a1 <= a0 || a1 >= W) return false;
      *q++ = a1;
      a0 = a1;
      const int before2 = pb[-2], after2 = pb[2];
      const bool back = bPrev > a1;
      if (!back && bNext <= a1) {
        // A VR code at or past the change after b1: on to the first right of a0.
        pb += 3;
        while (*pb <= a0) pb += 2;
        bPrev = pb[-1];
        b1 = pb[0];
        bNext = pb[1];
        return true;
      }
      const int next = back ? bPrev : bNext;
      bPrev = back ? before2 : b1;
      bNext = back ? b1 : after2;
      b1 = next;
      pb += back ? -1 : 1;
      return true;
    };
    for (;;) {
      if (nbits < 16) {
        if (end - p < 8) break;
        T4_LOAD8(acc, nbits, p);
      }
      const t4::ModePair& vp = t.modePair[acc & ((1u << t4::kModePairBits) - 1)];
      if (!vp.len2 || !vertical(vp.offset1)) break;
      acc >>= vp.len1;
      nbits -= vp.len1;
      if (!vertical(vp.offset2)) continue;
      acc >>= vp.len2;
      nbits -= vp.len2;
    }
    ib = pb - r;
    if (q != cur + ncur) m_hadCode = true;
    ncur = q - cur;
    if (nbits < 16) T4_REFILL_LOCAL();
    const t4::Entry e = t.mode[acc & ((1u << t4::kModeBits) - 1)];
    // Looked up beside the mode, not after it: the change of a vertical code waits on one
    // load only.
    const int offset = t.modeOffset[acc & ((1u << t4::kModeBits) - 1)];
    if (e.kind != t4::kEntryMode || e.len > nbits) {
      T4_BITS_OUT();
      if (e.kind == t4::kEntryMode) {
        s = kStopEnd;  // a code cut off by the end of the data
      } else if (e.kind == t4::kEntryZeros) {
        s = ZeroRun();  // an EOL before the line's end, or an invalid pattern
        if (s == kStopEol && m_hadCode) damaged = true;
      } else {
        // Extension codes, invalid patterns: the rest of the line is lost.
        Consume(e.len > m_nbits ? m_nbits : e.len);
        s = kStopInvalid;
      }
      if (s == kStopInvalid) {
        m_hadCode = true;
        damaged = true;
      }
      T4_BITS_IN();
      break;
    }
    acc >>= e.len;
    nbits -= e.len;
    m_hadCode = true;
    const int mode = e.value;
    if (mode >= t4::kModeV0) {
      const int a1 = r[ib] + offset;
      if (a1 > a0 && a1 < W) {
        cur[ncur++] = a1;
        a0 = a1;
        T4_NEXT_B1();
        continue;
      }
      if (a1 == W && a0 < W) {  // the line's end
        a0 = W;
        break;
      }
      damaged = true;
      emit(a1 < a0 ? (a0 < 0 ? 0 : a0) : a1);
      a0 = a1 > W ? W : (a1 < a0 ? a0 : a1);
      if (a0 < 0) a0 = 0;  // the change went to pel 0
      if (a0 < W) findB1();
    } else if (mode == t4::kModePass) {
      a0 = r[ib + 1];
      ib += 2;
      // Passes come in rows (a white stretch of the line under black runs of the
      // reference): the next ones taken here while b2 is a change of the reference.
      while ((acc & 0xF) == 0x8 && nbits >= 4 && ib + 1 < nr) {
        acc >>= 4;
        nbits -= 4;
        a0 = r[ib + 1];
        ib += 2;
      }
    } else {
      int run1 = 0, run2 = 0;
      if (nbits < 16) T4_REFILL_LOCAL();
      const t4::Pair& pr = t.pair[ncur & 1][acc & ((1u << t4::kPairBits) - 1)];
      if (pr.count == 2 && pr.len <= nbits) {
        // Two short runs, as a rule.
        acc >>= pr.len;
        nbits -= pr.len;
        run1 = pr.run1;
        run2 = pr.run2;
      } else {
        s = decodeRun(ncur & 1, &run1);
        if (s == kStopNone) s = decodeRun((ncur & 1) ^ 1, &run2);
      }
      if (s != kStopNone) {
        damaged = true;
        break;
      }
      const int start = a0 < 0 ? 0 : a0;
      const int a1 = start + run1, a2 = a1 + run2;
      if (a1 > a0 && a2 > a1 && a2 < W) {
        cur[ncur++] = a1;
        cur[ncur++] = a2;
        a0 = a2;
        while (r[ib] <= a0) ib += 2;
        continue;
      }
      // The line's end (a2 = W), empty runs, runs past the width.
      emit(a1 > W ? W + 1 : a1);
      emit(a2 > W ? W + 1 : a2);
      a0 = a2 > W ? W : a2;
      if (a0 < W) findB1();
    }
  }
  if (s == kStopNone) {
    // The line reached its end: the EOL follows (fill zeros may come first). Anything
    // else is damage, skipped up to the EOL.
    T4_BITS_CALL(s = ZeroRun());
    if (s == kStopInvalid) damaged = true;
  }
  T4_BITS_OUT();
  m_ncur = static_cast<int>(ncur);
  if (damaged) m_damaged = true;
  m_in2D = false;
  if (s == kStopInvalid) {
    bool seen = false;
    s = SkipToEol(&seen) ? kStopEol : kStopEnd;
  }

  int32_t* const out = m_cur.data() + 1;
  m_line = out;
  int n = m_ncur;
  const int last = n ? cur[n - 1] : 0;
  if (m_hadCode) {
    if (a0 < W) m_damaged = true;  // the codes stopped before the end of the line
    const int stop = a0 > W ? W : a0;
    if (stop > last || (n == 0 && stop > 0)) out[++n] = stop;
    // This line is the next one's reference (its sentinels are set when it is used).
    std::swap(m_cur, m_ref);
    m_nref = m_ncur;
  }
  *count = n;
  return s;
}

namespace {

// Whether two neighbours of p[0 .. n-1] are equal: four pairs compared at a time.
bool HasEqualNeighbours(const int32_t* p, int n) {
  typedef int32_t Four __attribute__((vector_size(16)));
  Four equal = {0, 0, 0, 0};
  int k = 1;
  for (; k + 4 <= n; k += 4) {
    Four a, b;
    std::memcpy(&a, p + k, sizeof a);
    std::memcpy(&b, p + k - 1, sizeof b);
    equal |= a == b;
  }
  int any = equal[0] | equal[1] | equal[2] | equal[3];
  for (; k < n; ++k) any |= p[k] == p[k - 1];
  return any != 0;
}

}  // namespace

void CT4Decoder::MakeReference(const int32_t* positions, int count) {
  // A decoded line (positions that never decrease) seldom holds empty runs: then its
  // changes are its positions as they stand, without the line's end.
  int n = count;
  if (n > 0 && positions[n] >= m_width) --n;
  const bool plain = n == 0 || (positions[n] < m_width && !HasEqualNeighbours(positions + 1, n));
  if (!plain) {
    m_nref = ToChanges(positions, count, m_width, m_ref.data() + 2);
    return;
  }
  int32_t* const r = m_ref.data() + 2;
  std::memcpy(r, positions + 1, sizeof(int32_t) * size_t(n));
  r[n] = r[n + 1] = r[n + 2] = m_width;
  m_nref = n;
}

int CT4Decoder::FindFirstEol() {
  bool seen = false;
  if (!SkipToEol(&seen)) {
    m_ended = true;
    return -1;
  }
  m_ended = false;
  m_eolRun = 0;
  m_lastWasEol = false;
  return seen ? 1 : 0;
}

int CT4Decoder::ReadBit() {
  if (m_nbits < 1) Refill();
  if (m_nbits < 1) return -1;
  const int bit = static_cast<int>(m_acc & 1);
  Consume(1);
  return bit;
}

int CT4Decoder::SkipLeadingEol() {
  if (m_nbits < 12) Refill();
  if (m_nbits < 12 || (m_acc & 0x7FF) != 0) return 0;
  return ZeroRun() == kStopEol ? 1 : -1;
}

int CT4Decoder::DecodeLine(bool twoD) {
  m_damaged = false;
  m_hadCode = false;
  int count = 0;
  const Stop s = twoD ? Decode2D(&count) : Decode1D(&count);
  if (!twoD && m_hadCode) {
    // A line whose runs do not reach the width lost codes (or has a wrong run): damaged,
    // as a long line is.
    if (m_out[count] != m_width) m_damaged = true;
    if (m_coding == T4_CODING_2D) MakeReference(m_out.data(), count);
  }
  if (!twoD) {
    m_line = m_out.data();
  }
  m_hitEnd = s == kStopEnd;
  if (!m_hadCode) {
    m_line[0] = 0;
    count = 0;
  }
  return count;
}

int CT4Decoder::ReadLine() {
  if (m_ended) return -1;
  bool twoD = false;
  if (m_coding == T4_CODING_2D) {
    const int tag = ReadBit();
    if (tag < 0) {
      m_ended = true;
      return -1;
    }
    twoD = tag == 0;
  }
  const int count = DecodeLine(twoD);
  if (m_hitEnd) {
    // The data ran out: deliver the line it held, then the page ends. Coders that write no
    // RTC end the data right after the last line.
    m_ended = true;
    if (!m_hadCode) return -1;
  } else if (!m_hadCode) {
    if (m_lastWasEol) {
      if (++m_eolRun >= kT4RtcEols) {
        m_ended = true;
        return -1;
      }
    } else {
      m_eolRun = 1;
    }
    m_lastWasEol = true;
    return 0;
  } else {
    m_eolRun = 1;
    m_lastWasEol = true;
  }
  if (m_damaged) ++m_damagedLines;
  return count;
}

int T4CountLines(const uint8_t* data, size_t size, int coding, int width) {
  CT4Decoder d;
  d.Begin(data, size, coding, width);
  if (d.FindFirstEol() < 0) return 0;
  int lines = 0, height = 0;
  for (int n; (n = d.ReadLine()) >= 0;) {
    ++lines;
    if (n > 0) height = lines;
  }
  return height;
}

// ---------------------------------------------------------------------------------------
// Bitmap rows

namespace {

// Lines of few runs: each black run set with byte masks and whole bytes.
void FillRuns(const int32_t* p, int count, int width, uint8_t* row) {
  for (int k = 2; k <= count; k += 2) {
    int a = p[k - 1], b = p[k];
    if (b > width) b = width;
    if (a < 0) a = 0;
    if (a >= b) continue;
    uint8_t* q = row + (a >> 3);
    const int bytes = (b >> 3) - (a >> 3);  // whole bytes after the first one
    const unsigned head = 0xFFu >> (a & 7);
    const unsigned tail = 0xFF00u >> (b & 7);  // pels of the last byte before b
    if (bytes == 0) {
      *q |= static_cast<uint8_t>(head & tail);
      continue;
    }
    *q |= static_cast<uint8_t>(head);
    if (bytes > 8) {
      std::memset(q + 1, 0xFF, static_cast<size_t>(bytes - 1));
    } else {
      for (int i = 1; i < bytes; ++i) q[i] = 0xFF;
    }
    if (b & 7) q[bytes] |= static_cast<uint8_t>(tail);
  }
}

// Lines of many short runs (halftones, dithered photographs): every colour change flips
// its pel and every pel after it in its 64-pel word, so that the flips of a word XORed
// together are its pels, given the colour carried from the word before. The flips go in
// turn to four sets of words, so that changes close together do not wait on each other's
// stores; the sets are joined word by word. Changes at or past
// the width change nothing and are left out; the word index is masked to the sets' size,
// so that changes out of order (which the decoders never deliver) stay inside the sets.
void FillDense(const int32_t* p, int count, int width, uint8_t* row) {
  constexpr int kMaxSetWords = 512;  // a power of two of at least (kMaxWidth + 63) / 64
  static_assert(kMaxSetWords * 64 >= kMaxWidth, "sets too small");
  int flips = count & ~1;  // the end of a last white run changes nothing
  while (flips > 0 && p[flips] >= width) --flips;
  const int nwords = (width + 63) >> 6;
  const int full = width >> 6;  // words of 64 pels inside the width
  unsigned setWords = 1;
  while (setWords < unsigned(nwords)) setWords <<= 1;
  const unsigned mask = setWords - 1;
  // Word i of the four sets side by side: the sets' words of one place lie apart by a few
  // bytes, not by a multiple of 4 KB, which the processor would take for the same address
  // and make each flip wait on the one before.
  uint64_t sets[kMaxSetWords][4];
  std::memset(sets, 0, sizeof sets[0] * setWords);
  auto flip = [&](int set, int x) {
    sets[(static_cast<unsigned>(x) >> 6) & mask][set] ^= ~uint64_t(0) >> (x & 63);
  };
  int k = 1;
  for (; k + 3 <= flips; k += 4) {
    flip(0, p[k]);
    flip(1, p[k + 1]);
    flip(2, p[k + 2]);
    flip(3, p[k + 3]);
  }
  for (; k <= flips; ++k) flip(k & 3, p[k]);
  uint64_t carry = 0;  // all ones when the pel before the word is black
  for (int i = 0; i < nwords; ++i) {
    uint64_t w = sets[i][0] ^ sets[i][1] ^ sets[i][2] ^ sets[i][3] ^ carry;
    carry = uint64_t(0) - (w & 1);
    uint8_t* q = row + i * 8;
    if (i < full) {
      uint64_t old;
      std::memcpy(&old, q, 8);
      old |= __builtin_bswap64(w);
      std::memcpy(q, &old, 8);
    } else {
      const int pels = width - i * 64;
      w &= ~(~uint64_t(0) >> pels);  // pels past the width stay as they are
      for (int b = 0; b < (pels + 7) >> 3; ++b) q[b] |= static_cast<uint8_t>(w >> (56 - 8 * b));
    }
  }
}

}  // namespace

void T4FillRow(const int32_t* p, int count, int width, uint8_t* row) {
  if (count > 48 && width > 0)
    FillDense(p, count, width, row);
  else
    FillRuns(p, count, width, row);
}

int T4RowToLine(const uint8_t* row, int width, bool invert, int32_t* out) {
  int n = 0;
  out[0] = 0;
  const uint64_t flip = invert ? ~uint64_t(0) : 0;
  uint64_t prev = 0;  // colour of the pel before the word, in bit 63
  int x = 0;
  // Whole 64-pel words, first pel in the top bit.
  for (; x + 64 <= width; x += 64) {
    uint64_t w;
    std::memcpy(&w, row + (x >> 3), 8);
    w = __builtin_bswap64(w) ^ flip;
    uint64_t d = w ^ ((w >> 1) | prev);  // pels that differ from the one before them
    prev = w << 63;
    while (d) {
      const int bit = __builtin_clzll(d);
      out[++n] = x + bit;
      d &= ~(uint64_t(1) << 63 >> bit);
    }
  }
  // The rest, a byte at a time; pels past the width do not count.
  for (; x < width; x += 8) {
    unsigned b = (row[x >> 3] ^ static_cast<unsigned>(flip)) & 0xFF;
    const int left = width - x;
    if (left < 8) b &= 0xFF00u >> left;
    unsigned d = (b ^ ((b >> 1) | static_cast<unsigned>(prev >> 56))) & 0xFF;
    if (left < 8) d &= 0xFF00u >> left;
    prev = static_cast<uint64_t>(b & 1) << 63;
    while (d) {
      const int bit = __builtin_clz(d) - 24;
      out[++n] = x + bit;
      d &= ~(0x80u >> bit);
    }
  }
  out[n + 1] = width;
  return n + 1;
}
