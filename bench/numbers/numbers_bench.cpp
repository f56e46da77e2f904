// Formatting and big-integer arithmetic against their raw baselines (snprintf, GMP). Each
// benchmark also times its baseline on the same inputs and reports the ratio as the counter
// "x_baseline" (1.0 = as fast as the baseline).

#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "framework/numbers/big_int.hpp"
#include "platform/format/format.hpp"

namespace {

using Fennowcraft::BigInt;

using Clock = std::chrono::steady_clock;

// Callers index this with i % 16, so call 17 (i = 16) formats the first value again. The mix of
// signs, sizes and fractions keeps one easy number from deciding the result.
constexpr std::array<double, 16> VALUES{
    1234567.891, 0.5,       -98765.4321, 3.14159265358979, 1e12 + 0.25, 42.0,       -0.000123, 999999.5,
    12.345,      7654321.0, -1.5,        100.125,          2.71828,     123456.789, 0.0625,    -31415.9265};

// Nanoseconds per call of `body(i)` over `iterations` calls.
template <class F>
double TimePerCall(F&& body, int iterations) {
    // The index restarts at 0 on each call, so both sides of a comparison get the same inputs.
    // Loop overhead is part of the figure.
    const auto start = Clock::now();
    for (int i = 0; i < iterations; ++i) body(i);
    const auto elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return elapsed / iterations;
}

// The library's own loop times only `ours`, which gives the benchmark's reported time. The
// baseline and the ratio come from separate fixed-size samples taken afterwards, outside that
// loop, so the counters do not depend on the iteration count.
template <class Ours, class Baseline>
void Compare(benchmark::State& state, Ours&& ours, Baseline&& baseline) {
    int i = 0;
    for (auto _ : state) {
        ours(i);
        ++i;
    }
    constexpr int SAMPLE = 200'000;
    // Interleave two rounds of each so neither side gets the warmer caches.
    double oursNs = 0.0;
    double baseNs = 0.0;
    for (int round = 0; round < 2; ++round) {
        baseNs += TimePerCall(baseline, SAMPLE);
        oursNs += TimePerCall(ours, SAMPLE);
    }
    // Both sums cover two rounds, so their ratio needs no division. Rounds of 100 and 110 ns
    // against 50 and 55 ns give 210 / 105 = 2.0, with ns_ours 105.
    state.counters["x_baseline"] = oursNs / baseNs;
    state.counters["ns_ours"] = oursNs / 2;
    state.counters["ns_baseline"] = baseNs / 2;
}

// Both lambdas pick the same value for the same i and write into storage reused between calls, so
// the comparison is about formatting rather than allocating. `printfDecimals` has to suit
// `pattern` for the ratio to mean anything.
void FormatPattern(benchmark::State& state, const char* pattern, int printfDecimals) {
    const Platform::Culture& culture = Platform::Culture::Invariant();
    std::string buffer;
    buffer.reserve(64);
    char raw[64];
    Compare(
        state,
        [&](int i) {
            buffer.clear();
            Platform::AppendNumber(buffer, VALUES[static_cast<std::size_t>(i) % VALUES.size()], pattern,
                                   culture);
            benchmark::DoNotOptimize(buffer.data());
        },
        [&](int i) {
            const int n = std::snprintf(raw, sizeof raw, "%.*f", printfDecimals,
                                        VALUES[static_cast<std::size_t>(i) % VALUES.size()]);
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(raw);
        });
    state.SetLabel(std::string(pattern) + " vs snprintf %." + std::to_string(printfDecimals) + "f");
}

void BM_FormatDoubleN0(benchmark::State& state) { FormatPattern(state, "N0", 0); }
// The baseline's text can be longer here: "%.4f" writes 0.5 as 0.5000, while each # stands for an
// optional digit.
void BM_FormatDoubleCustom(benchmark::State& state) { FormatPattern(state, "0.####", 4); }

void BM_CompositeFormat(benchmark::State& state) {
    const Platform::Culture& culture = Platform::Culture::Invariant();
    std::string buffer;
    buffer.reserve(64);
    char raw[64];
    Compare(
        state,
        [&](int i) {
            buffer.clear();
            // The mask keeps the count within 0 to 1023, so it has one to four digits; i = 1024
            // starts again at 0.
            const Platform::FormatArg args[] = {"Kills:", i & 1023, 40};
            Platform::FormatTo(buffer, culture, "{0} {1}/{2}", args);
            benchmark::DoNotOptimize(buffer.data());
        },
        [&](int i) {
            const int n = std::snprintf(raw, sizeof raw, "%s %d/%d", "Kills:", i & 1023, 40);
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(raw);
        });
    state.SetLabel("{0} {1}/{2} vs snprintf %s %d/%d");
}

// The fixed seed makes each run use the same number. Random bits may start with zeros, so bit 255
// is set to make the operand exactly 256 bits long.
mpz_class Bits256(unsigned seed) {
    gmp_randclass random(gmp_randinit_default);
    random.seed(seed);
    mpz_class v = random.get_z_bits(256);
    mpz_setbit(v.get_mpz_t(), 255);
    return v;
}

void BM_BigIntAdd256(benchmark::State& state) {
    BigInt a(Bits256(1));
    const BigInt b(Bits256(2));
    mpz_class rawA = Bits256(1);
    const mpz_class rawB = Bits256(2);
    Compare(
        state, [&](int) { benchmark::DoNotOptimize(a + b); },
        [&](int) {
            // The sum is written back into rawA, so it grows: 400,000 sampled calls add at most 19
            // bits to the original 256.
            mpz_add(rawA.get_mpz_t(), rawA.get_mpz_t(), rawB.get_mpz_t());
            benchmark::DoNotOptimize(rawA.get_mpz_t());
        });
    state.SetLabel("a + b (in place) vs mpz_add");
}

void BM_BigIntMultiply256(benchmark::State& state) {
    const BigInt a(Bits256(3));
    const BigInt b(Bits256(4));
    BigInt product;
    product *= 0;
    const mpz_class rawA = Bits256(3);
    const mpz_class rawB = Bits256(4);
    mpz_class rawProduct = 0;
    // Two 256-bit factors give at most 512 bits, so 1024 bits of room spare the baseline any
    // reallocation while it is timed.
    mpz_realloc2(rawProduct.get_mpz_t(), 1024);
    product.Set(a) * b;  // grow once so neither side measures the first allocation
    Compare(
        state, [&](int) { benchmark::DoNotOptimize(product.Set(a) * b); },
        [&](int) {
            // Resetting to rawA first keeps each call a 256 by 256 bit product; without it the
            // previous result would be multiplied again and grow on every call.
            mpz_set(rawProduct.get_mpz_t(), rawA.get_mpz_t());
            mpz_mul(rawProduct.get_mpz_t(), rawProduct.get_mpz_t(), rawB.get_mpz_t());
            benchmark::DoNotOptimize(rawProduct.get_mpz_t());
        });
    state.SetLabel("(p = a) * b (in place) vs mpz_set + mpz_mul");
}

}  // namespace

BENCHMARK(BM_FormatDoubleN0);
BENCHMARK(BM_FormatDoubleCustom);
BENCHMARK(BM_CompositeFormat);
BENCHMARK(BM_BigIntAdd256);
BENCHMARK(BM_BigIntMultiply256);
