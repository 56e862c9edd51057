// Equipment abilities: the body's part of the owner's recalculation, the
// item's own attributes, the weapon's element and the star counts.
#include <mutex>

#include "config/ConfigStore.h"
#include "foundation/records/AddAbility.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/HUtil32.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ItemExAbil.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

inline constexpr int kHideStatus = 8;
inline constexpr std::int32_t kHideMs = 60000000;
inline constexpr int kChangeModeUnParalysis = 13;
inline constexpr int kChangeModeUnSilence = 27;
inline constexpr int kChangeModeUnSettle = 10;

// Pieces of the item sets marked during one pass.
enum TBodySet : int { kSetMoXie, kSetRecall, kSetSpirit, kSetHongMo, kSetSmash, kSetHwan, kSetPurity, kSetFive,
                      kSetMundane, kSetNokChi, kSetTaoBu, kSetCount };
constexpr int kSetPieces[kSetCount] = {3, 4, 5, 3, 3, 3, 3, 3, 2, 2, 2};

struct TBodyPass {
  TBaseObject& o;
  TBodyPowers& p;
  MyAbil& ab;
  std::uint8_t marks[kSetCount] = {};  // bit n-1: piece n
  void Mark(int set, int piece) { marks[set] |= static_cast<std::uint8_t>(1u << (piece - 1)); }
  bool Complete(int set) const { return marks[set] == (1u << kSetPieces[set]) - 1; }
};

void AddRate(double& acc, std::int64_t v, std::int32_t rate) {
  if (rate > 0) acc += static_cast<double>(v) / rate;
}

void ExpItem(TBodyPass& ps, std::int64_t v) {
  ps.p.m_boExpItem = true;
  AddRate(ps.ab.m_rExpItem, v, g_DataConfig->nItemExpRate);
}

void PowerItem(TBodyPass& ps, std::int64_t v) {
  ps.o.m_boPowerItem = true;
  AddRate(ps.ab.m_rPowerItem, v, g_DataConfig->nItemPowerRate);
}

// Powers shared by the first (AniCount) and second (Shape) tables; true
// when the number was one of them.
bool CommonPower(TBodyPass& ps, std::uint32_t n, const TUserItem& it) {
  switch (n) {
    case 112: ps.p.m_boTeleport = true; return true;
    case 113: ps.o.m_boParalysis = true; return true;
    case 114: ps.o.m_boRevival = true; return true;
    case 118: ps.o.m_boMagicShield = true; return true;
    case 120: ps.p.m_boFastTrain = true; return true;
    case 121: ps.p.m_boProbeNecklace = true; return true;
    case 139: ps.o.m_boUnParalysis = true; return true;
    case 140: ps.p.m_boSupermanItem = true; return true;
    case 141: ExpItem(ps, it.GetDura()); return true;
    case 142: PowerItem(ps, it.GetDura()); return true;
    case 143: ps.o.m_boUnMagicShield = true; return true;
    case 144: ps.o.m_boUnRevival = true; return true;
    case 170: ps.p.m_boAngryRing = true; return true;
    case 171: ps.p.m_boNoDropItem = true; return true;
    case 172: ps.p.m_boNoDropUseItem = true; return true;
    case 182: ExpItem(ps, it.DuraMax); return true;
    case 183: PowerItem(ps, it.DuraMax); return true;
    default: return false;
  }
}

void FirstTable(TBodyPass& ps, const TItem& std, const TUserItem& it) {
  const std::uint32_t n = static_cast<std::uint32_t>(std.AniCount);
  if (CommonPower(ps, n, it)) return;
  switch (n) {
    case 111: BodyHide(ps.o); break;
    case 117: ps.p.m_boAngryRing = true; break;
    case 119: ps.p.m_boMuscleRing = true; break;
    case 135:
      ps.Mark(kSetMoXie, 1);
      ps.p.m_nMoXieSuite += std.Weight / 10;
      break;
    case 138: ps.o.m_nHongMoSuite += std.Weight; break;
    default: break;
  }
}

void SecondTable(TBodyPass& ps, const TItem& std, const TUserItem& it) {
  if (CommonPower(ps, std.Shape, it)) return;
  if (std.Shape == 119) {
    ps.p.m_boMuscleRing = true;
    for (std::int32_t id : {95, 97, 99}) ps.ab.AddAbilFromID(id, std.AniCount, false, ps.ab.m_WAbil, std.Source > 0);
  }
}

void NecklaceTable(TBodyPass& ps, const TItem& std) {
  switch (std.Shape) {
    case 120: ps.p.m_boFastTrain = true; break;
    case 121: ps.p.m_boProbeNecklace = true; break;
    case 123: ps.Mark(kSetRecall, 1); break;
    case 127: ps.Mark(kSetSpirit, 1); break;
    case 135:
      ps.Mark(kSetMoXie, 1);
      ps.p.m_nMoXieSuite += std.AniCount;
      break;
    case 138:
      ps.Mark(kSetHongMo, 1);
      ps.o.m_nHongMoSuite += std.AniCount;
      break;
    case 200: ps.Mark(kSetSmash, 1); break;
    case 203: ps.Mark(kSetHwan, 1); break;
    case 206: ps.Mark(kSetPurity, 1); break;
    case 216: ps.Mark(kSetFive, 1); break;
    default: break;
  }
}

void ThirdTable(TBodyPass& ps, const TItem& std) {
  switch (std.Shape) {
    case 111: BodyHide(ps.o); break;
    case 112: ps.p.m_boTeleport = true; break;
    case 113: ps.o.m_boParalysis = true; break;
    case 114: ps.o.m_boRevival = true; break;
    case 117: ps.p.m_boAngryRing = true; break;
    case 118: ps.o.m_boMagicShield = true; break;
    case 119: ps.p.m_boMuscleRing = true; break;
    case 122: ps.Mark(kSetRecall, 2); break;
    case 124: ps.Mark(kSetRecall, 3); break;
    case 125: ps.Mark(kSetRecall, 4); break;
    case 126: ps.Mark(kSetSpirit, 3); break;
    case 128: ps.Mark(kSetSpirit, 2); break;
    case 129: ps.Mark(kSetSpirit, 4); break;
    case 133:
    case 134:
      ps.Mark(kSetMoXie, static_cast<int>(std.Shape) - 131);
      ps.p.m_nMoXieSuite += std.AniCount;
      break;
    case 136:
    case 137:
      ps.Mark(kSetHongMo, static_cast<int>(std.Shape) - 134);
      ps.o.m_nHongMoSuite += std.AniCount;
      break;
    case 201: case 202: ps.Mark(kSetSmash, static_cast<int>(std.Shape) - 199); break;
    case 204: case 205: ps.Mark(kSetHwan, static_cast<int>(std.Shape) - 202); break;
    case 207: case 208: ps.Mark(kSetPurity, static_cast<int>(std.Shape) - 205); break;
    case 210: case 211: ps.Mark(kSetMundane, static_cast<int>(std.Shape) - 209); break;
    case 212: case 213: ps.Mark(kSetNokChi, static_cast<int>(std.Shape) - 211); break;
    case 214: case 215: ps.Mark(kSetTaoBu, static_cast<int>(std.Shape) - 213); break;
    case 217: case 218: ps.Mark(kSetFive, static_cast<int>(std.Shape) - 215); break;
    default: break;
  }
}

void Holiness(TAddAbility& rec, std::int8_t source) {
  if (source >= -50 && source <= -1) rec.btUndead = static_cast<std::uint8_t>(rec.btUndead - source);
  else if (source >= -100 && source <= -51) rec.btUndead = static_cast<std::uint8_t>(rec.btUndead + source + 50);
}

// a1#a2#a3|b1#b2#b3 of an HP/MP regeneration item.
void HpMpItem(TBodyPass& ps, const TItem& std) {
  std::string a, b, part;
  b = GetValidStr3(std.effectParam, a, "|");
  std::string hp[3], mp[3];
  for (int i = 0; i < 3; ++i) {
    a = GetValidStr3(a, hp[i], "#");
    b = GetValidStr3(b, mp[i], "#");
  }
  ps.p.m_boHpMp = true;
  ps.ab.m_nIncHp = IsStringNumber(hp[2]) ? Str_ToInt(hp[2], 100) : 100;
  ps.ab.m_nIncMp = IsStringNumber(mp[2]) ? Str_ToInt(mp[2], 100) : 100;
  ps.p.m_nHpMpTime = IsStringNumber(mp[1]) ? Str_ToInt(mp[1], 1000) : 1000;
  ps.p.m_HpMpTick = GetTickCount64();
}

void ApplySlot(TBodyPass& ps, int slot, const TUserItem& it, const TItem& std, TAddAbility& rec) {
  const std::uint8_t element = slot == U_WEAPON ? static_cast<std::uint8_t>(it.GetValue(kValElement) & 0xFF) : 0;
  std.ApplyItemParameters(ps.o.m_btJob, rec, ps.p.m_TemAbil, element);
  TBody::GetAccessory(it, rec);
  if (const TItemMagange* m = ItemManager()) {
    for (std::size_t k = 0; k < TUserItemExtData::kSocketCount; ++k) {
      const std::int32_t gem = it.extdt.Socket(k);
      if (gem <= 1) continue;
      const TItem* g = m->GetItem(gem);
      if (g && g->Reserved == 0) g->ApplyItemParameters(ps.o.m_btJob, rec, ps.p.m_TemAbil, 0);
    }
  }
  if (std.StdMode == 63 && std.Shape == 1) HpMpItem(ps, std);

  const bool weapon = slot == U_WEAPON || slot == U_FWEAPON;
  if (slot == U_DRESS || slot == U_FDRESS) {
    ps.ab.m_WAbil.WearWeight = static_cast<std::uint16_t>(ps.ab.m_WAbil.WearWeight + std.Weight);
    FirstTable(ps, std, it);
  } else if (weapon || slot == U_RIGHTHAND) {
    ps.ab.m_WAbil.HandWeight = static_cast<std::uint16_t>(ps.ab.m_WAbil.HandWeight + std.Weight);
    FirstTable(ps, std, it);
  } else {
    ps.ab.m_WAbil.WearWeight = static_cast<std::uint16_t>(ps.ab.m_WAbil.WearWeight + std.Weight);
  }

  if (weapon) {
    if (std.Source < 11) rec.btWeaponStrong += std.Source;
    Holiness(rec, std.Source);
    if (std.Shape == 31) ps.Mark(kSetSpirit, 5);
    return;
  }
  if (slot == U_BELT || slot == U_BOOTS || slot == U_FCHARM || slot == U_FBELT) {
    rec.WearWeight += std.AniCount;
    rec.HandWeight += std.AniCount;
  }
  if (slot == U_RIGHTHAND) {
    if (std.Shape >= 1 && std.Shape <= 50) ps.p.m_btDressEffType = static_cast<std::uint8_t>(std.Shape);
  } else if (slot == U_DRESS || slot == U_FDRESS) {
    if (std.AniCount > 0) ps.p.m_btDressEffType = static_cast<std::uint8_t>(std.AniCount);
  } else {
    SecondTable(ps, std, it);
    if (slot == U_NECKLACE) NecklaceTable(ps, std);
    if (slot > U_NECKLACE) {
      ThirdTable(ps, std);
      Holiness(rec, std.Source);
    }
  }
}

}  // namespace

void BodyHide(TBaseObject& o) {
  o.m_wStatusTimeArr[kHideStatus] = kHideMs;
  o.m_dwStatusArrTick[kHideStatus] = static_cast<std::int64_t>(GetTickCount64());
  o.m_boHideMode = true;
  o.m_boMoveClearHide = false;
  o.m_boTransparent = false;
}

void TBody::RecalcAbilitys() {
  if (!OwnerValid()) return;
  TBaseObject& o = *m_baseObj->OwnerObject();
  TBodyPowers& p = m_baseObj->BodyPowers();
  TBodyPass ps{o, p, o.Abil()};
  p.m_boHpMp = p.m_boFastTrain = p.m_boProbeNecklace = p.m_boTeleport = false;
  o.m_boParalysis = o.m_boRevival = o.m_boNoAC = o.m_boNoMAC = false;
  p.m_boAngryRing = false;
  o.m_boMagicShield = false;
  p.m_boMuscleRing = false;
  if (o.m_wStatusArrValue3[kChangeModeUnParalysis].nTime <= 0) o.m_boUnParalysis = false;
  if (o.m_wStatusArrValue3[kChangeModeUnSilence].nTime <= 0) o.m_boUnSilence = false;
  if (o.m_wStatusArrValue3[kChangeModeUnSettle].nTime <= 0) o.m_boUnSettle = false;
  p.m_boSupermanItem = p.m_boExpItem = false;
  o.m_boPowerItem = o.m_boUnMagicShield = o.m_boUnRevival = false;
  p.m_boNoDropItem = p.m_boNoDropUseItem = false;
  o.m_boHideMode = false;
  p.m_boRecallSuite = p.m_bospirit = p.m_boSmashSet = p.m_boHwanDevilSet = p.m_boPuritySet = false;
  p.m_boFiveStringSet = p.m_boMundaneSet = p.m_boNokChiSet = p.m_boTaoBuSet = false;
  p.m_nMoXieSuite = 0;
  o.m_nHongMoSuite = 0;
  ps.ab.m_nIncHp = p.m_nBaseIncHp;
  ps.ab.m_nIncMp = p.m_nBaseIncMp;
  // The exp and power items are summed afresh by every pass.
  ps.ab.m_rExpItem = 0;
  ps.ab.m_rPowerItem = 0;
  p.m_TemAbil = TAddAbility{};
  p.m_boHatShowName = false;

  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  TAddAbility rec;
  const TItemExAbil& exAbil = g_ItemExAbil();
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    TUserItem* it = page[s].get();
    if (!it) continue;
    const TItem* std = it->GetDura() > 0 ? StdOf(it) : nullptr;
    if (std) {
      rec = TAddAbility{};
      ApplySlot(ps, s, *it, *std, rec);
    }
    // Reading the blessing leaves an empty group 11 on an item without one.
    TItemExtAbilObj* bless = exAbil.GetItemFragment(*it, false);
    if (!std) continue;
    if (bless) {
      auto* first = bless->Attrs.At<TExAbilRecObj>(0);
      rec.MULFrag(100 - (first ? first->nValue : 0));
    }
    o.m_AddAbil.ADDOper(rec);
  }
  const TUserItem* hat = page[U_DOULI].get();
  const TItem* hatStd = StdOf(hat);
  if (hatStd && hat->GetwIndex() > 0 && hat->GetDura() > 0 && hatStd->Source == 0) p.m_boHatShowName = true;

  if (ps.Complete(kSetMoXie)) p.m_nMoXieSuite += 50;
  if (ps.Complete(kSetRecall)) p.m_boRecallSuite = true;
  if (ps.Complete(kSetSpirit)) p.m_bospirit = true;
  if (ps.Complete(kSetHongMo)) o.m_AddAbil.wHitPoint += 2;
  if (ps.Complete(kSetSmash)) p.m_boSmashSet = true;
  if (ps.Complete(kSetHwan)) p.m_boHwanDevilSet = true;
  if (ps.Complete(kSetPurity)) p.m_boPuritySet = true;
  if (ps.Complete(kSetFive)) p.m_boFiveStringSet = true;
  if (ps.Complete(kSetMundane)) p.m_boMundaneSet = true;
  if (ps.Complete(kSetNokChi)) p.m_boNokChiSet = true;
  if (ps.Complete(kSetTaoBu)) p.m_boTaoBuSet = true;
}

void TBody::GetAccessory(const TUserItem& it, TAddAbility& r) {
  r.wAC2 += it.IntVal(0);
  r.wMAC2 += it.IntVal(1);
  r.wDC2 += it.IntVal(2);
  r.wMC2 += it.IntVal(3);
  r.wSC2 += it.IntVal(4);
  r.btLuck = static_cast<std::int8_t>(r.btLuck + it.IntVal(5));
  r.wHitPoint += it.IntVal(6);
  r.wSpeedPoint += it.IntVal(7);
  r.nHitSpeed += static_cast<std::int32_t>(it.IntVal(8));
  r.wAntiMagic += it.IntVal(9);
  r.wAntiPoison += it.IntVal(10);
  r.wHealthRecover += it.IntVal(11);
  r.wSpellRecover += it.IntVal(12);
  r.wPoisonRecover += it.IntVal(13);
  r.nDecHitRate += it.IntVal(20);
  r.nDecMagRate += it.IntVal(21);
  r.nIgnoreDef += it.IntVal(22);
  r.nReboundHurt += it.IntVal(23);
  r.nHPPercent += it.IntVal(24);
  r.nMPPercent += it.IntVal(25);
  r.nBZRate += it.IntVal(26);
  r.btUndead = static_cast<std::uint8_t>(r.btUndead + it.IntVal(27));
  r.btWeaponStrong += it.IntVal(28);
  r.btUnLuck = static_cast<std::int8_t>(r.btUnLuck + it.IntVal(29));
  r.nBjPowerRate += it.IntVal(30);
  r.nBjPowerPoint += it.IntVal(31);
  r.nAttAddRate += it.IntVal(32);
  r.wHP += it.IntVal(40);
  r.wMP += it.IntVal(41);
  r.nComfort = static_cast<std::uint8_t>(r.nComfort + it.IntVal(104));
  r.nNewMaxWearWeight += static_cast<std::int32_t>(it.IntVal(105));
  r.nNewMaxHandWeight += static_cast<std::int32_t>(it.IntVal(106));
  r.wAC1 += it.IntVal(107);
  r.wMAC1 += it.IntVal(108);
  r.wDC1 += it.IntVal(109);
  r.wMC1 += it.IntVal(110);
  r.wSC1 += it.IntVal(111);
  for (int key : {17, 34, 35, 63, 75, 98}) {
    const auto v = static_cast<std::uint32_t>(it.GetValue(key));
    const std::uint32_t e = v & 0xFFFF;
    if (e >= 1 && e <= 7) r.m_MacAckAbil[e - 1] += (v >> 16) & 0xFFFF;
  }
  const auto d1 = static_cast<std::uint32_t>(it.GetValue(38));
  const auto d2 = static_cast<std::uint32_t>(it.GetValue(39));
  for (int b = 0; b < 4; ++b) r.m_MacDefAbil[b] += static_cast<std::int8_t>((d1 >> (8 * b)) & 0xFF);
  for (int b = 0; b < 3; ++b) r.m_MacDefAbil[4 + b] += static_cast<std::int8_t>((d2 >> (8 * b)) & 0xFF);
}

void TBody::GetWeaponMag(std::int32_t& nElement, std::int64_t& nValue) {
  nElement = 0;
  nValue = 0;
  if (!OwnerValid()) return;
  if (g_DataConfig->boUseWeaponMac) {
    if (const TUserItem* w = Occupied(U_WEAPON)) {
      const auto v = static_cast<std::uint32_t>(w->GetValue(kValElement));
      nElement = static_cast<std::int32_t>(v & 0xFF);
      nValue = (v >> 16) & 0xFFFF;
      if (const TItem* std = StdOf(w)) {
        if (nElement == 0) nElement = std->nMcType;
        nValue += std->nMacValue;
      }
    }
  }
  const std::int64_t* total = m_baseObj->OwnerObject()->Abil().m_MacAckAbil;
  if (nElement >= 1 && nElement <= 7) {
    nValue = total[nElement - 1];
  } else if (nElement == 0) {
    for (int e = 1; e <= 7; ++e) {
      if (total[e - 1] > nValue) {
        nElement = e;
        nValue = total[e - 1];
      }
    }
  }
}

std::int64_t TBody::getAllStartCount() {
  if (!OwnerValid()) return 0;
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  std::int64_t n = 0;
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    const TUserItem* it = page[s].get();
    if (it && it->GetwIndex() > 0 && it->GetDura() <= it->DuraMax) n += it->GetAddValue(kAddStars);
  }
  return n;
}

std::int32_t TBody::GetStarCountFrmPos(int slot) {
  if (!BodySlotInRange(slot)) return 0;
  std::lock_guard g(m_Lock);
  const TUserItem* it = UseItem(slot);
  if (!it || it->GetwIndex() == 0 || it->GetMakeIndex() == 0 || it->GetsMakeIndex().empty()) return 0;
  return it->GetAddValue(kAddStars);
}

}  // namespace quarn
