// The player as the owner of its worn equipment.
#include "player/PlayBody.h"

#include "engine/startup/Placeholders.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/exabil/ExAbil.h"
#include "items/suit/Suit.h"
#include "player/PlayObject.h"

namespace quarn {

struct TPlayBody final : IBodyOwner {
  explicit TPlayBody(TPlayObject* p) : player(p), body(this) {}

  TPlayObject* player;
  TBodyPowers powers;
  TBody body;

  TBaseObject* OwnerObject() override { return player; }
  bool BodyOwnerValid() override { return !player->IsNonePlayObject(); }
  TBodyPowers& BodyPowers() override { return powers; }
  std::int64_t BodySysVal(std::int32_t nIdx) const override {
    return nIdx >= 0 && nIdx < kSysValCount ? player->m_SysVal[static_cast<std::size_t>(nIdx)] : 0;
  }
  void SendUpdateItem(const TUserItem&) override { player->SendItemSends("SendUpdateItem"); }
  void SendDelItems(const TUserItem&, std::int32_t, bool, std::int32_t) override {
    player->SendItemSends("SendDelItems");
  }
  void SendAbility() override { player->SendItemSends("SendAbility"); }
  void FeatureChanged(std::int32_t, std::int64_t) override {
    NotPresent("player movement, combat and progression", "FeatureChanged");
  }
  void SysMsg(const std::string& sMsg, std::int32_t color, std::int32_t type) override {
    player->SysMsgEx(sMsg, color, type, 0);
  }
  void SysMsgColor(const std::string& sMsg, std::int32_t fColor, std::int32_t /*bColor*/) override {
    player->SysMsgEx(sMsg, fColor, t_Hint, 0);
  }
  void SysMsgHint(std::int32_t) override { player->SendItemSends("SysMsgHint"); }
  void RecalcAbilitys() override { player->RecalcAbilitys(false); }
  void SetRecal() override { player->SetRecal(); }
  void RefShowName() override { player->RefShowName(); }
  std::string GetValueOfName(const std::string&) override {
    NotPresent("script variables", "GetValueOfName");
    return std::string();
  }
  void SetValueOfName(const std::string&, const std::string&) override {
    NotPresent("script variables", "SetValueOfName");
  }
  void FuncNpcCall(const std::string& sLabel, const std::vector<std::string>& args) override {
    player->FuncNpcCallEx(sLabel, args);
  }
  bool FuncNpcCallByStop(const std::string& sLabel, const std::vector<std::string>& args) override {
    return player->FuncNpcCallStop(sLabel, args);
  }
};

void TPlayBodyDelete::operator()(TPlayBody* p) const { delete p; }

TPlayBodyPtr MakePlayBody(TPlayObject* owner) { return TPlayBodyPtr(new TPlayBody(owner)); }

TBody& TPlayObject::Bodyt() { return m_PlayBody->body; }
TBodyPowers& TPlayObject::BodyPowers() { return m_PlayBody->powers; }

void TPlayObject::ForEachSuitAbil(const TAbilPairSink& sink) const {
  for (const TAddAbilInfo* a : m_PlayBody->body.Suit().AbilList()) sink(a->btID, a->nValue);
}

void TPlayObject::ForEachItemExAbil(const TAbilPairSink& sink) const {
  for (const auto& [id, v] : m_PlayBody->body.ExAbil().AbilList()) sink(id, v);
}

void TPlayObject::ForEachPercentAbil(const TAbilPairSink& sink) const {
  for (const TAddAbilInfo* a : m_PlayBody->body.Suit().PerAbilList()) sink(a->btID, a->nValue);
  for (const auto& [id, v] : m_PlayBody->body.ExAbil().PerAbilList()) sink(id, v);
}

void TPlayObject::ApplySuitSpecials() {
  for (std::int32_t n : m_PlayBody->body.Suit().SpeAbilList()) ApplySuitSpecial(n, *this, m_PlayBody->powers);
}

void TPlayObject::DoDamageItems() { m_PlayBody->body.DoDamageItems(); }

}  // namespace quarn
