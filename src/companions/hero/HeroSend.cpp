// The hero's messages to its master's client: a hero has no connection of
// its own, so every frame goes through its master's queue, and only while
// the master is a player.
#include <nlohmann/json.hpp>

#include "companions/hero/HeroObject.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "world/abil/MyAbil.h"

namespace quarn {

// Turns the hero's state into client frames and hands them to its master, with MasterPlayer as the
// gate: when it gives null, nothing is sent. Equipment, bag and abilities go out as a header plus
// body through SendSocket, the rest through SendDefMessage. SkillJson serves both the whole skill
// list and a single added skill, so the two differ only in the Name key.
TPlayObject* THeroObject::MasterPlayer() const {
  if (!m_Master || !m_Master->CheckPlayer()) return nullptr;
  return dynamic_cast<TPlayObject*>(m_Master.Get());
}

void THeroObject::SendHeroDefMessage(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam,
                                     std::int64_t nTag, std::int64_t nSeries, std::string_view sMsg) {
  if (TPlayObject* m = MasterPlayer()) m->SendDefMessage(wIdent, nRecog, nParam, nTag, nSeries, sMsg);
}

void THeroObject::SendHeroUseitems() {
  TPlayObject* m = MasterPlayer();
  if (!m) return;
  std::int32_t nCount = 0;
  // ToClient_Buffer fills nCount, so it has to run before the header that carries the count.
  const std::string body = Bodyt().ToClient_Buffer(nCount);
  TDefaultMessage dm = MakeDefaultMsg(SM_SENDHEROUSEITEMS, nCount, 0, 0, 0);
  m->SendSocket(&dm, body);
}

void THeroObject::SendHeroBagItems(bool boRefresh) {
  TPlayObject* m = MasterPlayer();
  // An empty bag sends no frame at all, not a list of zero items.
  if (!m || Bagt().Count() <= 0) return;
  std::int32_t total = 0, from = 0;
  const std::string body = Bagt().ToClient_Buffer(total, from, kHeroBagListMax);
  if (body.empty()) return;
  TDefaultMessage dm = MakeDefaultMsg(SM_HEROBAGITEMS, boRefresh ? 1 : 0, Bagt().Count(), 0, 0);
  m->SendSocket(&dm, body);
}

std::string THeroObject::SkillJson(const TSaveUserMagic& m, const TMagic* def, bool boName) {
  // The ordered type keeps the keys in the order they are written here.
  nlohmann::ordered_json j;
  j["Key"] = m.btKey;
  j["Level"] = m.btLevel;
  j["LevelUp"] = m.btLevelUp;
  j["CurTrain"] = m.nTranPoint;
  j["MagicID"] = m.wMagIdx;
  if (boName) j["Name"] = def ? def->sMagicName : std::string();
  // A skill without a definition still gets the full set of keys, filled from a default TMagic.
  const TMagic none{};
  const TMagic& d = def ? *def : none;
  j["EffectType"] = d.btEffectType;
  j["Effect"] = d.btEffect;
  j["Spell"] = d.wSpell;
  j["Power"] = d.wPower;
  // The key numbers start at 1: TrainLevel[0] goes out as TrainLevel1.
  for (int i = 0; i < 4; ++i) j["TrainLevel" + std::to_string(i + 1)] = d.TrainLevel[i];
  for (int i = 0; i < 4; ++i) j["MaxTrain" + std::to_string(i + 1)] = d.MaxTrain[i];
  j["TrainLv"] = d.btTrainLv;
  j["Job"] = d.btJob;
  j["DefSpell"] = d.btDefSpell;
  j["DefPower"] = d.btDefPower;
  j["DefMaxPower"] = d.btDefMaxPower;
  j["MaxPower"] = d.wMaxPower;
  j["DelayTime"] = d.iSkillCD;
  return j.dump();
}

void THeroObject::SendHeroUseMagic() {
  if (!MasterPlayer()) return;
  std::string body = "[";
  for (std::size_t i = 0; i < m_MagicList.size(); ++i) {
    // A fresh record for each pass keeps one skill's definition from carrying over to the next.
    TUserMagic um;
    MakeUserMagic(m_MagicList[i].wMagIdx, um);
    // The comma goes before each entry but the first; without skills the body is "[]" and the
    // count 0.
    if (i) body += ",";
    body += SkillJson(m_MagicList[i], um.MagicInfo.get(), false);
  }
  body += "]";
  SendHeroDefMessage(SM_SENDHEROMAGIC, 0, 0, 0, static_cast<std::int64_t>(m_MagicList.size()), body);
}

void THeroObject::SendHeroAbility() {
  TPlayObject* m = MasterPlayer();
  if (!m) return;
  TDefaultMessage dm = MakeDefaultMsg(SM_HEROABILITY, 0, 0, 0, 0);
  m->SendSocket(&dm, uAbil->GetAbil(false, m_sUserID));
}

void THeroObject::SendHeroAddMagic(const TSaveUserMagic& skill) {
  // Single changes are held back while the hero is dead; the full lists above have no such test.
  if (m_boDeath || !MasterPlayer()) return;
  TUserMagic um;
  MakeUserMagic(skill.wMagIdx, um);
  SendHeroDefMessage(SM_HEROADDMAGIC, 0, 0, 0, 0, SkillJson(skill, um.MagicInfo.get(), true));
}

void THeroObject::SendHeroDelMagic(std::int32_t nMagIdx) {
  if (m_boDeath || !MasterPlayer()) return;
  SendHeroDefMessage(SM_HERODELMAGIC, nMagIdx, 0, 0, 1, {});
}

void THeroObject::SendHeroUpdateItem(const TUserItem* item) {
  if (!item || m_boDeath || !MasterPlayer()) return;
  SendHeroDefMessage(SM_HEROUPDATEITEM, m_nIdx, 0, 0, 1, UserItemToClient(*item, m_sUserID));
}

void THeroObject::SendHeroRelax() {
  TPlayObject* m = MasterPlayer();
  if (!m) return;
  // Mode, guard tag and lock are read at this moment, so callers change them first and send
  // afterwards.
  m->SendDefMessage(SM_HERORELAX, m->m_btHeroRelax, m->m_boHeroSearchTag ? 1 : 0, m_LockTarget ? 1 : 0, 0, {});
}

}  // namespace quarn
