// How long one reduction takes, class of input by class of input, beside two references: the
// floor that any reduction must pay (one gcd of the magnitudes and two divisions) and the naive
// loop that walks the divisor through every prime up to the smaller magnitude. After the usual
// report it prints a table of the ratios, and the goals the reduction is held to.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "naive_reduce.hpp"
#include "oracle.hpp"
#include "reduce.hpp"

namespace {

using riduci::term;
using fraction = std::pair<term, term>;

constexpr term term_min = std::numeric_limits<term>::min();
constexpr term term_max = std::numeric_limits<term>::max();

struct input_class {
  std::string name;
  std::vector<fraction> pairs;
  bool naive_finishes;  // within a second or so
};

std::vector<fraction> random_pairs() {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<term> any_term(term_min, term_max);
  std::vector<fraction> pairs(4096);
  for (auto& pair : pairs) {
    pair = {any_term(random), any_term(random)};
  }
  return pairs;
}

std::vector<input_class> input_classes() {
  return {
      {"small: 12 over 18", {{12, 18}}, true},
      {"coprime near 10^3: 997 over 991", {{997, 991}}, true},
      {"coprime near 10^4: 9973 over 9967", {{9973, 9967}}, true},
      {"coprime near 10^5: 99991 over 99989", {{99991, 99989}}, true},
      {"coprime near 2^31: 2147483647 over 2147483646", {{term_max, term_max - 1}}, false},
      {"-2147483648 over -2147483647", {{term_min, term_min + 1}}, false},
      {"-2147483647 over -2147483648", {{term_min + 1, term_min}}, false},
      {"-2147483648 over 2147483647", {{term_min, term_max}}, false},
      {"common prime: 2147483647 over 2147483647", {{term_max, term_max}}, false},
      {"common prime: 1000000007 over 2000000014", {{1000000007, 2000000014}}, false},
      {"common 46327 * 46337: 2146654199 over 2146654199", {{2146654199, 2146654199}}, false},
      {"random pairs over the whole range", random_pairs(), false},
  };
}

// What the worst classes cannot avoid: one remainder for every prime below 46341, the square
// root of 2^31. Timed beside them, it shows how close they come to this machine's division speed.
std::vector<term> primes_below_46341() {
  std::vector<term> primes;
  for (term n = 2; n < 46341; ++n) {
    if (std::all_of(primes.begin(), primes.end(),
                    [n](term p) { return p * p > n || n % p != 0; })) {
      primes.push_back(n);
    }
  }
  return primes;
}

void trial_division(benchmark::State& state) {
  const std::vector<term> primes = primes_below_46341();
  term n = 2146654199;
  for (auto _ : state) {
    benchmark::DoNotOptimize(n);
    int divisors = 0;
    for (const term p : primes) {
      divisors += n % p == 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(divisors);
  }
}

void floor_reduce(term& num, term& den) {
  std::tie(num, den) = riduci::reference::lowest_terms(num, den);
}

template <void (*reduction)(term&, term&)>
void measure(benchmark::State& state, const std::vector<fraction>* pairs) {
  std::size_t next = 0;
  for (auto _ : state) {
    auto [num, den] = (*pairs)[next];
    next = next + 1 == pairs->size() ? 0 : next + 1;
    benchmark::DoNotOptimize(num);
    benchmark::DoNotOptimize(den);
    reduction(num, den);
    benchmark::DoNotOptimize(num);
    benchmark::DoNotOptimize(den);
  }
}

// Keeps each run's time per reduction, in nanoseconds, by name, for the table at the end.
class recording_reporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the report ends up in logs and in the README, where colour codes are noise.
  recording_reporter() : ConsoleReporter(OO_None) {}

  std::map<std::string, double> nanoseconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      nanoseconds[run.benchmark_name()] =
          run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string format(const char* pattern, double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), pattern, value);
  return text.data();
}

std::string microseconds(std::optional<double> ns) { return ns ? format("%.3f", *ns / 1000) : "-"; }

std::string ratio(std::optional<double> numerator, std::optional<double> denominator) {
  if (!numerator || !denominator) {
    return "-";
  }
  const double value = *numerator / *denominator;
  return format(value < 10 ? "%.2f" : "%.0f", value);
}

// The ratios for every class measured (a filter may have left some out), then the goals.
void print_table(const std::vector<input_class>& classes,
                 const std::map<std::string, double>& measured) {
  const auto ns = [&](const std::string& reference, const std::string& name) {
    const auto found = measured.find(reference + "/" + name);
    return found == measured.end() ? std::nullopt : std::optional<double>(found->second);
  };
  std::printf(
      "\n| input | reduce (us) | floor (us) | naive loop (us) | reduce / floor | naive / reduce "
      "|\n|---|--:|--:|--:|--:|--:|\n");
  std::optional<double> worst;
  std::string worst_name;
  for (const input_class& c : classes) {
    const auto reduce_ns = ns("reduce", c.name);
    std::printf("| %s | %s | %s | %s | %s | %s |\n", c.name.c_str(),
                microseconds(reduce_ns).c_str(), microseconds(ns("floor", c.name)).c_str(),
                microseconds(ns("naive", c.name)).c_str(),
                ratio(reduce_ns, ns("floor", c.name)).c_str(),
                ratio(ns("naive", c.name), reduce_ns).c_str());
    if (reduce_ns && (!worst || *reduce_ns > *worst)) {
      worst = reduce_ns;
      worst_name = c.name;
    }
  }
  const std::string& random = classes.back().name;
  const std::string& at_1e5 = classes.at(3).name;
  const auto trial = ns("trial division", "2146654199 by the 4792 primes below 46341");
  std::printf("\nGoals:\n");
  std::printf("- the worst class (%s): %s us per reduction; goal: at most 20\n", worst_name.c_str(),
              microseconds(worst).c_str());
  std::printf(
      "  (a bare trial division by the 4792 primes below 46341 takes %s us here: %s times)\n",
      microseconds(trial).c_str(), ratio(worst, trial).c_str());
  std::printf("- random pairs: %s times the floor; goal: at most 2\n",
              ratio(ns("reduce", random), ns("floor", random)).c_str());
  std::printf("- at 10^5: %s times faster than the naive loop; goal: at least 10000\n",
              ratio(ns("naive", at_1e5), ns("reduce", at_1e5)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<input_class> classes = input_classes();
  for (const input_class& c : classes) {
    benchmark::RegisterBenchmark(("reduce/" + c.name).c_str(), measure<riduci::reduce>, &c.pairs);
    benchmark::RegisterBenchmark(("floor/" + c.name).c_str(), measure<floor_reduce>, &c.pairs);
    if (c.naive_finishes) {
      benchmark::RegisterBenchmark(("naive/" + c.name).c_str(),
                                   measure<riduci::reference::naive_reduce>, &c.pairs);
    }
  }
  benchmark::RegisterBenchmark("trial division/2146654199 by the 4792 primes below 46341",
                               trial_division);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  recording_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_table(classes, reporter.nanoseconds);
  return 0;
}
