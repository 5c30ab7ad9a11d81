// The composition of the stage at 1024 channels, every channel patched to two addresses (one of
// them at 50 %): one fade tick of every channel through the channel path into the frame, the same
// tick with a quarter of the addresses held by bump keys and a quarter falling back, and a whole
// frame composed from the contributions.
//
// Measured on the 8-core build machine under load (CPU time per tick, median of 9, pinned to one
// core, runs of the two builds interleaved three times, the lowest two of three given): a fade tick
// of 1024 channels wrote the frame directly in 13.8 us (BM_setValues of vq_bench_fade_tick before
// the stage was composed). With the channel path holding bytes it took 17.0-17.4 us (BM_fadeTick),
// 19.2-19.8 us with a quarter of the addresses held and a quarter falling back
// (BM_fadeTickWithBumps), and a whole frame 2.2 us (BM_composeFrame). With the channel path holding
// each channel's level and rules, and the submasters and the inhibit applied as an address is
// composed: 17.7-18.2 us, 21.0-22.4 us and 3.6-3.8 us.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_console.h"
#include "console/engine/fade_engine.h"
#include "console/engine/stage_composition.h"

namespace {

std::unique_ptr<ConsoleState> fadingStage(int channels) {
  auto S = std::make_unique<ConsoleState>();
  S->MaxChannels = channels;
  S->MaxChannelIndex = channels - 1;
  bench::patchTwoAddresses(*S);
  bench::armSlowFadeOfAllChannels(*S);
  return S;
}

// A quarter of the addresses held at full, another quarter falling back over a long time.
void bumpQuarters(ConsoleState& S) {
  for (int d = 1; d <= S.MaxChannels; d += 4) stage::holdBump(S, d, 255, false);
  for (int d = 2; d <= S.MaxChannels; d += 4) {
    stage::holdBump(S, d, 255, false);
    stage::startBumpFadeBack(S, d, 1e7f);
    stage::releaseBump(S, d);
  }
}

void BM_fadeTick(benchmark::State& state) {
  auto S = fadingStage(int(state.range(0)));
  for (auto _ : state) {
    fade::setValues(*S);
    benchmark::DoNotOptimize(S->DmxOutBuffer.data());
  }
  state.SetItemsProcessed(state.iterations() * S->MaxChannels);
}
BENCHMARK(BM_fadeTick)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_fadeTickWithBumps(benchmark::State& state) {
  auto S = fadingStage(int(state.range(0)));
  bumpQuarters(*S);
  for (auto _ : state) {
    fade::setValues(*S);
    stage::stepBumpFadeBacks(*S);
    benchmark::DoNotOptimize(S->DmxOutBuffer.data());
  }
  state.SetItemsProcessed(state.iterations() * S->MaxChannels);
}
BENCHMARK(BM_fadeTickWithBumps)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_composeFrame(benchmark::State& state) {
  auto S = fadingStage(int(state.range(0)));
  bumpQuarters(*S);
  for (auto _ : state) {
    stage::composeFrame(*S);
    benchmark::DoNotOptimize(S->DmxOutBuffer.data());
  }
  state.SetItemsProcessed(state.iterations() * kChannelSlots);
}
BENCHMARK(BM_composeFrame)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
