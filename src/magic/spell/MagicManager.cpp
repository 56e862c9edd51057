/*
 * Carries one spell cast from refusal checks to training, with a TSpellCast on the stack as the
 * only state passed between stages. DoSpell fills that record, and its local target is a reference
 * into it, so a corrected or dropped target is what the branch and MakeFireMsg later see. Built-in
 * ids go through a table of function pointers indexed by id, while higher ids go to a separately
 * installed caster object. Both the table and that object must be in place before the first cast.
 * The two Make functions turn the record into message text and rely on DoSpell having checked the
 * pointers.
 */
#include "magic/spell/MagicManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/CharMagicSpell.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

std::atomic<TMagicManager*> MagicManager{nullptr};

namespace {

// Held as a plain pointer that nothing here deletes, so the installed object must outlive the
// casts that use it. While it is null, a custom magic ends with false, after its start message and
// script hooks have already gone out.
std::atomic<ICustomMagicCaster*> g_CustomMagicCaster{nullptr};

constexpr std::int32_t kWarrSkills[] = {3, 4, 7, 12, 25, 26, 34, 35, 103, 138, 1056, 1066};
// Levels 0 to 9 can train. The bound also protects the TrainLevel lookup in DoSpell, which uses
// the level as its index.
constexpr std::int32_t kMaxTrainLevel = 10;
constexpr std::uint32_t kSpellDelayMs = 100;
// Longer than kSpellDelayMs, so a delayed fire message falls due after the delayed start message
// of the same cast.
constexpr std::uint32_t kFireDelayMs = 300;
constexpr std::uint32_t kLevelExpDelayMs = 1000;

bool LiveCret(const TBaseObject* o) { return o != nullptr && ValidCret(o); }

std::string Label(const char* fmt, std::int32_t id) { return std::string(fmt) + std::to_string(id); }

// The caster's scripted effect id for a magic, or 0.
std::int32_t ScriptEffectId(const TBaseObject* caster, std::int32_t nMagicId) {
  // Other creatures have no scripted effects and get 0, which MakeSpellStart reads as "use the
  // magic's own id".
  if (!(caster->CheckPlayer() || caster->CheckHero())) return 0;
  const IPlayerCore* p = caster->PlayerCore();
  if (!p) return 0;
  const TParamInfo* e = p->MagicArrEffect(nMagicId);
  return e && e->nParam1 > 0 ? e->nParam1 : 0;
}

}  // namespace

void SetCustomMagicCaster(ICustomMagicCaster* caster) { g_CustomMagicCaster.store(caster); }

bool TMagicManager::IsWarrSkill(std::int32_t wMagIdx) {
  for (std::int32_t id : kWarrSkills)
    if (id == wMagIdx) return true;
  return false;
}

// Writes the table without a lock, so it must not run alongside casts. A second call for the same
// id replaces the first branch, and an id outside 0..1200 is logged and ignored.
void TMagicManager::SetBranch(std::int32_t nMagicId, TSpellBranch fn) {
  if (nMagicId < 0 || nMagicId > kMaxBuiltinMagicId) {
    OutErrorLog("[TMagicManager] branch for magic id out of range: " + std::to_string(nMagicId));
    return;
  }
  m_Branches[static_cast<std::size_t>(nMagicId)] = fn;
}

// Null means either an id out of range or a slot never filled; DoSpell treats both as a spell
// without a branch.
TSpellBranch TMagicManager::Branch(std::int32_t nMagicId) const {
  if (nMagicId < 0 || nMagicId > kMaxBuiltinMagicId) return nullptr;
  return m_Branches[static_cast<std::size_t>(nMagicId)];
}

// Needs a caster, a magic and its MagicInfo, none of which is checked here. A scripted effect
// takes the place of the magic id and is also sent by itself: magic 22 with effect 305 gives
// wMagicId 305 and nScriptEffect 305, without one 22 and 0.
std::string TMagicManager::MakeSpellStart(const TSpellCast& cast) {
  const TBaseObject& c = *cast.PlayObject;
  const TMagic& m = *cast.UserMagic->MagicInfo;
  const std::int32_t effect = ScriptEffectId(&c, m.wMagicID);
  TCharMagicSpell rec;
  rec.sUserID = c.m_sUserID;
  rec.btDir = c.m_btDirection;
  rec.wMagicId = effect != 0 ? effect : m.wMagicID;
  rec.btEffect = m.btEffect;
  rec.nTargetX = cast.nTargetX;
  rec.nTargetY = cast.nTargetY;
  rec.nScriptEffect = effect;
  return EncodeCharMagicSpell(rec);
}

namespace {

// The one-target list around its id.
constexpr std::string_view kOneTargetHead = R"({"Targets":[{"TargetId":")", kOneTargetTail = R"("}]})";

// Ids are numbers or plain ASCII names: written as they are, without a
// JSON document for each cast; any other id goes through the JSON writer
// (escapes, invalid UTF-8 replaced).
bool PlainTargetId(std::string_view sUserID) {
  // Bytes of 0x80 and above fail on either signedness of char: they are negative when signed and
  // above 0x7E when unsigned.
  return std::all_of(sUserID.begin(), sUserID.end(),
                     [](char ch) { return ch >= 0x20 && ch <= 0x7E && ch != '"' && ch != '\\'; });
}

}  // namespace

std::string OneTargetList(std::string_view sUserID) {
  if (!PlainTargetId(sUserID)) {
    nlohmann::ordered_json j;
    j["Targets"] = nlohmann::ordered_json::array({{{"TargetId", std::string(sUserID)}}});
    // The replace handler matters because the default one throws on invalid UTF-8, which would
    // abort the cast from inside MakeFireMsg.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  std::string out;
  out.reserve(kOneTargetHead.size() + sUserID.size() + kOneTargetTail.size());
  out.append(kOneTargetHead).append(sUserID).append(kOneTargetTail);
  return out;
}

// A list already filled by the branch wins; only an empty one is built from the current target.
// With bTargetShow off the receiver gets target id "0" and cell 0,0, so the real aim is not
// disclosed.
std::string TMagicManager::MakeFireMsg(TSpellCast& cast) {
  TBaseObject& c = *cast.PlayObject;
  const TMagic& m = *cast.UserMagic->MagicInfo;
  TMagicFireParts f;
  f.sTargetID[0] = cast.sTargetlst;
  if (cast.sTargetlst.empty() && LiveCret(cast.TargeTBaseObject)) {
    const std::string_view id = cast.bTargetShow ? std::string_view(cast.TargeTBaseObject->m_sUserID) : "0";
    if (PlainTargetId(id)) {
      // the list's text written in its three pieces, not joined first
      f.sTargetID[0] = kOneTargetHead;
      f.sTargetID[1] = id;
      f.sTargetID[2] = kOneTargetTail;
    } else {
      cast.sTargetlst = OneTargetList(id);
      f.sTargetID[0] = cast.sTargetlst;
    }
  }
  IPlayerCore* p = c.PlayerCore();
  f.sUserID = c.m_sUserID;
  f.boOnlyMagicID = false;
  f.boHaveDir = true;
  f.btDir = c.m_btDirection;
  f.wMagicId = p ? p->GetMagicEffect(m.wMagicID) : m.wMagicID;
  f.btEffect = m.btEffect;
  f.btEffectType = m.btEffectType;
  f.nTargetX = cast.bTargetShow ? cast.nTargetX : 0;
  f.nTargetY = cast.bTargetShow ? cast.nTargetY : 0;
  f.nDefMode = cast.nMode;
  f.Param1 = cast.lvParam1;
  return MagicFireText(f);
}

// nRes_Power is written only when the cast reaches its last stage, so callers must not read it
// after a refusal or a failed branch.
bool TMagicManager::DoSpell(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t nTargetX,
                            std::int32_t nTargetY, TBaseObject* TargeTBaseObject, std::int64_t& nRes_Power,
                            std::uint8_t btReleaseMagic) {
  if (PlayObject == nullptr || UserMagic == nullptr || UserMagic->MagicInfo == nullptr) return false;
  TBaseObject& caster = *PlayObject;
  const TMagic& magic = *UserMagic->MagicInfo;
  const std::int32_t nMagicId = magic.wMagicID;

  // 1. refusals: warrior skills, an aimed cell out of range, and a target
  //    that is not on the caster's map or stands beyond the cast's reach
  if (IsWarrSkill(UserMagic->wMagIdx)) return false;
  const TGameConfig* cfg = g_DataConfig.Get();
  // Without a loaded configuration the range is 0 and only the caster's own cell can be aimed at.
  // With 10, a caster at x 50 reaches x 60 but not 61.
  const std::int32_t rage = cfg ? cfg->nMagicAttackRage : 0;
  if (std::abs(nTargetX - caster.m_nCurrX) > rage || std::abs(nTargetY - caster.m_nCurrY) > rage) return false;
  // A target that is no longer valid turns the cast into one at the cell instead of refusing it.
  // This must come before the reach test, which dereferences the pointer.
  if (TargeTBaseObject != nullptr && !LiveCret(TargeTBaseObject)) TargeTBaseObject = nullptr;
  if (TargeTBaseObject != nullptr) {
    // The magic's own range can only widen the reach: with a setting of 10, an own range of 14
    // gives 14 and one of 7 still gives 10.
    const std::int32_t reach = std::max(rage, magic.GetActRange(rage));
    if (TargeTBaseObject->m_PEnvir != caster.m_PEnvir ||
        std::abs(TargeTBaseObject->m_nCurrX - caster.m_nCurrX) > reach ||
        std::abs(TargeTBaseObject->m_nCurrY - caster.m_nCurrY) > reach) {
      OutDebugLog("[TMagicManager.DoSpell] far or foreign target refused: " + caster.m_sCharName + " magic " +
                  std::to_string(nMagicId) + " target " + TargeTBaseObject->m_sCharName);
      return false;
    }
  }

  TSpellCast cast;
  cast.Manager = this;
  cast.PlayObject = PlayObject;
  cast.UserMagic = UserMagic;
  cast.nTargetX = nTargetX;
  cast.nTargetY = nTargetY;
  cast.TargeTBaseObject = TargeTBaseObject;
  cast.btReleaseMagic = btReleaseMagic;

  // 2. announce the cast
  if (btReleaseMagic != 1) {
    // Built before the target is corrected, so onlookers get the cell as it was aimed.
    std::string rec = MakeSpellStart(cast);
    if (SkillCfg(SKILL_NBCLOAK, 2, 4) == 1 && caster.m_boHideModeEX)
      caster.Msg().SendDelayMsg(PlayObject, RM_SPELLDELAY, 0, btReleaseMagic, 0, 0, rec, kSpellDelayMs);
    else
      caster.Msg().SendRefMsgCoded(RM_SPELL, 0, btReleaseMagic, 0, 0, std::move(rec));
  }

  // 3. a player or NPC aimed at on a shared cell: the first attackable creature there
  TBaseObject*& target = cast.TargeTBaseObject;
  if (LiveCret(target) && (target->CheckNpc() || target->CheckPlayer()) && caster.m_PEnvir) {
    std::vector<TCellCreature*> list;
    // A count of one is the target alone, with nobody to switch to. If no creature on the cell
    // qualifies, the original target stays; the aimed coordinates are not changed either way.
    if (caster.m_PEnvir->GeTBaseObjects(target->m_nCurrX, target->m_nCurrY, true, list) > 1) {
      for (TCellCreature* o : list) {
        auto* b = static_cast<TBaseObject*>(o);
        if (LiveCret(b) && !b->CheckNpc() && caster.IsProperTarget(b)) {
          target = b;
          break;
        }
      }
    }
  }

  // 4.-6. script hooks; their results do not cancel the cast
  IPlayerCore* player = caster.PlayerCore();
  // The id is appended to the label, so magic 22 calls "@MagSelfFunc22".
  if (player) player->FuncNpcCall(Label("@MagSelfFunc", nMagicId));
  if (LiveCret(target) && target != PlayObject) {
    if (caster.IsProperTarget(target)) target->SetLastHiter(PlayObject);
    if (target->CheckPlayer()) {
      if (player) player->FuncNpcCallArgs(Label("@MagTagFunc", nMagicId), {target->m_sUserID});
      if (nMagicId >= kMaxBuiltinMagicId)
        if (IPlayerCore* tp = target->PlayerCore())
          tp->FuncNpcCallArgs(Label("@MagTagFuncEx", nMagicId), {target->m_sUserID});
    } else if (player) {
      player->FuncNpcCallArgs(Label("@MagMonFunc", nMagicId), {target->m_sUserID});
    }
  }
  if (LiveCret(target) && target->CheckMon() && caster.CheckPlayer() && player && caster.m_PEnvir &&
      !caster.m_PEnvir->Flag.sHitMonQf.empty()) {
    const std::string& qf = caster.m_PEnvir->Flag.sHitMonQf;
    std::size_t start = 0;
    // Splits the map's label list at '|' and skips empty pieces: "A||B" calls A and then B. At the
    // last piece, at equals the size, so start moves past it and the loop ends.
    while (start <= qf.size()) {
      std::size_t at = qf.find('|', start);
      if (at == std::string::npos) at = qf.size();
      if (at > start) player->FuncNpcCall(qf.substr(start, at - start));
      start = at + 1;
    }
  }

  // 7. a dead target is dropped, except for the revival spell
  if (LiveCret(target) && target->m_boDeath && UserMagic->wMagIdx != SKILL_RELIEVE) target = nullptr;

  if (nMagicId > kMaxBuiltinMagicId) {
    // 8. custom magics
    cast.boUseCustom = true;
    ICustomMagicCaster* cm = g_CustomMagicCaster.load();
    if (!cm) return false;
    // The answer lands in boTrain and so decides both whether the skill may train and what DoSpell
    // returns.
    cast.boTrain = cm->DoSpellCustomMagic(PlayObject, UserMagic, cast.nTargetX, cast.nTargetY, target, btReleaseMagic);
  } else {
    // 9. the built-in branch
    cast.leup = player ? player->GetMagicLevelUpValue(UserMagic) : 1.0;
    // A spell without a branch still counts as cast: boSpellFire defaults to true, so the fire
    // message goes out, and boTrain stays false, so nothing trains.
    if (TSpellBranch fn = Branch(nMagicId)) fn(cast);
    // 10. a failed branch
    if (cast.boSpellFail) {
      if (LiveCret(target)) target->m_LastHiter = nullptr;
      // Leaving here skips the fire message, the training and the power result.
      return false;
    }
    // 11. the fire message
    if (cast.boSpellFire) {
      std::string fire = MakeFireMsg(cast);
      if (nMagicId == SKILL_NBCLOAK && SkillCfg(SKILL_NBCLOAK, 2, 4) == 1)
        caster.Msg().SendDelayMsg(PlayObject, RM_MAGICFIREDELAY, 0, btReleaseMagic, 0, 0, fire, kFireDelayMs);
      else
        caster.Msg().SendRefMsgCoded(RM_MAGICFIRE, 0, btReleaseMagic, 0, 0, std::move(fire));
    }
  }

  // 12. training
  const std::int32_t lv = UserMagic->btLevel;
  // The level bound has to stay ahead of the TrainLevel reads. A TrainLevel entry of 0 marks a
  // level that cannot train, and otherwise the caster's own level must have reached the entry.
  if (player && lv < kMaxTrainLevel && magic.TrainLevel[lv] > 0 && cast.boTrain &&
      magic.TrainLevel[lv] <= static_cast<std::int32_t>(caster.Abil().GetLevel())) {
    player->TrainSkill(UserMagic, 1 + GameRandom(3));
    if (!player->CheckMagicLevelup(UserMagic) && player->SendMagicLevelup(UserMagic))
      caster.Msg().SendDelayMsg(PlayObject, RM_MAGIC_LVEXP, nMagicId, UserMagic->btLevel, UserMagic->btLevelUp,
                                UserMagic->nTranPoint, "", kLevelExpDelayMs);
  }

  // 13. the result
  nRes_Power = cast.nPower;
  return cast.boUseCustom ? cast.boTrain : true;
}

}  // namespace quarn
