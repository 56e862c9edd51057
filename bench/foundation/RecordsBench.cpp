// Character record codec and item form costs (the save and load paths).
#include <benchmark/benchmark.h>

#include "foundation/records/AddAbility.h"
#include "foundation/records/AttScore.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"

namespace quarn {
namespace {

THumData SampleHum() {
  THumData h;
  h.sChrName.Set("勇士");
  h.sUserID.Set("U1");
  h.Abil.Level = 50;
  h.AppendString.assign(4000, 'A');
  return h;
}

void BM_HumDataAsString(benchmark::State& st) {
  THumData h = SampleHum();
  for (auto _ : st) benchmark::DoNotOptimize(h.asstring());
}
BENCHMARK(BM_HumDataAsString);

void BM_HumDataFromString(benchmark::State& st) {
  std::string b = SampleHum().asstring();
  THumData h;
  for (auto _ : st) benchmark::DoNotOptimize(h.fromstring(b));
}
BENCHMARK(BM_HumDataFromString);

std::unique_ptr<TUserItem> SampleItem() {
  auto it = std::make_unique<TUserItem>();
  it->Initiailize();
  it->SetwIndex(100);
  it->SetMakeIndex(123456);
  for (int k = 0; k < 12; ++k) it->SetValue(k * 7, k + 1);
  for (int k = 0; k < 4; ++k) it->SetAddValue(k, k + 1);
  it->SetsMakeIndex("1_123456");
  return it;
}

void BM_UserItemToBuf(benchmark::State& st) {
  auto it = SampleItem();
  for (auto _ : st) benchmark::DoNotOptimize(it->ToBuf(false).DataLen());
}
BENCHMARK(BM_UserItemToBuf);

void BM_UserItemFromBuf(benchmark::State& st) {
  std::string b = SampleItem()->asstring(false);
  for (auto _ : st) {
    TUserItem it;
    it.Initiailize();
    benchmark::DoNotOptimize(it.FromBuf(b.data(), b.size()));
  }
}
BENCHMARK(BM_UserItemFromBuf);

void BM_UserItemGetValue(benchmark::State& st) {
  auto it = SampleItem();
  std::int32_t k = 0;
  for (auto _ : st) benchmark::DoNotOptimize(it->GetValue((k++ % 12) * 7));
}
BENCHMARK(BM_UserItemGetValue);

void BM_AddAbilityAddAndScale(benchmark::State& st) {
  TAttScoreTable table;
  TAddAbility a, b;
  b.wAC1 = 5;
  b.m_CustAbil[3] = 9;
  for (auto _ : st) {
    a.ADDOper(b);
    a.MULFrag(50, table);
    benchmark::DoNotOptimize(a.wAC1);
  }
}
BENCHMARK(BM_AddAbilityAddAndScale);

}  // namespace
}  // namespace quarn
