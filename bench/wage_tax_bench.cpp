// Rate of computeWageTax for the month and for the year.
#include <benchmark/benchmark.h>

#include "payroll/wage_tax.h"

namespace {

void runPeriod(benchmark::State& state, int periodCode, float scale) {
  vendrax::WageTaxInput in;
  in.periodCode = periodCode;
  in.childAllowances = 1;
  in.churchRate = 9;
  int i = 0;
  for (auto _ : state) {
    // Wages from 0 to 8,000 DM a month, all classes.
    in.taxableWage = static_cast<float>((i * 7919) % 800000) * scale;
    in.taxClass = i % 7;
    benchmark::DoNotOptimize(vendrax::computeWageTax(in));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_WageTaxMonth(benchmark::State& state) {
  runPeriod(state, vendrax::periodMonth, 1);
}
void BM_WageTaxYear(benchmark::State& state) {
  runPeriod(state, vendrax::periodYear, 12);
}

BENCHMARK(BM_WageTaxMonth);
BENCHMARK(BM_WageTaxYear);

}  // namespace

BENCHMARK_MAIN();
