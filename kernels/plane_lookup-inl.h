// The table map destination[i] = table[source[i]], compiled once per instruction set.
//
// AVX-512 VBMI holds the whole table in four 64-byte registers: two two-register byte permutes
// (vpermi2b) look up entries 0..127 and 128..255 by the low seven bits of each sample, and the
// sample's top bit selects one of the two: three instructions for 64 samples.
//
// AVX2 and AVX-512 without VBMI have only a 16-entry byte shuffle (pshufb, per 128-bit block),
// which gives 0 where the index has its top bit set. The table is cut into 16 rows of 16
// entries, and a sample's high four bits choose its row:
//   the rows 0..7 are looked up with the sample itself (0 for samples of 128 and up) and narrowed
//   down by bits 4, 5 and 6 with byte selects (a binary tree of 7 selects);
//   the rows 8..15 are looked up with the sample's top bit flipped, each at an index that adds a
//   saturating offset so that row k takes part only when the sample is at most 16 k + 15, and the
//   rows are stored as differences row k XOR row k + 1: the XOR of the rows taking part is the
//   sample's own row, and 0 for samples below 128.
// The selects and the shuffles share the same execution units on the processors measured, the
// XORs and additions do not: this split keeps both busy. On AVX-512 without VBMI the selects take
// a mask register and are cheap, so both halves use the tree.
//
// The scalar set, SSE4 and SSSE3 map two samples per look-up through a table of all 65,536
// sample pairs.
//
// Every set maps a sample at a time, so the results are the same bytes in any of them, and a map
// in place (source == destination) reads each vector before it writes it.
#if defined(ZANDREL_KERNELS_PLANE_LOOKUP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ZANDREL_KERNELS_PLANE_LOOKUP_INL_H_
#undef ZANDREL_KERNELS_PLANE_LOOKUP_INL_H_
#else
#define ZANDREL_KERNELS_PLANE_LOOKUP_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hwy/highway.h"
#include "kernels/plane_lookup.h"

HWY_BEFORE_NAMESPACE();
namespace zandrel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Below this many samples, building the pair table costs more than it saves (it takes about as
// long as mapping 2^17 samples a byte at a time).
inline constexpr std::size_t kPairTableFrom = std::size_t{1} << 18;

// destination[i] = table[source[i]], a sample at a time.
HWY_INLINE void MapByteByByte(const std::uint8_t* source, std::uint8_t* destination, std::size_t count,
                              const LookupTable& table) {
  for (std::size_t i = 0; i < count; ++i) destination[i] = table[source[i]];
}

// 128-bit vectors do no better: with 16 row shuffles and the selects for 16 samples, SSE4 and
// SSSE3 took 1.3 to 2 times as long as the pair table on the machine measured.
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3 || \
    !HWY_ARCH_X86

// Eight samples in and eight results out through one 64-bit word each, which also makes the
// mapping safe in place.
void MapSamples(const std::uint8_t* source, std::uint8_t* destination, std::size_t count, const LookupTable& table) {
  if (count < kPairTableFrom) return MapByteByByte(source, destination, count, table);
  std::uint16_t pairs[65536];  // 128 KiB, held in the L2 cache
  for (unsigned pair = 0; pair < 65536; ++pair)
    pairs[pair] = static_cast<std::uint16_t>(table[pair & 0xFF] | (table[pair >> 8] << 8));
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t in;
    std::memcpy(&in, source + i, 8);
    const std::uint64_t out = std::uint64_t{pairs[in & 0xFFFF]} | std::uint64_t{pairs[(in >> 16) & 0xFFFF]} << 16 |
                              std::uint64_t{pairs[(in >> 32) & 0xFFFF]} << 32 | std::uint64_t{pairs[in >> 48]} << 48;
    std::memcpy(destination + i, &out, 8);
  }
  MapByteByByte(source + i, destination + i, count - i, table);
}

#elif HWY_TARGET == HWY_AVX3_DL

// The 64 entries of the table from `first` on.
HWY_INLINE __m512i TableQuarter(const LookupTable& table, std::size_t first) {
  return _mm512_loadu_si512(table.data() + first);
}

HWY_INLINE __m512i LookUp(__m512i q0, __m512i q1, __m512i q2, __m512i q3, __m512i samples) {
  const __m512i low = _mm512_permutex2var_epi8(q0, samples, q1);
  const __m512i high = _mm512_permutex2var_epi8(q2, samples, q3);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(samples), low, high);
}

void MapSamples(const std::uint8_t* source, std::uint8_t* destination, std::size_t count, const LookupTable& table) {
  const __m512i q0 = TableQuarter(table, 0), q1 = TableQuarter(table, 64);
  const __m512i q2 = TableQuarter(table, 128), q3 = TableQuarter(table, 192);
  std::size_t i = 0;
  // Two vectors a step: the loads of one overlap the look-ups of the other.
  for (; i + 128 <= count; i += 128) {
    const __m512i a = _mm512_loadu_si512(source + i);
    const __m512i b = _mm512_loadu_si512(source + i + 64);
    _mm512_storeu_si512(destination + i, LookUp(q0, q1, q2, q3, a));
    _mm512_storeu_si512(destination + i + 64, LookUp(q0, q1, q2, q3, b));
  }
  // The last 127 samples or fewer in at most two masked vectors: a masked load reads nothing past
  // the end and a masked store writes nothing there.
  for (; i < count; i += 64) {
    const std::size_t rest = count - i;
    const __mmask64 lanes = rest >= 64 ? ~__mmask64{0} : (__mmask64{1} << rest) - 1;
    const __m512i a = _mm512_maskz_loadu_epi8(lanes, source + i);
    _mm512_mask_storeu_epi8(destination + i, lanes, LookUp(q0, q1, q2, q3, a));
  }
}

#else

// Whether both halves of the table use the tree of selects (AVX-512: selects by mask register).
inline constexpr bool kTreeForBothHalves = HWY_TARGET == HWY_AVX3;

// The loops over rows and tree levels run a fixed few times: written out, the rows stay in
// registers (GCC at -O2 keeps such loops otherwise, and the map takes twice as long).
#define ZANDREL_UNROLL_ROWS _Pragma("GCC unroll 16")

// The 16 rows of the table as the look-up uses them, each repeated in every 128-bit block.
template <class D>
struct TableRows {
  hn::Vec<D> row[16];
};

template <class D>
HWY_INLINE TableRows<D> MakeRows(D d, const LookupTable& table) {
  HWY_ALIGN std::uint8_t rows[16][16];
  std::memcpy(rows, table.data(), sizeof rows);
  if constexpr (!kTreeForBothHalves) {
    // Rows 8..14 become their difference to the next row; row 15 stays.
    for (int k = 8; k < 15; ++k)
      for (int e = 0; e < 16; ++e) rows[k][e] = static_cast<std::uint8_t>(rows[k][e] ^ rows[k + 1][e]);
  }
  TableRows<D> result;
  for (int k = 0; k < 16; ++k) result.row[k] = hn::LoadDup128(d, rows[k]);
  return result;
}

// ifSet where bit `kBit` of the sample is set, ifClear elsewhere.
template <int kBit, class D>
HWY_INLINE hn::Vec<D> SelectByBit(D d, hn::Vec<D> samples, hn::Vec<D> ifSet, hn::Vec<D> ifClear) {
  const hn::Repartition<std::uint16_t, D> d16;
  const hn::RebindToSigned<D> di;
  // A 16-bit shift moves bit kBit of every byte to the byte's top bit.
  const auto selector = hn::BitCast(di, hn::ShiftLeft<7 - kBit>(hn::BitCast(d16, samples)));
  return hn::BitCast(d, hn::IfNegativeThenElse(selector, hn::BitCast(di, ifSet), hn::BitCast(di, ifClear)));
}

// Rows first..first+7 looked up at `index` and narrowed down by bits 4, 5 and 6 of the sample;
// 0 wherever the index has its top bit set.
template <class D>
HWY_INLINE hn::Vec<D> TreeOfEightRows(D d, const TableRows<D>& rows, int first, hn::Vec<D> samples,
                                      hn::Vec<D> index) {
  hn::Vec<D> level[8];
  ZANDREL_UNROLL_ROWS
  for (int k = 0; k < 8; ++k) level[k] = hn::TableLookupBytesOr0(rows.row[first + k], index);
  ZANDREL_UNROLL_ROWS
  for (int k = 0; k < 4; ++k) level[k] = SelectByBit<4>(d, samples, level[2 * k + 1], level[2 * k]);
  ZANDREL_UNROLL_ROWS
  for (int k = 0; k < 2; ++k) level[k] = SelectByBit<5>(d, samples, level[2 * k + 1], level[2 * k]);
  return SelectByBit<6>(d, samples, level[1], level[0]);
}

// Rows 8..15 for the samples of 128 and up (flipped: the sample less 128), 0 for the others.
// Row k takes part where flipped + 0x70 - 16 (k - 8) stays below 128, that is for samples of
// row k or a lower one; the XOR of the differences from the sample's row up to row 15 is its row.
template <class D>
HWY_INLINE hn::Vec<D> UpperRowsByDifferences(D d, const TableRows<D>& rows, hn::Vec<D> flipped) {
  hn::Vec<D> result = hn::TableLookupBytesOr0(rows.row[15], flipped);
  ZANDREL_UNROLL_ROWS
  for (int k = 8; k < 15; ++k) {
    const auto index = hn::SaturatedAdd(flipped, hn::Set(d, static_cast<std::uint8_t>(0x70 - 16 * (k - 8))));
    result = hn::Xor(result, hn::TableLookupBytesOr0(rows.row[k], index));
  }
  return result;
}

template <class D>
HWY_INLINE hn::Vec<D> LookUp(D d, const TableRows<D>& rows, hn::Vec<D> samples) {
  const auto flipped = hn::Xor(samples, hn::Set(d, std::uint8_t{0x80}));
  const auto lower = TreeOfEightRows(d, rows, 0, samples, samples);
  if constexpr (kTreeForBothHalves) {
    return hn::Or(lower, TreeOfEightRows(d, rows, 8, samples, flipped));
  } else {
    return hn::Or(lower, UpperRowsByDifferences(d, rows, flipped));
  }
}

void MapSamples(const std::uint8_t* source, std::uint8_t* destination, std::size_t count, const LookupTable& table) {
  using D = hn::ScalableTag<std::uint8_t>;
  const D d;
  const std::size_t step = hn::Lanes(d);
  const TableRows<D> rows = MakeRows(d, table);
  std::size_t i = 0;
  for (; i + step <= count; i += step) hn::StoreU(LookUp(d, rows, hn::LoadU(d, source + i)), d, destination + i);
  if (i == count) return;
  // The last samples through a whole vector in a buffer, so the tail takes the same path.
  HWY_ALIGN std::uint8_t buffer[HWY_MAX_BYTES] = {};
  std::memcpy(buffer, source + i, count - i);
  hn::Store(LookUp(d, rows, hn::Load(d, buffer)), d, buffer);
  std::memcpy(destination + i, buffer, count - i);
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace zandrel
HWY_AFTER_NAMESPACE();

#endif  // include guard
