// The player as the owner of its worn equipment.
#include "player/PlayBody.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/Log.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/exabil/ExAbil.h"
#include "items/suit/Suit.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "player/use/PlayDiyMsg.h"
#include "player/use/PlayUseTexts.h"

namespace quarn {

// Joins one player to its TBody: the body calls back through IBodyOwner, and these overrides pass
// the calls on to the player. It also holds the equipment powers and the stamp of the one-second
// step.
struct TPlayBody final : IBodyOwner {
  // Members are initialised in declaration order, so the player pointer and the powers are ready
  // when the body receives this owner, while lastSecond is not yet set. The body is likewise
  // destroyed before the powers.
  explicit TPlayBody(TPlayObject* p) : player(p), body(this) {}

  TPlayObject* player;
  TBodyPowers powers;
  TBody body;
  Tick lastSecond = 0;

  TBaseObject* OwnerObject() override { return player; }
  bool BodyOwnerValid() override { return !player->IsNonePlayObject(); }
  TBodyPowers& BodyPowers() override { return powers; }
  std::int64_t BodySysVal(std::int32_t nIdx) const override {
    return player->GetSysVal(nIdx);
  }
  void SendUpdateItem(const TUserItem& item) override { player->SendUpdateItem(item, 0); }
  void SendDelItems(const TUserItem& item, std::int32_t nType, bool withHint, std::int32_t) override {
    // The lookup happens only when a hint is wanted, and an item without a definition gives no
    // message.
    player->SendDelItems(item, nType);
    // An item worn down to nothing: the owner is told which one is gone.
    if (const TItem* std = withHint ? TBody::StdOf(&item) : nullptr)
      player->SysMsgEx(StrFormat("《%s》持久力变0，已消失。", std->Name.c_str()), c_Red, t_Hint, 0);
  }
  void SendAbility() override { player->SendAbility(false); }
  void FeatureChanged(std::int32_t nKind, std::int64_t nValue) override {
    player->FeatureChanged(nKind, nValue, 0, false);
  }
  void SysMsg(const std::string& sMsg, std::int32_t color, std::int32_t type) override {
    player->SysMsgEx(sMsg, color, type, 0);
  }
  // The coloured form: the text in the text and background colours given
  // (palette numbers). A hero's line goes to its master in the plain form.
  void SysMsgColor(const std::string& sMsg, std::int32_t fColor, std::int32_t bColor) override {
    if (player->CheckHero()) {
      player->SysMsgEx(sMsg, c_Red, t_Hint, 0);
      return;
    }
    // Nothing is built or sent for an empty text or for a player that is not real, is a dummy or
    // is offline.
    if (sMsg.empty() || player->IsNonePlayObject() || player->IsDummyObject() || player->OffLine()) return;
    nlohmann::ordered_json j;
    j["Msg"] = sMsg;
    j["FColor"] = fColor;
    j["BColor"] = bColor;
    // The replace handler puts a substitute character in place of invalid UTF-8; the default
    // handler would throw on such text.
    player->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  void SysMsgHint(std::int32_t nId) override { player->SysMsgHint(nId); }
  void RecalcAbilitys() override { player->RecalcAbilitys(false); }
  void SetRecal() override { player->SetRecal(); }
  void RefShowName() override { player->RefShowName(); }
  void DiyMsgWeaptonLuck(std::int32_t StdMode, std::int32_t nIdx, std::int32_t oldLuck, std::int32_t newLuck,
                         bool changed) override {
    nlohmann::ordered_json j;
    j["equipment_type"] = StdMode;
    j["equipment_id"] = nIdx;
    j["pre_upgrade_level"] = oldLuck;
    j["after_upgrade_level"] = newLuck;
    j["is_ok"] = changed ? 1 : 0;
    ReportPlayerDiyMsg(*player, "_use_chrism_", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  bool CheckRingL(std::int32_t nSlot) override {
    const TPlayUseSocial& s = PlayUseSocial();
    // The ring check is an optional hook; while it is not installed the answer is false.
    return s.CheckRingL && s.CheckRingL(*player, nSlot);
  }
  bool GetPlayerItemFearture(const std::string& sMakeIndex, std::int32_t& nShape) override {
    return player->GetPlayerItemFearture(sMakeIndex, nShape);
  }
  std::string GetValueOfName(const std::string& sName) override {
    // The namespace must be spelled out: inside this struct the plain name finds the member
    // function, which hides the free one.
    return quarn::GetValueOfName(sName, player->VarActor());
  }
  void SetValueOfName(const std::string& sName, const std::string& sValue) override {
    quarn::SetValueOfName(sName, sValue, player->VarActor());
  }
  void FuncNpcCall(const std::string& sLabel, const std::vector<std::string>& args) override {
    player->FuncNpcCallEx(sLabel, args);
  }
  bool FuncNpcCallByStop(const std::string& sLabel, const std::vector<std::string>& args) override {
    return player->FuncNpcCallStop(sLabel, args);
  }
  // A hero's label runs for its master (the player's script call routes a
  // hero's labels there).
  void MasterFuncNpcCall(const std::string& sLabel) override { player->FuncNpcCallEx(sLabel, {}); }
  // The item goes to the label as scripts take an item object: its identity.
  void FuncNpcCallItem(const std::string& sLabel, const TUserItem& item) override {
    player->FuncNpcCallEx(sLabel, {ItemIdentText(item)});
  }
};

// Defined here because deleting needs the complete type, while the header only declares it.
void TPlayBodyDelete::operator()(TPlayBody* p) const { delete p; }

TPlayBodyPtr MakePlayBody(TPlayObject* owner) { return TPlayBodyPtr(new TPlayBody(owner)); }

TBody& TPlayObject::Bodyt() { return m_PlayBody->body; }
TBodyPowers& TPlayObject::BodyPowers() { return m_PlayBody->powers; }
// Tolerates a player without its body handle and answers false; Bodyt and BodyPowers above
// dereference the handle unchecked, so they need it to be set.
bool TPlayObject::IsSpiritMode() const { return m_PlayBody && m_PlayBody->powers.m_bospirit; }

// Walks the attribute lists from last to first and passes on the pairs of those whose type equals
// nPass. Ids and values are stored as text; 0 is the fallback given for text that does not parse.
void TPlayObject::ForEachScriptAttr(int nPass, const TAbilPairSink& sink) const {
  const auto& lists = m_ScriptAttList.Lists();
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    if (it->nType != nPass) continue;
    for (const auto& [id, value] : it->ValueList)
      sink(static_cast<std::int32_t>(Str_ToInt64(id, 0)), Str_ToInt64(value, 0));
  }
}

// The first entry with this item index wins. When none matches, nShape keeps the value the caller
// gave it.
bool TPlayObject::GetPlayerItemFearture(const std::string& sMakeIndex, std::int32_t& nShape) const {
  for (const TItemChgFeatureInfo& f : m_ChgFeartureList)
    if (f.ItemIndex == sMakeIndex) {
      nShape = f.nShape;
      return true;
    }
  return false;
}

void TPlayObject::ForEachSuitAbil(const TAbilPairSink& sink) const {
  for (const TAddAbilInfo* a : m_PlayBody->body.Suit().AbilList()) sink(a->btID, a->nValue);
}

void TPlayObject::ForEachItemExAbil(const TAbilPairSink& sink) const {
  for (const auto& [id, v] : m_PlayBody->body.ExAbil().AbilList()) sink(id, v);
}

// Suit percentages go first, then those of the extra item abilities. Nothing is merged here, so an
// id present in both reaches the sink twice.
void TPlayObject::ForEachPercentAbil(const TAbilPairSink& sink) const {
  for (const TAddAbilInfo* a : m_PlayBody->body.Suit().PerAbilList()) sink(a->btID, a->nValue);
  for (const auto& [id, v] : m_PlayBody->body.ExAbil().PerAbilList()) sink(id, v);
}

void TPlayObject::ApplySuitSpecials() {
  for (std::int32_t n : m_PlayBody->body.Suit().SpeAbilList()) ApplySuitSpecial(n, *this, m_PlayBody->powers);
}

void TPlayObject::DoDamageItems() { m_PlayBody->body.DoDamageItems(); }

// Prepares the equipment at logon: suit and extra abilities are calculated first, then the time
// away is charged to the items.
void TPlayObject::BodyLogon() {
  TBody& b = m_PlayBody->body;
  b.Suit().CalAbil();
  b.ExAbil().CalAbil();
  // Items that age in real time lose the time the player was away.
  if (m_dLastLogOut > 0) {
    const std::int64_t away = GetUnixTime() - quarn::GetUnixTime(m_dLastLogOut);
    // An hour away counts the items down by 3600 in one call. A zero or negative span, as after
    // the clock was set back, is ignored, and a very long one is capped at INT32_MAX so that the
    // cast cannot overflow.
    if (away > 0) b.CountDown(static_cast<std::int32_t>(std::min<std::int64_t>(away, INT32_MAX)), true);
  }
  // Leaves the item check to the next due RunBodySecond, which clears this flag again.
  b.m_BoNeedCheckBody = true;
}

// The tick from which RunBodySecond will act; its 1000 has to match the limit tested there.
Tick TPlayObject::BodySecondDue() const { return m_PlayBody->lastSecond + 1000; }

// The once-a-second step for worn equipment. A call that comes too early returns without changing
// anything: with a stamp of 5000, tick 5999 does nothing and tick 6000 runs the step.
void TPlayObject::RunBodySecond(Tick now) {
  TPlayBody& pb = *m_PlayBody;
  if (TickSince(now, pb.lastSecond) < 1000) return;
  // On the player's run phase (one after the checks' slots: this step acts
  // a full second after its stamp, they a millisecond later).
  pb.lastSecond = static_cast<Tick>(std::max<std::int64_t>(OnRunPhase(static_cast<std::int64_t>(now), 1000, 1), 0));
  TBody& b = pb.body;
  b.CountDownPages(1, false);
  if (b.m_BoNeedCheckBody) {
    // Cleared before the check runs, so a request raised during the check would survive until the
    // next second.
    b.m_BoNeedCheckBody = false;
    b.CheckCountDownItems();
  }
  // The worn items count down only while the body has its countdown flag set, and the player is
  // marked for recalculation only when CountDown returns true.
  if (b.m_BoBodyCountDown && b.CountDown(1, false)) SetRecal();
  bool changed = false;
  // The stones report through the reference argument, so the health and mana change is announced
  // at most once per step, and not at all when nothing changed.
  b.DoPlayerHMPFrmStone(changed);
  if (changed) HpMpChange();
}

}  // namespace quarn
