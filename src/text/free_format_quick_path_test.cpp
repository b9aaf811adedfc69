// free_format_single takes a quick integer way for singles of ordinary size;
// its characters must be the library's "%.7g" on every single, above all at
// exact halves of the seventh digit (which go to the even neighbour), where
// the rounding carries into a new digit, and at the edges of the quick range.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text/free_format.h"

namespace stormsewer {
namespace {

// The first single where the two ways part, if any.
struct Disagreement {
    bool found = false;
    float value = 0;
    std::string quick;
    std::string library;
};

void compare(float value, Disagreement& first) {
    if (first.found) return;
    NumberText quick_text;
    NumberText library_text;
    const std::string_view quick = free_format_single(value, quick_text);
    const std::string_view library = free_format_single_by_library(value, library_text);
    if (quick != library) first = {true, value, std::string(quick), std::string(library)};
}

std::string describe(const Disagreement& first) {
    return std::to_string(first.value) + " gives «" + first.quick + "», the library «" +
           first.library + "»";
}

// The single and its neighbours, a few units in the last place each way.
void compare_around(float value, Disagreement& first) {
    float below = value;
    float above = value;
    for (int step = 0; step < 4; ++step) {
        compare(below, first);
        compare(above, first);
        compare(-above, first);
        below = std::nextafter(below, 0.0f);
        above = std::nextafter(above, std::numeric_limits<float>::infinity());
    }
}

TEST(FreeFormatQuickPath, AgreesWithTheLibraryOnBitPatternsAcrossEveryExponent) {
    Disagreement first;
    // Every 4099th bit pattern: all exponents, both signs, zeros, subnormals,
    // INF and NAN among them.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu && !first.found; bits += 4099) {
        compare(std::bit_cast<float>(static_cast<std::uint32_t>(bits)), first);
    }
    std::mt19937 random(20261222);
    for (int n = 0; n < 300'000 && !first.found; ++n) {
        compare(std::bit_cast<float>(static_cast<std::uint32_t>(random())), first);
    }
    EXPECT_FALSE(first.found) << describe(first);
}

TEST(FreeFormatQuickPath, AgreesOnExactHalvesAndCarries) {
    Disagreement first;
    // Whole singles of eight digits that end in 5 are exact halves of the
    // seventh digit; those that end in 95 or 995 also carry.
    for (std::uint32_t whole = 10'000'005; whole < (1u << 24) && !first.found; whole += 10) {
        compare(static_cast<float>(whole), first);
    }
    // Halves further down: 0.5 x 10^-k steps that are exact in binary.
    for (int k = 1; k <= 8 && !first.found; ++k) {
        for (std::uint32_t digits = 1'000'000; digits < 1'000'200; ++digits) {
            compare(std::ldexp(static_cast<float>(2 * digits + 1), -k), first);
        }
    }
    for (const float carry : {9999999.5f, 999999.94f, 99999.996f, 0.99999996f, 9.9999997e-5f}) {
        compare_around(carry, first);
    }
    EXPECT_FALSE(first.found) << describe(first);
}

TEST(FreeFormatQuickPath, AgreesAtTheEdgesOfItsRangeAndWhereTheSingleIsCoarse) {
    Disagreement first;
    // Powers of ten from well below to well above the quick range, and the
    // switch between plain and exponent notation (1e-5, 1e-4, 1e7).
    for (int exponent = -14; exponent <= 18; ++exponent) {
        compare_around(static_cast<float>(std::pow(10.0, exponent)), first);
    }
    // Above 2^33 one unit in the last place of a single is more than one
    // unit of its seventh digit.
    for (float value = 8.5e9f; value < 1.0e10f && !first.found; value *= 1.0001f) {
        compare_around(value, first);
    }
    EXPECT_FALSE(first.found) << describe(first);
}

TEST(FreeFormatQuickPath, AgreesOnEveryLayoutOfItsDigits) {
    // Seven digits written whole, or fewer once trailing zeros go, at every
    // decimal exponent of the quick range and past it: the point after each
    // integer digit, the zeros after "0.", and the exponent notation.
    Disagreement first;
    const char* const digits[] = {"1",     "12",     "105",     "1234",
                                  "12005", "123456", "1234567", "9999999"};
    for (int exponent = -12; exponent <= 16; ++exponent) {
        for (const char* kept : digits) {
            const std::string text =
                std::string(kept, 1) + "." + (kept + 1) + "e" + std::to_string(exponent);
            float value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            compare_around(value, first);
        }
    }
    EXPECT_FALSE(first.found) << describe(first);
}

TEST(FreeFormatQuickPath, KeptCharactersAreThoseOfTheSingleMadeAfresh) {
    // A pool of singles larger than the kept ones, drawn again and again:
    // each is found kept, or was pushed out by another of the same slot and
    // is made again. Zero (the bits of a slot never used), -0, a subnormal,
    // INF, NAN and values past the quick range go to the library each time.
    std::vector<float> pool = {0.0f,
                               -0.0f,
                               1e-40f,
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(),
                               3.0e20f,
                               72.0f,
                               0.6f,
                               0.45f,
                               0.00015f,
                               6516.079f};
    std::mt19937 random(20261222);
    while (pool.size() < 2000) {
        const float value =
            std::ldexp(static_cast<float>(random() % 100'000), -static_cast<int>(random() % 30));
        pool.push_back(random() % 2 == 0 ? value : -value);
    }
    std::string first;
    for (int n = 0; n < 100'000 && first.empty(); ++n) {
        const float value = pool[random() % pool.size()];
        char kept[QuickSingle::ROOM];
        char afresh[QuickSingle::ROOM];
        const std::string_view through_kept(kept, QuickSingle::write(value, kept));
        const std::string_view made(afresh, QuickSingle::write_afresh(value, afresh));
        NumberText library_text;
        const std::string_view library = free_format_single_by_library(value, library_text);
        if (through_kept != made || (!made.empty() && made != library)) {
            first = std::to_string(value) + " kept «" + std::string(through_kept) + "», afresh «" +
                    std::string(made) + "», the library «" + std::string(library) + "»";
        }
    }
    EXPECT_TRUE(first.empty()) << first;
}

}  // namespace
}  // namespace stormsewer
