#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vireloup {

// Position of the last byte of data[low, high) that equals a, b or c, or
// npos. Sixteen bytes at a time where the processor allows.
inline std::size_t find_last_of(const char* data, std::size_t low, std::size_t high, char a, char b,
                                char c) noexcept
{
#if defined(__SSE2__)
    const __m128i want_a = _mm_set1_epi8(a);
    const __m128i want_b = _mm_set1_epi8(b);
    const __m128i want_c = _mm_set1_epi8(c);
    while (high - low >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + high - 16));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, want_a), _mm_cmpeq_epi8(block, want_b)),
                         _mm_cmpeq_epi8(block, want_c));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            return high - 16 + static_cast<std::size_t>(31 - __builtin_clz(mask));
        }
        high -= 16;
    }
#endif
    while (high > low) {
        --high;
        const char x = data[high];
        if (x == a || x == b || x == c) {
            return high;
        }
    }
    return std::string_view::npos;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Thirty-two bytes at a time, on processors that have AVX2: per-byte
// tallies, summed before they can overflow. Returns where it stopped.
__attribute__((target("avx2"))) inline std::size_t count_of_avx2(const char* data, std::size_t& low,
                                                                 std::size_t high, char c) noexcept
{
    std::size_t count = 0;
    const __m256i want = _mm256_set1_epi8(c);
    while (high - low >= 32) {
        __m256i tallies = _mm256_setzero_si256();
        for (int round = 0; round < 255 && high - low >= 32; ++round, low += 32) {
            const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + low));
            tallies = _mm256_sub_epi8(tallies, _mm256_cmpeq_epi8(block, want));
        }
        const __m256i sums = _mm256_sad_epu8(tallies, _mm256_setzero_si256());
        count += static_cast<std::size_t>(_mm256_extract_epi64(sums, 0)) +
                 static_cast<std::size_t>(_mm256_extract_epi64(sums, 1)) +
                 static_cast<std::size_t>(_mm256_extract_epi64(sums, 2)) +
                 static_cast<std::size_t>(_mm256_extract_epi64(sums, 3));
    }
    return count;
}
#endif

// Number of bytes of data[low, high) that equal c. Many bytes at a time
// where the processor allows: per-byte tallies, summed before they overflow.
inline std::size_t count_of(const char* data, std::size_t low, std::size_t high, char c) noexcept
{
    std::size_t count = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        count += count_of_avx2(data, low, high, c);
    }
#endif
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(c);
    while (high - low >= 16) {
        __m128i tallies = _mm_setzero_si128();
        for (int round = 0; round < 255 && high - low >= 16; ++round, low += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + low));
            tallies = _mm_sub_epi8(tallies, _mm_cmpeq_epi8(block, want));
        }
        const __m128i sums = _mm_sad_epu8(tallies, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; low < high; ++low) {
        count += data[low] == c ? 1 : 0;
    }
    return count;
}

} // namespace vireloup
