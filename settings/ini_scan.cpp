#include "settings/ini_scan.hpp"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZORVIA_X86_SEARCHES 1
#endif

// The search for the next header line of a section that may be wanted. A large file is mostly the
// lines of sections nobody asked for, so a load spends its time here: the text is tested 128 bytes
// at a time for a "[", only the blocks that hold one are looked at byte by byte, and the headers of
// other sections are passed inside the loop, at the first byte of their names. The processor's
// widest vectors are chosen when the program runs, so one build serves every x86-64 machine.
namespace zorvia::ini {
namespace {

// The start of the line of the "[" at `bracket` when only blanks come before it on its line.
[[gnu::always_inline]] inline std::size_t HeaderLineOf(std::string_view text, std::size_t start,
                                                       std::size_t bracket) {
  std::size_t begin = bracket;
  while (begin > start && IsBlank(text[begin - 1])) {
    --begin;
  }
  if (begin == start || IsBreak(text[begin - 1])) {
    return begin;
  }
  return std::string_view::npos;
}

// The start of the line of the "[" at `bracket` when it is a header whose name may be wanted: its
// first byte (after blanks) is one of `firstBytes`, or is not in the text yet.
[[gnu::always_inline]] inline std::size_t WantedHeaderAt(std::string_view text, std::size_t start,
                                                         std::size_t bracket,
                                                         const NameStarts& firstBytes) {
  const std::size_t begin = HeaderLineOf(text, start, bracket);
  if (begin == std::string_view::npos) {
    return begin;
  }
  std::size_t name = bracket + 1;
  while (name < text.size() && IsBlank(text[name])) {
    ++name;
  }
  if (name < text.size() &&
      (IsBreak(text[name]) || !firstBytes.test(static_cast<unsigned char>(FoldByte(text[name]))))) {
    return std::string_view::npos;
  }
  return begin;
}

// The first wanted header among the "[" of a block whose positions `mask` flags, from `base` on.
[[gnu::always_inline]] inline std::size_t FirstHeaderIn(std::string_view text, std::size_t start,
                                                        std::size_t base, std::uint64_t mask,
                                                        const NameStarts& firstBytes) {
  while (mask != 0) {
    const std::size_t begin = WantedHeaderAt(
        text, start, base + static_cast<std::size_t>(std::countr_zero(mask)), firstBytes);
    if (begin != std::string_view::npos) {
      return begin;
    }
    mask &= mask - 1;
  }
  return std::string_view::npos;
}

std::size_t NextPortable(std::string_view text, std::size_t start, std::size_t pos,
                         const NameStarts& firstBytes) {
  while (pos < text.size()) {
    const void* found = std::memchr(text.data() + pos, '[', text.size() - pos);
    if (found == nullptr) {
      return std::string_view::npos;
    }
    const auto bracket = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    const std::size_t begin = WantedHeaderAt(text, start, bracket, firstBytes);
    if (begin != std::string_view::npos) {
      return begin;
    }
    pos = bracket + 1;
  }
  return std::string_view::npos;
}

#ifdef ZORVIA_X86_SEARCHES

constexpr std::size_t kBlock = 128;

// Each form: while a whole block is left, skip it when it holds no "[", else look at the "[" of
// each of its 64-byte halves by their bit masks; the last bytes go to the portable search.

__attribute__((target("avx512bw"))) std::size_t NextAvx512(std::string_view text, std::size_t start,
                                                           std::size_t pos,
                                                           const NameStarts& firstBytes) {
  const __m512i bracket = _mm512_set1_epi8('[');
  for (; pos + kBlock <= text.size(); pos += kBlock) {
    const char* p = text.data() + pos;
    const std::uint64_t low = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), bracket);
    const std::uint64_t high = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 64), bracket);
    if ((low | high) == 0) {
      continue;
    }
    if (const std::size_t found = FirstHeaderIn(text, start, pos, low, firstBytes);
        found != std::string_view::npos) {
      return found;
    }
    if (const std::size_t found = FirstHeaderIn(text, start, pos + 64, high, firstBytes);
        found != std::string_view::npos) {
      return found;
    }
  }
  return NextPortable(text, start, pos, firstBytes);
}

// With AVX-512 VBMI the byte after each "[" is looked up in a table of the bytes a wanted name may
// start with (or a blank before it, or any byte above ASCII), 64 at a time, so that the headers
// of other sections are passed without a look at each.
// The bytes of the 64 from `half` whose next byte the table flags, or is above ASCII.
__attribute__((target("avx512bw,avx512vbmi"))) std::uint64_t MayBeWanted(const char* half,
                                                                         __m512i low,
                                                                         __m512i high) {
  const __m512i next = _mm512_loadu_si512(half + 1);
  const __m512i wanted = _mm512_permutex2var_epi8(low, next, high);
  return _mm512_test_epi8_mask(wanted, wanted) | _mm512_movepi8_mask(next);
}

__attribute__((target("avx512bw,avx512vbmi"))) std::size_t NextAvx512Vbmi(
    std::string_view text, std::size_t start, std::size_t pos, const NameStarts& firstBytes) {
  std::array<char, 128> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    const char byte = static_cast<char>(c);
    table.at(c) = IsBlank(byte) || firstBytes.test(static_cast<unsigned char>(FoldByte(byte)))
                      ? static_cast<char>(0xFF)
                      : 0;
  }
  const __m512i low = _mm512_loadu_si512(table.data());
  const __m512i high = _mm512_loadu_si512(table.data() + 64);
  const __m512i bracket = _mm512_set1_epi8('[');
  // The byte after the block is read too.
  for (; pos + kBlock < text.size(); pos += kBlock) {
    const char* p = text.data() + pos;
    std::uint64_t first = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), bracket);
    std::uint64_t second = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 64), bracket);
    if ((first | second) == 0) {
      continue;
    }
    first &= first != 0 ? MayBeWanted(p, low, high) : 0;
    second &= second != 0 ? MayBeWanted(p + 64, low, high) : 0;
    if (const std::size_t found = FirstHeaderIn(text, start, pos, first, firstBytes);
        found != std::string_view::npos) {
      return found;
    }
    if (const std::size_t found = FirstHeaderIn(text, start, pos + 64, second, firstBytes);
        found != std::string_view::npos) {
      return found;
    }
  }
  return NextPortable(text, start, pos, firstBytes);
}

__attribute__((target("avx2"))) std::uint64_t MaskAvx2(const char* p, __m256i bracket) {
  const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), bracket)));
  const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
      _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), bracket)));
  return low | (std::uint64_t{high} << 32);
}

__attribute__((target("avx2"))) std::size_t NextAvx2(std::string_view text, std::size_t start,
                                                     std::size_t pos,
                                                     const NameStarts& firstBytes) {
  const __m256i bracket = _mm256_set1_epi8('[');
  for (; pos + kBlock <= text.size(); pos += kBlock) {
    const auto* p = reinterpret_cast<const __m256i*>(text.data() + pos);
    const __m256i any =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(p), bracket),
                                        _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 1), bracket)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(p + 2), bracket),
                                        _mm256_cmpeq_epi8(_mm256_loadu_si256(p + 3), bracket)));
    if (_mm256_testz_si256(any, any) != 0) {
      continue;
    }
    for (std::size_t half = 0; half < kBlock; half += 64) {
      const std::size_t found = FirstHeaderIn(
          text, start, pos + half, MaskAvx2(text.data() + pos + half, bracket), firstBytes);
      if (found != std::string_view::npos) {
        return found;
      }
    }
  }
  return NextPortable(text, start, pos, firstBytes);
}

std::uint64_t MaskSse2(const char* p, __m128i bracket) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    mask |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bracket)))}
        << (16 * i);
  }
  return mask;
}

std::size_t NextSse2(std::string_view text, std::size_t start, std::size_t pos,
                     const NameStarts& firstBytes) {
  const __m128i bracket = _mm_set1_epi8('[');
  for (; pos + kBlock <= text.size(); pos += kBlock) {
    const auto* p = reinterpret_cast<const __m128i*>(text.data() + pos);
    __m128i any = _mm_cmpeq_epi8(_mm_loadu_si128(p), bracket);
    for (int i = 1; i < 8; ++i) {
      any = _mm_or_si128(any, _mm_cmpeq_epi8(_mm_loadu_si128(p + i), bracket));
    }
    if (_mm_movemask_epi8(any) == 0) {
      continue;
    }
    for (std::size_t half = 0; half < kBlock; half += 64) {
      const std::size_t found = FirstHeaderIn(
          text, start, pos + half, MaskSse2(text.data() + pos + half, bracket), firstBytes);
      if (found != std::string_view::npos) {
        return found;
      }
    }
  }
  return NextPortable(text, start, pos, firstBytes);
}

#endif

// The searches this processor runs, widest first; the portable one last.
struct Searches {
  std::array<BracketSearch, 5> all{};
  std::size_t count = 0;

  Searches() {
#ifdef ZORVIA_X86_SEARCHES
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vbmi") != 0) {
      all.at(count++) = {"AVX-512 VBMI", NextAvx512Vbmi};
    }
    if (__builtin_cpu_supports("avx512bw") != 0) {
      all.at(count++) = {"AVX-512", NextAvx512};
    }
    if (__builtin_cpu_supports("avx2") != 0) {
      all.at(count++) = {"AVX2", NextAvx2};
    }
    all.at(count++) = {"SSE2", NextSse2};  // every x86-64 processor has it
#endif
    all.at(count++) = {"portable", NextPortable};
  }
};

const Searches& Available() {
  static const Searches kSearches;
  return kSearches;
}

}  // namespace

std::span<const BracketSearch> BracketSearches() {
  const Searches& searches = Available();
  return std::span<const BracketSearch>(searches.all).first(searches.count);
}

std::size_t NextHeaderLine(std::string_view text, std::size_t start, std::size_t pos,
                           const NameStarts& firstBytes) {
  static const auto kNext = Available().all.front().next;
  return kNext(text, start, pos, firstBytes);
}

}  // namespace zorvia::ini
