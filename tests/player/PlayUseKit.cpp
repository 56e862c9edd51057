/*
 * Builds the world the wear and use tests run in and reads back what the client was sent. SetUp
 * fills the item tables, Def can add to them, and the first Player call publishes them, after
 * which Def has no tables left to write to. Give and Wear then create items directly, and Lines
 * and Of filter the messages held by the gate.
 */
#include "PlayUseKit.h"

namespace quarn::test {

void PlayUseFixture::SetUp() {
  PlayerTest::SetUp();
  host.function = &function;
  host.manager = &manager;
  map.sMapName = "0";
  Def(2, "元宝", 41);  // currency 2
  Def(kWoodSword, "木剑", 5).Weight = 5;
  Def(kIronSword, "铁剑", 5).Weight = 8;
  Def(kWomanDress, "布衣(女)", 11);
  Def(kCandle1, "蜡烛", 30).Shape = 1;
  Def(kCandle5, "火把", 30).Shape = 5;
  Def(kPotionG7, "金创药", 0).effectParam = "100#50#3000#7";
  Def(kPotionG8, "魔法药", 0).effectParam = "0#40#3000#8";
  TItem& snow = Def(kPotion99, "万年雪霜", 0);
  snow.effectParam = "50#0#0#1";
  snow.Shape = 99;
  Def(kFood, "肉", 1).DuraMax = 600;
  Def(kFashion66, "时装(男)", 66);
  Def(kFashion67, "时装(女)", 67);
  TItem& scroll = Def(kScript2, "脚本卷", 2);
  scroll.Shape = 1;
  scroll.AniCount = 1;
  scroll.effectParam = "1000";
  Def(kPack, "金条包", 31).nOverLap = 100;
  Def(kPiece, "金条", 7).nOverLap = 20;
  Def(kBox, "宝箱", 200);
  Def(kBoxInBox, "套箱", 200);
  Def(kGem, "宝石", 7).nOverLap = 50;
  Def(kBead, "聚灵珠", 49);
  Def(kGodBless35, "神佑", 105);
  Def(kReturnScroll, "回城卷", 3).Shape = 18;
  Def(kForbidSword, "禁剑", 5).Article = "19";
  Def(kMageStaff, "法杖", 5).btJob = 2;
  Def(kManDress, "布衣(男)", 10).Weight = 5;
}

// Players are released first, while the item manager is still installed.
void PlayUseFixture::TearDown() {
  players.clear();
  SetItemManager(nullptr);
  PlayerTest::TearDown();
}

// The reference stays valid when the table takes the pointer, so callers can set further fields on
// it before publishing.
TItem& PlayUseFixture::Def(std::int32_t idx, const std::string& name, std::uint16_t stdMode) {
  auto d = std::make_unique<TItem>();
  d->nIdx = idx;
  d->Name = name;
  d->StdMode = stdMode;
  TItem& ref = *d;
  tables->m_ItemList.add(std::move(d));
  return ref;
}

void PlayUseFixture::Publish() {
  // Moving leaves the pointer null, so later players reuse the tables already published.
  if (tables) mgr.Publish(std::move(tables));
  SetItemManager(&mgr);
}

TPlayObject* PlayUseFixture::Player(const std::string& name) {
  Publish();
  TPlayObject* p = MakePlayer(name);
  p->m_PEnvir = &map;
  TAbility& w = p->Abil().m_WAbil;
  w.Level = 10;
  w.HP = w.MaxHP = 100;
  w.MP = w.MaxMP = 100;
  w.MaxHandWeight = 50;
  w.MaxWearWeight = 100;
  // Without this copy, a recalculation would lose the level and limits set above.
  p->Abil().m_Abil = w;  // what a recalculation starts from
  p->m_SysVal[kSysValBagSize] = 46;
  return p;
}

TUserItem* PlayUseFixture::Give(TPlayObject* p, std::int32_t idx, std::int32_t count, std::int64_t makeIndex) {
  auto it = std::make_unique<TUserItem>();
  it->SetwIndex(idx);
  // A caller's own index does not advance the counter, whose first value is 5000001.
  const std::int64_t mi = makeIndex ? makeIndex : ++nextMake;
  it->SetMakeIndex(mi);
  it->SetsMakeIndex("0_" + std::to_string(mi));
  it->SetDura(1000);
  it->DuraMax = 1000;
  it->SetnOverLap(count);
  it->btWhere = -1;
  TUserItem* raw = it.get();
  EXPECT_TRUE(p->Bagt().AddItemEx(it)) << "bag full";
  return raw;
}

TUserItem* PlayUseFixture::Wear(TPlayObject* p, int slot, std::int32_t idx, std::int64_t makeIndex) {
  auto it = std::make_unique<TUserItem>();
  it->SetwIndex(idx);
  const std::int64_t mi = makeIndex ? makeIndex : ++nextMake;
  it->SetMakeIndex(mi);
  it->SetsMakeIndex("0_" + std::to_string(mi));
  it->SetDura(1000);
  it->DuraMax = 1000;
  it->btWhere = static_cast<std::int8_t>(slot);
  // Writes the slot directly, with no checks, hooks or answers; an item already there is
  // destroyed.
  auto& ref = p->Bodyt().Getpm_UseItems()[slot];
  ref = std::move(it);
  return ref.get();
}

std::vector<std::string> PlayUseFixture::Lines() {
  std::vector<std::string> out;
  for (const TSentMsg& m : gate.Sent()) {
    if (m.head.Ident != SM_SYSMESSAGE) continue;
    // Parsing without exceptions: a body that is not JSON gives a discarded value, which the next
    // test skips.
    const nlohmann::json j = nlohmann::json::parse(m.body, nullptr, false);
    if (j.is_object() && j.contains("Msg")) out.push_back(j["Msg"].get<std::string>());
  }
  return out;
}

std::vector<TSentMsg> PlayUseFixture::Of(std::int32_t ident) {
  std::vector<TSentMsg> out;
  for (const TSentMsg& m : gate.Sent())
    if (m.head.Ident == ident) out.push_back(m);
  return out;
}

}  // namespace quarn::test
