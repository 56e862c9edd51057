/*
 * Copies configuration fields into the settings structs that the links, the user engine and its
 * services start with. Fields copied once stay as they were at creation. Those that must follow a
 * reload are reached through a function stored in the struct, which asks g_DataConfig again on
 * each call. The fillers do both jobs, so the starting values and the live ones come from the same
 * code.
 */
#include "engine/user/LinkSettings.h"

#include "config/ConfigStore.h"

namespace quarn {

TDBLinkSettings DBLinkSettingsFromConfig() {
  TDBLinkSettings s;
  if (const TGameConfig* c = g_DataConfig.Get()) {
    s.sDBAddr = c->sDBAddr;
    s.nDBPort = c->nDBPort;
    s.nKuafuServer = c->nKuafuServer;
    s.boCheckDummyName = c->boCheckDummyName;
  }
  // Read live, so that a settings reload changes the light of the day.
  s.DayLightOf = [](int hour) {
    // Set even when nothing was published at creation, so the lookup and its null check run on
    // each call; -1 stands for no configuration.
    const TGameConfig* c = g_DataConfig.Get();
    return c ? static_cast<int>(c->DayLightOf(hour)) : -1;
  };
  return s;
}

TSessionLinkSettings SessionLinkSettingsFromConfig() {
  TSessionLinkSettings s;
  if (const TGameConfig* c = g_DataConfig.Get()) {
    s.sIDSAddr = c->sIDSAddr;
    s.nIDSPort = c->nIDSPort;
  }
  return s;
}

namespace {

// The settings the running engine reads live: each filler takes them from
// the copy in force, at creation and again at every use.
void FillUserEngine(TUserEngineSettings& s) {
  const TGameConfig* c = g_DataConfig.Get();
  // Leaves s as the caller passed it: the defaults at creation, or the copy of m_Set that
  // TUserEngine::LiveSet hands in. dwLoadPlayInterval is not filled here and keeps its value too.
  if (!c) return;
  s.dwHumanFreeDelayTime = c->dwHumanFreeDelayTime;
  s.nStartPermission = c->nStartPermission;
  s.nSendOnlineCountRate = c->nSendOnlineCountRate;
  s.nSendOnlineCountOffset = c->nSendOnlineCountOffset;
  s.boSendOnlineCount = c->boSendOnlineCount;
  s.dwSendOnlineTime = c->dwSendOnlineTime;
  s.btCryMsgFColor = c->btCryMsgFColor;
  s.btCryMsgBColor = c->btCryMsgBColor;
  s.btRedMsgFColor = c->btRedMsgFColor;
  s.btRedMsgBColor = c->btRedMsgBColor;
}

void FillHeroIntervals(THeroSettings& h) {
  const TGameConfig* c = g_DataConfig.Get();
  if (!c) return;
  h.nHeroNextHitTime_Warr = c->nHeroNextHitTime_Warr;
  h.nHeroNextHitTime_Wizard = c->nHeroNextHitTime_Wizard;
  h.nHeroNextHitTime_Taos = c->nHeroNextHitTime_Taos;
  h.nHeroWalkSpeed_Warr = c->nHeroWalkSpeed_Warr;
  h.nHeroWalkSpeed_Wizard = c->nHeroWalkSpeed_Wizard;
  h.nHeroWalkSpeed_Taos = c->nHeroWalkSpeed_Taos;
}

void FillDrops(TDropSettings& r) {
  const TGameConfig* c = g_DataConfig.Get();
  if (!c) return;
  r.nMonItemMode = c->nMonItemMode;
  r.nMonDropType = c->nMonDropType;
  // The destination's size bounds the loop, so the configuration's array must have at least as
  // many entries.
  for (std::size_t i = 0; i < r.arrMonEquipAddValueRate.size(); ++i) r.arrMonEquipAddValueRate[i] = c->arrMonEquipAddValueRate[i];
}

}  // namespace

TUserEngineSettings UserEngineSettingsFromConfig() {
  TUserEngineSettings s;
  FillUserEngine(s);
  s.Live = &FillUserEngine;
  return s;
}

TUserEngineServiceSettings UserEngineServiceSettingsFromConfig() {
  TUserEngineServiceSettings s;
  const TGameConfig* c = g_DataConfig.Get();
  // Returns before the Live functions are set, so the configuration must be published before this
  // call if heroes and drops are to follow it.
  if (!c) return s;
  THeroSettings& h = s.Heroes;
  h.sServerName = c->sServerName;
  h.sCandle = c->sCandle;
  h.sBasicDrug = c->sBasicDrug;
  h.sWoodenSword = c->sWoodenSword;
  h.sClothsMan = c->sClothsMan;
  h.sClothsWoman = c->sClothsWoman;
  FillHeroIntervals(h);
  h.Live = &FillHeroIntervals;
  TDummySettings& d = s.Dummies;
  d.nDummyLoginTime = c->nDummyLoginTime;
  d.boCheckDummyName = c->boCheckDummyName;
  d.nDummyLoginCount = c->nDummyLoginCount;
  d.sDummyMapName = c->sDummyMapName;
  d.nDummyMapX = c->nDummyMapX;
  d.nDummyMapY = c->nDummyMapY;
  d.nDummyJob = c->nDummyJob;
  TDropSettings& r = s.Drops;
  FillDrops(r);
  r.Live = &FillDrops;
  // A starting value only; the function below gives the current one.
  r.nGlobalMonDropRate = c->nGlobalMonDropRate;
  // Drops read the live divisor that scripts change (the settings' runtime).
  r.LiveGlobalMonDropRate = [] {
    const TGameConfig* now = g_DataConfig.Get();
    // Falls back to 1, so that a missing configuration does not yield a divisor of zero. Relaxed
    // order is enough, as the number is read alone and no other data depends on it.
    return now ? now->Runtime().nGlobalMonDropRate.load(std::memory_order_relaxed) : 1;
  };
  return s;
}

}  // namespace quarn
