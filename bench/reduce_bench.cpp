// How long one reduction takes, class of input by class of input, beside two references and two
// peers: the floor that any reduction must pay (one gcd of the magnitudes and two divisions), the
// naive loop that walks the divisor through every prime up to the smaller magnitude, and what a
// C++ programmer would use instead, boost::rational<std::int32_t> and GMP's mpq_canonicalize.
// After the usual report it prints a table of the ratios, and the goals the reduction is held to.

#include <benchmark/benchmark.h>
#include <gmp.h>

#include <algorithm>
#include <array>
#include <boost/rational.hpp>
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

// Pairs drawn from -limit..limit. The peers refuse a zero denominator, and Boost cannot negate
// -2147483648 when it moves a sign to the numerator, so neither is drawn, for any row.
std::vector<fraction> random_pairs(term limit) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<term> any_term(-limit, limit);
  std::vector<fraction> pairs(4096);
  for (auto& [num, den] : pairs) {
    num = any_term(random);
    do {
      den = any_term(random);
    } while (den == 0);
  }
  return pairs;
}

bool boost_can_hold(const std::vector<fraction>& pairs) {
  return std::none_of(pairs.begin(), pairs.end(), [](const fraction& f) {
    return f.first == term_min || f.second == term_min || f.second == 0;
  });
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
      {"random pairs with magnitudes up to 1000", random_pairs(1000), false},
      {"random pairs over the whole range", random_pairs(term_max), false},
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

void boost_reduce(term& num, term& den) {
  const boost::rational<term> reduced(num, den);
  num = reduced.numerator();
  den = reduced.denominator();
}

// GMP's canonical form, in a rational made once, as a program that reduces many would keep it.
// mpq_set_si takes the denominator unsigned, so a negative one lends its sign to the numerator.
void gmp_reduce(term& num, term& den) {
  struct gmp_rational {
    mpq_t value;
    gmp_rational() { mpq_init(value); }
    gmp_rational(const gmp_rational&) = delete;
    gmp_rational& operator=(const gmp_rational&) = delete;
    ~gmp_rational() { mpq_clear(value); }
  };
  static gmp_rational q;
  const long sign = den < 0 ? -1 : 1;
  mpq_set_si(q.value, sign * num, static_cast<unsigned long>(sign * den));
  mpq_canonicalize(q.value);
  num = static_cast<term>(mpz_get_si(mpq_numref(q.value)));
  den = static_cast<term>(mpz_get_si(mpq_denref(q.value)));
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

struct goal {
  std::string what;
  std::optional<double> ratio;
  double limit;
  bool at_most;  // or at least
};

void print_goal(const goal& g) {
  const bool met = g.ratio && (g.at_most ? *g.ratio <= g.limit : *g.ratio >= g.limit);
  std::printf("- %s: %s; goal: at %s %s: %s\n", g.what.c_str(), ratio(g.ratio, 1.0).c_str(),
              g.at_most ? "most" : "least", format("%g", g.limit).c_str(),
              g.ratio ? (met ? "met" : "MISSED") : "not measured");
}

// The ratios for every class measured (a filter may have left some out), then the goals.
void print_table(const std::vector<input_class>& classes,
                 const std::map<std::string, double>& measured) {
  const auto ns = [&](const std::string& reference, const std::string& name) {
    const auto found = measured.find(reference + "/" + name);
    return found == measured.end() ? std::nullopt : std::optional<double>(found->second);
  };
  std::printf(
      "\n| input | reduce (us) | floor (us) | Boost (us) | GMP (us) | naive loop (us) | "
      "reduce / floor | reduce / Boost | reduce / GMP | naive / reduce |\n"
      "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  std::optional<double> worst;
  std::string worst_name;
  for (const input_class& c : classes) {
    const auto reduce_ns = ns("reduce", c.name);
    std::printf(
        "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", c.name.c_str(),
        microseconds(reduce_ns).c_str(), microseconds(ns("floor", c.name)).c_str(),
        microseconds(ns("Boost", c.name)).c_str(), microseconds(ns("GMP", c.name)).c_str(),
        microseconds(ns("naive", c.name)).c_str(), ratio(reduce_ns, ns("floor", c.name)).c_str(),
        ratio(reduce_ns, ns("Boost", c.name)).c_str(), ratio(reduce_ns, ns("GMP", c.name)).c_str(),
        ratio(ns("naive", c.name), reduce_ns).c_str());
    if (reduce_ns && (!worst || *reduce_ns > *worst)) {
      worst = reduce_ns;
      worst_name = c.name;
    }
  }
  const std::string& random = classes.back().name;
  const std::string& small = classes.at(classes.size() - 2).name;
  const std::string& at_1e5 = classes.at(3).name;
  const auto trial = ns("trial division", "2146654199 by the 4792 primes below 46341");
  const auto over = [](std::optional<double> a, std::optional<double> b) {
    return a && b ? std::optional<double>(*a / *b) : std::nullopt;
  };
  std::printf("\nGoals, each a ratio of times measured in this run:\n");
  for (const goal& g : {
           goal{"random pairs over the whole range, reduce / Boost",
                over(ns("reduce", random), ns("Boost", random)), 0.7, true},
           goal{"random pairs over the whole range, reduce / GMP",
                over(ns("reduce", random), ns("GMP", random)), 0.7, true},
           goal{"random pairs with magnitudes up to 1000, reduce / Boost",
                over(ns("reduce", small), ns("Boost", small)), 0.8, true},
           goal{"the worst class (" + worst_name +
                    "), reduce / a bare trial division by the 4792 primes below 46341 (" +
                    microseconds(trial) + " us)",
                over(worst, trial), 1.5, true},
           goal{"random pairs over the whole range, reduce / floor",
                over(ns("reduce", random), ns("floor", random)), 2, true},
           goal{"at 10^5, naive loop / reduce", over(ns("naive", at_1e5), ns("reduce", at_1e5)),
                1e4, false},
       }) {
    print_goal(g);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<input_class> classes = input_classes();
  for (const input_class& c : classes) {
    benchmark::RegisterBenchmark(("reduce/" + c.name).c_str(), measure<riduci::reduce>, &c.pairs);
    benchmark::RegisterBenchmark(("floor/" + c.name).c_str(), measure<floor_reduce>, &c.pairs);
    if (boost_can_hold(c.pairs)) {
      benchmark::RegisterBenchmark(("Boost/" + c.name).c_str(), measure<boost_reduce>, &c.pairs);
    }
    benchmark::RegisterBenchmark(("GMP/" + c.name).c_str(), measure<gmp_reduce>, &c.pairs);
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
