// The record packer: a greedy LZ77 parse (zero runs sixteen bytes at a
// time, the last match distance, then a one-candidate hash matcher),
// Huffman codes built per block, and the bit output of RFC 1951.
#include "foundation/wire/DeflateWriter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarn {
namespace {

constexpr std::size_t kWindow = 32768;      // farthest distance a match may reach
constexpr std::size_t kMinMatch = 4;        // the matcher compares four bytes first
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kBlockInput = 65535;  // input bytes per block: a stored block's most
static_assert(kBlockInput + 1 < (1u << 23), "a block's frequencies fit beside a symbol number");
constexpr int kHashBits = 12;
constexpr int kLitLenCodes = 286;
constexpr int kDistCodes = 30;
constexpr int kCodeLenCodes = 19;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLenBits = 7;
constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kFirstLenCode = 257;
// A match whose positions are all entered in the hash table; of a longer
// one only the last kTailEntries positions are.
constexpr std::size_t kIndexWholeMatchBelow = 24;
constexpr std::size_t kTailEntries = 3;

constexpr std::uint16_t kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code-length code's lengths are written in.
constexpr std::uint8_t kCodeLenOrder[kCodeLenCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct TSymbolTables {
  std::uint8_t Len[256];     // match length - 3 -> length code (0..28)
  std::uint8_t DistLo[256];  // distance - 1 below 256 -> distance code
  std::uint8_t DistHi[256];  // (distance - 1) >> 7 from 2 on -> distance code
};

constexpr int CodeOf(const std::uint16_t* base, int count, int value) {
  int c = 0;
  while (c + 1 < count && base[c + 1] <= value) ++c;
  return c;
}

constexpr TSymbolTables MakeSymbolTables() {
  TSymbolTables t{};
  for (int l = 3; l <= 258; ++l) t.Len[l - 3] = static_cast<std::uint8_t>(CodeOf(kLenBase, 29, l));
  for (int d = 1; d <= 256; ++d) t.DistLo[d - 1] = static_cast<std::uint8_t>(CodeOf(kDistBase, 30, d));
  // Above 256 every code starts at a multiple of 128 plus one.
  for (int k = 2; k < 256; ++k) t.DistHi[k] = static_cast<std::uint8_t>(CodeOf(kDistBase, 30, (k << 7) + 1));
  return t;
}
constexpr TSymbolTables kSym = MakeSymbolTables();

inline unsigned DistCode(std::size_t dist) {
  const std::size_t d = dist - 1;
  return d < 256 ? kSym.DistLo[d] : kSym.DistHi[d >> 7];
}

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Bytes equal at a and b, up to most, eight at a time.
inline std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t most) {
  std::size_t n = 0;
#if defined(__SSE2__)
  for (; n + 16 <= most; n += 16) {
    const __m128i eq = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n)));
    const unsigned differ = static_cast<unsigned>(_mm_movemask_epi8(eq)) ^ 0xFFFFu;
    if (differ != 0) return n + static_cast<std::size_t>(__builtin_ctz(differ));
  }
#endif
  for (; n + 8 <= most; n += 8) {
    const std::uint64_t x = Load64(a + n) ^ Load64(b + n);
    if (x != 0) return n + static_cast<std::size_t>(__builtin_ctzll(x)) / 8;  // little-endian
  }
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// Zero bytes at p, up to most, eight at a time.
inline std::size_t ZeroRun(const std::uint8_t* p, std::size_t most) {
  std::size_t n = 0;
#if defined(__SSE2__)
  for (; n + 16 <= most; n += 16) {
    const __m128i eq = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n)), _mm_setzero_si128());
    const unsigned differ = static_cast<unsigned>(_mm_movemask_epi8(eq)) ^ 0xFFFFu;
    if (differ != 0) return n + static_cast<std::size_t>(__builtin_ctz(differ));
  }
#endif
  for (; n + 8 <= most; n += 8) {
    const std::uint64_t x = Load64(p + n);
    if (x != 0) return n + static_cast<std::size_t>(__builtin_ctzll(x)) / 8;
  }
  while (n < most && p[n] == 0) ++n;
  return n;
}

inline std::uint32_t HashOf(std::uint32_t fourBytes) {
  return (fourBytes * 2654435761u) >> (32 - kHashBits);
}

// The codes of one alphabet: lengths and the codes bit-reversed (deflate
// sends a code's top bit first, the bit writer the lowest).
template <int N>
struct TCodes {
  std::uint8_t Len[N];
  std::uint16_t Code[N];
};

constexpr std::array<std::uint8_t, 256> kByteReversed = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned r = 0;
    for (int i = 0; i < 8; ++i) r |= ((v >> i) & 1u) << (7 - i);
    t[v] = static_cast<std::uint8_t>(r);
  }
  return t;
}();

// The len low bits of code in reverse order.
inline std::uint16_t ReverseBits(unsigned code, int len) {
  const unsigned r16 = static_cast<unsigned>(kByteReversed[code & 0xFF]) << 8 | kByteReversed[(code >> 8) & 0xFF];
  return static_cast<std::uint16_t>(r16 >> (16 - len));
}

// Canonical codes for the lengths (RFC 1951, 3.2.2).
template <int N>
void AssignCodes(TCodes<N>& c, int n) {
  unsigned count[kMaxCodeBits + 1] = {};
  for (int i = 0; i < n; ++i) ++count[c.Len[i]];
  count[0] = 0;
  unsigned next[kMaxCodeBits + 1] = {};
  unsigned code = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int i = 0; i < n; ++i)
    c.Code[i] = c.Len[i] ? ReverseBits(next[c.Len[i]]++, c.Len[i]) : 0;
}

// Huffman code lengths of at most maxBits for the n frequencies. Every
// code built is complete: with fewer than two symbols used, unused ones
// are given a code, so that any reader accepts the tree.
template <int N>
void BuildLengths(const std::uint32_t* freq, int n, int maxBits, TCodes<N>& c) {
  // A leaf is its frequency above the symbol (nine bits): sorting the
  // numbers sorts by frequency. A block's frequencies stay below 2^17.
  std::uint32_t leaves[N];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    c.Len[i] = 0;
    if (freq[i] != 0) leaves[m++] = freq[i] << 9 | static_cast<std::uint32_t>(i);
  }
  for (int i = 0; m < 2; ++i)
    if (freq[i] == 0) leaves[m++] = static_cast<std::uint32_t>(i);
  std::sort(leaves, leaves + m);

  // Two queues: the sorted leaves and the inner nodes, made in rising weight.
  std::uint64_t weight[2 * N];
  int parent[2 * N];
  for (int i = 0; i < m; ++i) weight[i] = leaves[i] >> 9;
  int leaf = 0, inner = m, made = m;
  auto take = [&] {
    if (leaf < m && (inner >= made || weight[leaf] <= weight[inner])) return leaf++;
    return inner++;
  };
  while (made < 2 * m - 1) {
    const int a = take();
    const int b = take();
    weight[made] = weight[a] + weight[b];
    parent[a] = parent[b] = made;
    ++made;
  }
  int depth[2 * N];
  depth[made - 1] = 0;
  unsigned count[kMaxCodeBits + 1] = {};
  for (int i = made - 2; i >= 0; --i) {
    depth[i] = depth[parent[i]] + 1;
    if (i < m) ++count[std::min(depth[i], maxBits)];
  }
  // Codes cut to maxBits over-fill the code space: take a code from the
  // longest length and split a shorter code in two until the sum fits.
  std::uint32_t total = 0;
  for (int b = 1; b <= maxBits; ++b) total += count[b] << (maxBits - b);
  while (total > (1u << maxBits)) {
    --count[maxBits];
    for (int b = maxBits - 1; b > 0; --b) {
      if (count[b] != 0) {
        --count[b];
        count[b + 1] += 2;
        break;
      }
    }
    --total;
  }
  // The rarest symbols (first in the sorted leaves) get the longest codes.
  int next = 0;
  for (int b = maxBits; b >= 1; --b)
    for (unsigned k = 0; k < count[b]; ++k) c.Len[leaves[next++] & 0x1FF] = static_cast<std::uint8_t>(b);
  AssignCodes(c, n);
}

struct TFixedCodes {
  TCodes<kLitLenCodes + 2> LitLen;  // the fixed alphabet has 288 entries
  TCodes<kDistCodes> Dist;
  TFixedCodes() {
    for (int i = 0; i < kLitLenCodes + 2; ++i) LitLen.Len[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    AssignCodes(LitLen, kLitLenCodes + 2);
    for (int i = 0; i < kDistCodes; ++i) Dist.Len[i] = 5;
    AssignCodes(Dist, kDistCodes);
  }
};

const TFixedCodes& FixedCodes() {
  static const TFixedCodes codes;
  return codes;
}

// LSB-first bit output into a byte string whose room the caller ensures.
class TBitWriter {
 public:
  // The writer's registers, taken out for a tight loop and given back.
  struct TState {
    std::uint8_t* Out;
    std::uint64_t Acc;
    int Count;
    // Adds count (at most 32) bits.
    void Put(std::uint64_t bits, int count) {
      Acc |= bits << Count;
      Count += count;
      if (Count >= 32) {
        Out[0] = static_cast<std::uint8_t>(Acc);
        Out[1] = static_cast<std::uint8_t>(Acc >> 8);
        Out[2] = static_cast<std::uint8_t>(Acc >> 16);
        Out[3] = static_cast<std::uint8_t>(Acc >> 24);
        Out += 4;
        Acc >>= 32;
        Count -= 32;
      }
    }
  };

  explicit TBitWriter(std::string& out, std::size_t pos) : m_Out(out), m_Pos(pos) {}
  void Put(std::uint64_t bits, int count) {
    TState st = Take();
    st.Put(bits, count);
    Give(st);
  }
  TState Take() { return {reinterpret_cast<std::uint8_t*>(m_Out.data()) + m_Pos, m_Acc, m_Count}; }
  void Give(const TState& st) {
    m_Pos = static_cast<std::size_t>(st.Out - reinterpret_cast<std::uint8_t*>(m_Out.data()));
    m_Acc = st.Acc;
    m_Count = st.Count;
  }
  // Pads with zero bits to a byte boundary and writes what is held.
  void AlignToByte() {
    while (m_Count > 0) {
      m_Out[m_Pos++] = static_cast<char>(m_Acc & 0xFF);
      m_Acc >>= 8;
      m_Count = m_Count > 8 ? m_Count - 8 : 0;
    }
    m_Acc = 0;
  }
  void PutBytes(const void* p, std::size_t n) {  // at a byte boundary
    std::memcpy(m_Out.data() + m_Pos, p, n);
    m_Pos += n;
  }
  // Bits written, counting those held.
  std::uint64_t BitPos() const { return std::uint64_t{m_Pos} * 8 + static_cast<unsigned>(m_Count); }
  std::size_t BytePos() const { return m_Pos; }
  // Room for `bits` more bits (and the whole words the writer stores).
  void Reserve(std::uint64_t bits) {
    const std::size_t need = m_Pos + static_cast<std::size_t>((static_cast<unsigned>(m_Count) + bits + 7) / 8) + 8;
    if (m_Out.size() < need) m_Out.resize(need);
  }

 private:
  std::string& m_Out;
  std::size_t m_Pos;
  std::uint64_t m_Acc = 0;
  int m_Count = 0;
};

// A parsed symbol: a literal byte (below 256), or a match: kMatchFlag,
// length - 3 in bits 0-7, the distance code in bits 8-12 and the
// distance's extra bits from bit 13.
constexpr std::uint32_t kMatchFlag = 1u << 31;

// The calling thread's parse state, kept between records: the hash table
// holds `Base` plus a position of the current input, so entries of earlier
// inputs (below Base) are never taken and the table is not cleared.
struct TDeflateState {
  std::vector<std::uint32_t> Head;
  std::uint32_t Base = 1;
  std::vector<std::uint32_t> Syms;
  std::uint32_t FreqLL[kLitLenCodes];
  std::uint32_t FreqD[kDistCodes];
  TDeflateState() : Head(std::size_t{1} << kHashBits, 0), Syms(kBlockInput) {}
};

TDeflateState& DeflateState() {
  thread_local TDeflateState state;  // made on the thread's first packing
  return state;
}

// Parses in[start, end) (earlier bytes of in are the window) into
// s.Syms and the frequencies; returns the symbol count.
std::size_t ParseBlock(const std::uint8_t* in, std::size_t start, std::size_t end, TDeflateState& s) {
  std::memset(s.FreqLL, 0, sizeof s.FreqLL);
  std::memset(s.FreqD, 0, sizeof s.FreqD);
  std::uint32_t* sym = s.Syms.data();
  std::uint32_t* const head = s.Head.data();
  const std::uint32_t base = s.Base;
  std::size_t n = 0;
  auto addMatch = [&](std::size_t len, std::size_t dist) {
    const unsigned dc = DistCode(dist);
    sym[n++] = kMatchFlag | static_cast<std::uint32_t>(dist - kDistBase[dc]) << 13 | dc << 8 |
               static_cast<std::uint32_t>(len - 3);
    ++s.FreqLL[kFirstLenCode + kSym.Len[len - 3]];
    ++s.FreqD[dc];
  };
  std::size_t p = start;
  std::size_t rep = 0;  // the distance of the last match taken from the hash table
  auto index = [&](std::size_t from, std::size_t to) {
    to = std::min(to, end >= 3 ? end - 3 : 0);
    for (; from < to; ++from) head[HashOf(Load32(in + from))] = base + static_cast<std::uint32_t>(from);
  };
  while (p < end) {
    const std::size_t left = end - p;
    if (left >= kMinMatch) {
      const std::size_t most = std::min(left, kMaxMatch);
      const std::uint32_t w = Load32(in + p);
      std::size_t run = 0;
      if (w == 0 && p > 0 && in[p - 1] == 0) {  // a zero run: the byte before, repeated
        run = kMinMatch + ZeroRun(in + p + kMinMatch, most - kMinMatch);
        if (run == most) {
          addMatch(run, 1);
          p += run;
          continue;
        }
      }
      // Records repeat each other field for field: the last distance
      // matched is tried first.
      std::size_t repLen = 0;
      if (rep != 0 && rep <= p && Load32(in + p - rep) == w)
        repLen = kMinMatch + CommonLength(in + p - rep + kMinMatch, in + p + kMinMatch, most - kMinMatch);
      if (run != 0 && run >= repLen) {
        addMatch(run, 1);
        p += run;
        continue;
      }
      std::uint32_t& slot = head[HashOf(w)];
      const std::uint32_t cand = slot;
      slot = base + static_cast<std::uint32_t>(p);
      std::size_t len = repLen, dist = rep;
      if (cand >= base && len < most) {
        const std::size_t c = cand - base;
        if (p - c <= kWindow && p - c != rep && Load32(in + c) == w) {
          const std::size_t l = kMinMatch + CommonLength(in + c + kMinMatch, in + p + kMinMatch, most - kMinMatch);
          if (l > len) {
            len = l;
            dist = p - c;
          }
        }
      }
      if (len != 0) {
        addMatch(len, dist);
        rep = dist;
        // Later repeats find the nearest copy of what was matched.
        index(len < kIndexWholeMatchBelow ? p + 1 : p + len - kTailEntries, p + len);
        p += len;
        continue;
      }
    }
    sym[n++] = in[p];
    ++s.FreqLL[in[p]];
    ++p;
  }
  ++s.FreqLL[kEndOfBlock];
  return n;
}

// One entry of the run-length coded code lengths: a code-length symbol
// (0-18) and its extra bits.
struct TClEntry {
  std::uint8_t Sym;
  std::uint8_t Extra;
};
constexpr int kClExtraBits[kCodeLenCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

int RunLengthCode(const std::uint8_t* lens, int total, TClEntry* out) {
  int k = 0;
  int i = 0;
  while (i < total) {
    const std::uint8_t v = lens[i];
    int run = 1;
    while (i + run < total && lens[i + run] == v) ++run;
    i += run;
    if (v == 0) {
      while (run >= 11) {
        const int r = std::min(run, 138);
        out[k++] = {18, static_cast<std::uint8_t>(r - 11)};
        run -= r;
      }
      if (run >= 3) {
        out[k++] = {17, static_cast<std::uint8_t>(run - 3)};
        run = 0;
      }
    } else {
      out[k++] = {v, 0};
      --run;
      while (run >= 3) {
        const int r = std::min(run, 6);
        out[k++] = {16, static_cast<std::uint8_t>(r - 3)};
        run -= r;
      }
    }
    for (; run > 0; --run) out[k++] = {v, 0};
  }
  return k;
}

struct TDynamicTree {
  TCodes<kLitLenCodes> LitLen;
  TCodes<kDistCodes> Dist;
  TCodes<kCodeLenCodes> CodeLen;
  TClEntry Rle[kLitLenCodes + kDistCodes];
  int RleCount = 0;
  int HLit = 0, HDist = 0, HCLen = 0;
  std::uint64_t HeadBits = 0;  // the block head after its first three bits

  void Build(const TDeflateState& s) {
    BuildLengths(s.FreqLL, kLitLenCodes, kMaxCodeBits, LitLen);
    BuildLengths(s.FreqD, kDistCodes, kMaxCodeBits, Dist);
    HLit = kLitLenCodes;
    while (HLit > 257 && LitLen.Len[HLit - 1] == 0) --HLit;
    HDist = kDistCodes;
    while (HDist > 1 && Dist.Len[HDist - 1] == 0) --HDist;
    std::uint8_t all[kLitLenCodes + kDistCodes];
    std::memcpy(all, LitLen.Len, static_cast<std::size_t>(HLit));
    std::memcpy(all + HLit, Dist.Len, static_cast<std::size_t>(HDist));
    RleCount = RunLengthCode(all, HLit + HDist, Rle);
    std::uint32_t clFreq[kCodeLenCodes] = {};
    for (int i = 0; i < RleCount; ++i) ++clFreq[Rle[i].Sym];
    BuildLengths(clFreq, kCodeLenCodes, kMaxCodeLenBits, CodeLen);
    HCLen = kCodeLenCodes;
    while (HCLen > 4 && CodeLen.Len[kCodeLenOrder[HCLen - 1]] == 0) --HCLen;
    HeadBits = 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(HCLen);
    for (int i = 0; i < RleCount; ++i) HeadBits += CodeLen.Len[Rle[i].Sym] + kClExtraBits[Rle[i].Sym];
  }
};

// Bits of the block's symbols (end of block included) under the codes.
template <class LL, class D>
std::uint64_t SymbolBits(const TDeflateState& s, const LL& litLen, const D& dist) {
  std::uint64_t bits = 0;
  for (int i = 0; i < kLitLenCodes; ++i) {
    if (s.FreqLL[i] == 0) continue;
    const unsigned extra = i >= static_cast<int>(kFirstLenCode) ? kLenExtra[i - kFirstLenCode] : 0;
    bits += std::uint64_t{s.FreqLL[i]} * (litLen.Len[i] + extra);
  }
  for (int i = 0; i < kDistCodes; ++i) bits += std::uint64_t{s.FreqD[i]} * (dist.Len[i] + kDistExtra[i]);
  return bits;
}

template <class LL, class D>
void WriteSymbols(TBitWriter& out, const std::uint32_t* sym, std::size_t n, const LL& litLen, const D& dist) {
  // Each match length's code and extra bits as one field, for this block.
  std::uint32_t lenBits[256];
  std::uint8_t lenCount[256];
  for (unsigned l = 0; l < 256; ++l) {
    const unsigned lc = kSym.Len[l];
    const unsigned ls = kFirstLenCode + lc;
    lenBits[l] = litLen.Code[ls] | (l + 3 - kLenBase[lc]) << litLen.Len[ls];
    lenCount[l] = static_cast<std::uint8_t>(litLen.Len[ls] + kLenExtra[lc]);
  }
  TBitWriter::TState st = out.Take();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t v = sym[i];
    if ((v & kMatchFlag) == 0) {
      st.Put(litLen.Code[v], litLen.Len[v]);
      continue;
    }
    const unsigned l = v & 0xFF;
    const unsigned dc = (v >> 8) & 0x1F;
    const std::uint64_t extra = (v >> 13) & 0x1FFF;
    st.Put(lenBits[l], lenCount[l]);  // at most 20 bits
    st.Put(dist.Code[dc] | extra << dist.Len[dc], dist.Len[dc] + kDistExtra[dc]);  // at most 28
  }
  st.Put(litLen.Code[kEndOfBlock], litLen.Len[kEndOfBlock]);
  out.Give(st);
}

void WriteBlock(TBitWriter& out, const std::uint8_t* in, std::size_t start, std::size_t end, bool last,
                TDeflateState& s) {
  const std::size_t n = ParseBlock(in, start, end, s);
  TDynamicTree dyn;
  dyn.Build(s);
  const TFixedCodes& fixed = FixedCodes();
  const std::uint64_t dynBits = 3 + dyn.HeadBits + SymbolBits(s, dyn.LitLen, dyn.Dist);
  const std::uint64_t fixedBits = 3 + SymbolBits(s, fixed.LitLen, fixed.Dist);
  const std::uint64_t afterHead = out.BitPos() + 3;
  const std::uint64_t storedBits = 3 + (8 - afterHead % 8) % 8 + 32 + 8 * std::uint64_t{end - start};

  if (storedBits <= dynBits && storedBits <= fixedBits) {
    out.Reserve(storedBits);
    out.Put(last ? 1 : 0, 3);  // stored
    out.AlignToByte();
    const auto len = static_cast<std::uint16_t>(end - start);
    const std::uint8_t lens[4] = {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8),
                                  static_cast<std::uint8_t>(~len), static_cast<std::uint8_t>(~len >> 8)};
    out.PutBytes(lens, 4);
    out.PutBytes(in + start, end - start);
  } else if (fixedBits <= dynBits) {
    out.Reserve(fixedBits);
    out.Put((last ? 1 : 0) | 1 << 1, 3);
    WriteSymbols(out, s.Syms.data(), n, fixed.LitLen, fixed.Dist);
  } else {
    out.Reserve(dynBits);
    out.Put((last ? 1 : 0) | 2 << 1, 3);
    out.Put(static_cast<unsigned>(dyn.HLit - 257), 5);
    out.Put(static_cast<unsigned>(dyn.HDist - 1), 5);
    out.Put(static_cast<unsigned>(dyn.HCLen - 4), 4);
    for (int i = 0; i < dyn.HCLen; ++i) out.Put(dyn.CodeLen.Len[kCodeLenOrder[i]], 3);
    for (int i = 0; i < dyn.RleCount; ++i) {
      const TClEntry e = dyn.Rle[i];
      out.Put(dyn.CodeLen.Code[e.Sym], dyn.CodeLen.Len[e.Sym]);
      if (kClExtraBits[e.Sym] != 0) out.Put(e.Extra, kClExtraBits[e.Sym]);
    }
    WriteSymbols(out, s.Syms.data(), n, dyn.LitLen, dyn.Dist);
  }
}

// The two head bytes: deflate with a 32 KiB window, no preset dictionary,
// level flags "fast"; the check bits make the pair a multiple of 31.
constexpr std::array<std::uint8_t, 2> kZlibHead = [] {
  unsigned head = (8u + ((15u - 8u) << 4)) << 8 | 1u << 6;
  head += 31 - head % 31;
  return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(head >> 8), static_cast<std::uint8_t>(head & 0xFF)};
}();

}  // namespace

void DeflateRecordInto(const void* data, std::size_t len, std::string& out) {
  if (len >= UINT32_MAX) throw std::length_error("record too large to pack");
  const auto* in = static_cast<const std::uint8_t*>(data);
  TDeflateState& s = DeflateState();
  if (len > UINT32_MAX - s.Base) {  // positions would wrap: start the table afresh
    std::fill(s.Head.begin(), s.Head.end(), 0u);
    s.Base = 1;
  }
  if (out.size() < 64) out.resize(64);
  std::memcpy(out.data(), kZlibHead.data(), kZlibHead.size());
  TBitWriter bits(out, kZlibHead.size());
  std::size_t start = 0;
  do {
    const std::size_t end = start + std::min(len - start, kBlockInput);
    WriteBlock(bits, in, start, end, end == len, s);
    start = end;
  } while (start < len);
  bits.AlignToByte();
  s.Base += static_cast<std::uint32_t>(len);
  const std::uint32_t check = Adler32(1, data, len);
  const std::uint8_t tail[4] = {static_cast<std::uint8_t>(check >> 24), static_cast<std::uint8_t>(check >> 16),
                                static_cast<std::uint8_t>(check >> 8), static_cast<std::uint8_t>(check)};
  const std::size_t end = bits.BytePos();
  if (out.size() < end + 4) out.resize(end + 4);
  std::memcpy(out.data() + end, tail, 4);
  out.resize(end + 4);
}

namespace {

// Adds the kAdlerStep bytes at p to the sums: a gains their sum, b gains
// kAdlerStep times a and the bytes weighted kAdlerStep down to 1.
constexpr std::size_t kAdlerStep = 32;

#if defined(__SSE2__)
inline void AdlerStep(const std::uint8_t* p, std::uint64_t& a, std::uint64_t& b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v0, v1), zero)) == 0xFFFF) {
    b += kAdlerStep * a;  // zeros: a stays
    return;
  }
  const __m128i sad = _mm_add_epi64(_mm_sad_epu8(v0, zero), _mm_sad_epu8(v1, zero));
  const __m128i w0 = _mm_setr_epi16(32, 31, 30, 29, 28, 27, 26, 25);
  const __m128i w1 = _mm_setr_epi16(24, 23, 22, 21, 20, 19, 18, 17);
  const __m128i w2 = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i w3 = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i m = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(v0, zero), w0),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(v0, zero), w1)),
                            _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(v1, zero), w2),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(v1, zero), w3)));
  m = _mm_add_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
  m = _mm_add_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
  const auto weighted = static_cast<std::uint32_t>(_mm_cvtsi128_si32(m));
  const auto sum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(sad)) +
                   static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sad, 8)));
  b += kAdlerStep * a + weighted;
  a += sum;
}
#else
inline void AdlerStep(const std::uint8_t* p, std::uint64_t& a, std::uint64_t& b) {
  if ((Load64(p) | Load64(p + 8) | Load64(p + 16) | Load64(p + 24)) == 0) {
    b += kAdlerStep * a;
    return;
  }
  std::uint32_t sum = 0, weighted = 0;
  for (std::size_t i = 0; i < kAdlerStep; ++i) {
    sum += p[i];
    weighted += static_cast<std::uint32_t>(kAdlerStep - i) * p[i];
  }
  b += kAdlerStep * a + weighted;
  a += sum;
}
#endif

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, const void* data, std::size_t len) {
  constexpr std::uint64_t kMod = 65521;
  constexpr std::size_t kBlock = 5552;  // zlib's bound between reductions
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint64_t a = adler & 0xFFFF, b = adler >> 16;
  while (len > 0) {
    std::size_t n = len < kBlock ? len : kBlock;
    len -= n;
    for (; n >= kAdlerStep; n -= kAdlerStep, p += kAdlerStep) AdlerStep(p, a, b);
    for (; n > 0; --n, ++p) {
      a += *p;
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return static_cast<std::uint32_t>(b << 16 | a);
}

}  // namespace quarn
