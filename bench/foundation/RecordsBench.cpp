// Character record codec and item form costs (the save and load paths).
#include <benchmark/benchmark.h>

#include "foundation/records/AddAbility.h"
#include "foundation/records/AttScore.h"
#include "foundation/records/HumData.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"

namespace quarn {
namespace {

// Fixed sample objects are encoded to text or buffers and decoded again, each direction in its own
// benchmark. The decoding cases first make their input with the matching encoder, outside the
// timed loop, so both directions work on the same content. Two smaller cases time a value lookup
// and ability arithmetic. The character sample made here carries a 4,000-byte AppendString, so the
// cost of a long text is part of its figures.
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
  // One record is decoded into again and again, so its construction is not timed, unlike the item
  // case below.
  THumData h;
  for (auto _ : st) benchmark::DoNotOptimize(h.fromstring(b));
}
BENCHMARK(BM_HumDataFromString);

std::unique_ptr<TUserItem> SampleItem() {
  auto it = std::make_unique<TUserItem>();
  it->Initiailize();
  it->SetwIndex(100);
  it->SetMakeIndex(123456);
  // Fills indexes 0, 7, 14 up to 77 with the values 1 to 12, leaving gaps between the used ones.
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
    // A new item per pass means construction and Initiailize are timed with the decoding.
    TUserItem it;
    it.Initiailize();
    benchmark::DoNotOptimize(it.FromBuf(b.data(), b.size()));
  }
}
BENCHMARK(BM_UserItemFromBuf);

void BM_UserItemGetValue(benchmark::State& st) {
  auto it = SampleItem();
  std::int32_t k = 0;
  // Cycles through 0, 7 up to 77, so every lookup asks for an index that SampleItem has set.
  for (auto _ : st) benchmark::DoNotOptimize(it->GetValue((k++ % 12) * 7));
}
BENCHMARK(BM_UserItemGetValue);

void BM_AddAbilityAddAndScale(benchmark::State& st) {
  TAttScoreTable table;
  TAddAbility a, b;
  b.wAC1 = 5;
  b.m_CustAbil[3] = 9;
  for (auto _ : st) {
    // The total a carries over from one iteration to the next, while b stays the same.
    a.ADDOper(b);
    a.MULFrag(50, table);
    benchmark::DoNotOptimize(a.wAC1);
  }
}
BENCHMARK(BM_AddAbilityAddAndScale);

// The extension of a saved character as the save builds it: 46 bag items,
// 30 worn, 20 skills, make indexes, the value arrays; serialised, packed
// and written as hexadecimal text (the character save's codec).
std::unique_ptr<THumanDBExtObj> SampleExtension() {
  auto ext = std::make_unique<THumanDBExtObj>();
  ext->Initiailize();
  // Makes one item whose numbers follow from its arguments: wIndex 103 gets _Dura 1103 and the
  // values 3 to 8 at indexes 0 to 35 in steps of 7.
  auto item = [](int wIndex, std::uint64_t makeIndex, std::int8_t where) {
    auto it = std::make_unique<TUserItem>();
    it->Initiailize();
    it->SetwIndex(wIndex);
    it->SetMakeIndex(makeIndex);
    it->_Dura = 1000 + wIndex;
    it->DuraMax = 5000;
    it->btWhere = where;
    it->_nOverLap = 1;
    for (int k = 0; k < 6; ++k) it->SetValue(k * 7, k + wIndex % 5);
    it->SetsMakeIndex(MakeIndexText(1, static_cast<std::int64_t>(makeIndex)));
    return it;
  };
  // Bag items carry -1 as their place; the worn ones below carry 0 to 29.
  for (int i = 0; i < 46; ++i) ext->BagItems.Add(item(100 + i, 5000 + i, -1));
  for (int i = 0; i < 30; ++i) ext->AllUseItems.Add(item(200 + i, 6000 + i, static_cast<std::int8_t>(i)));
  for (int i = 0; i < 20; ++i) {
    auto m = std::make_unique<TSaveUserMagicObj>();
    m->wMagIdx = static_cast<std::uint16_t>(10 + i);
    m->btLevel = 3;
    m->nTranPoint = 100 * i;
    // The list takes over the object; m is empty afterwards.
    ext->MagicList.Add(std::move(m));
  }
  for (int i = 0; i < 5; ++i) {
    auto m = std::make_unique<TSaveMakeIndexObj>();
    m->MakeIndex = 90 + i;
    m->ServerID = 1;
    ext->sMakeIndexList.Add(std::move(m));
  }
  ext->HighGold = 11;
  ext->Version = 42;
  // Sparse filling: indexes 0, 5 up to 95 here, and 0, 12 up to 468 in JVal. The arrays must be at
  // least that long.
  for (int i = 0; i < 20; ++i) ext->BVal[static_cast<std::size_t>(i * 5)] = i * 1000;
  for (int i = 0; i < 40; ++i) ext->JVal[static_cast<std::size_t>(i * 12)] = i;
  ext->AttrJson = "{\"a\":1,\"b\":2}";
  return ext;
}

void BM_HumanExtAsString(benchmark::State& st) {
  auto ext = SampleExtension();
  std::size_t len = 0;
  for (auto _ : st) {
    std::string s = ext->asstring(true);
    len = s.size();
    benchmark::DoNotOptimize(s.data());
  }
  st.counters["hex_bytes"] = static_cast<double>(len);
  // Sets the thread's message buffer length to zero before the ToBuf call whose length is reported
  // as plain_bytes, for comparison with the text size in hex_bytes. Both run after the timed loop.
  ThreadMsgBuffer().SetDataLen(0);
  st.counters["plain_bytes"] = static_cast<double>(ext->ToBuf(true).DataLen());
}
BENCHMARK(BM_HumanExtAsString)->Unit(benchmark::kMicrosecond);

void BM_HumanExtFromString(benchmark::State& st) {
  const std::string s = SampleExtension()->asstring(true);
  for (auto _ : st) {
    THumanDBExtObj ext;
    ext.Initiailize();
    // The flag must match the one given to asstring when the text was made.
    benchmark::DoNotOptimize(ext.Fromstring(s, true));
  }
}
BENCHMARK(BM_HumanExtFromString)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
