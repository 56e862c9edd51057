// The script view of a player object.

#include "engine/MsgManage.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "world/abil/MyAbil.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/use/PlayDiyMsg.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

// Adapter that lets the script interpreter work on a TPlayObject. Most methods forward to one
// field or method of the player, and those returning a reference let the caller write the player's
// own field. It keeps nothing but a plain pointer, so it must not outlive the player, and apart
// from IsValid its methods dereference that pointer untested.
class TPlayScriptPlayer final : public IScriptPlayer {
 public:
  explicit TPlayScriptPlayer(TPlayObject* p) : m_p(p) {}

  bool IsValid() override { return ValidPlayer(m_p); }
  std::string Name() override { return m_p->m_sCharName; }
  IWorldPlayer* WorldPlayer() override { return m_p; }
  TEnvirnoment* Envir() override { return m_p->m_PEnvir; }
  std::string IdentText() override { return LuaIdentText(m_p->FStru); }
  IWorldNpc*& NPC() override { return m_p->m_NPC; }
  const void*& Script() override { return m_p->m_Script; }
  std::int32_t& ScriptGotoCount() override { return m_p->m_nScriptGotoCount; }
  std::string& ScriptCurrLable() override { return m_p->m_sScriptCurrLable; }
  std::string& ScriptGoBackLable() override { return m_p->m_sScriptGoBackLable; }
  std::int32_t QuestFlag(std::int32_t n) override { return m_p->GetQuestFalgStatus(n); }
  IPlayerVarStore* Vars() override { return &m_p->Vart(); }
  IVarActor* VarActor() override { return m_p->VarActor(); }
  void ClearSysVar(bool boSave) override { m_p->Vart().ClearSysVar(boSave); }
  bool OffLinePlay() override { return m_p->OffLine(); }
  void SendPage(IWorldNpc* npc, std::int32_t nNpcIdx, const std::string& sText, const std::string& sJson) override {
    // Only the JSON form goes into the message; the plain text is kept on the player in
    // m_NPCSayMsg.
    m_p->SendMerchantSayMsg(npc, nNpcIdx, sJson);
    m_p->m_NPCSayMsg = sText;
    m_p->m_boRedPointSendNow = true;
  }
  void ProcessDiyMsg(const std::string& sEvent, const std::string& sJson) override {
    ReportPlayerDiyMsg(*m_p, sEvent, sJson);
  }
  void SetLuaResult(const TScriptValue& v) override { m_p->SetLuaResult(v); }
  bool& ChangeItemNameFlag() override { return m_p->m_boChangeItemNameFlag; }
  TUserItem* UseItem(int slot) override { return m_p->Bodyt().UseItem(slot); }
  void SendUpdateItem(const TUserItem& item) override {
    // A body without an owner sends nothing.
    if (IBodyOwner* o = m_p->Bodyt().Owner()) o->SendUpdateItem(item);
  }
  void EndTempStatusAndAppear(int n) override {
    // An index outside the status array, or a status that is not running (nTime of 0 or less),
    // returns before the hide flags are touched, so a player hidden for another reason stays
    // hidden.
    if (n < 0 || n >= static_cast<int>(m_p->m_wStatusTempTimeArr.size())) return;
    TStatusTempInfo& st = m_p->m_wStatusTempTimeArr[static_cast<std::size_t>(n)];
    if (st.nTime <= 0) return;
    // The time becomes the current tick, not 0, so the entry still counts as running by the test
    // above.
    st.nTime = static_cast<std::int64_t>(GetTickCount64());
    // All three hide flags are cleared before SMAppearAll, so the player is no longer marked
    // hidden when that call runs.
    m_p->m_boObMode = false;
    m_p->m_boHideModeEX = false;
    m_p->m_boHideMode = false;
    m_p->SMAppearAll();
  }
  // ---- target words ----
  TBaseObject* OtherMonster() override {
    // m_Otherbject is the one slot behind OtherMonster, OtherPlayer and SetOtherObject. ValidCret
    // comes first so that CheckMon is not called on a pointer that fails it.
    TBaseObject* o = m_p->m_Otherbject;
    return ValidCret(o) && o->CheckMon() ? o : nullptr;
  }
  IWorldPlayer* OtherPlayer() override { return LivePlayer(m_p->m_Otherbject); }
  IWorldPlayer* PosePlayer() override { return LivePlayer(m_p->GetPoseCreate(true)); }
  // Tests CheckHero where LivePlayer would test CheckPlayer, which is why it does not go through
  // that helper.
  IWorldPlayer* HeroPlayer() override {
    TPlayObject* h = m_p->m_HeroObject;
    return ValidCret(h) && h->CheckHero() ? h : nullptr;
  }
  // The way back from hero to owner: for a player that is not a hero the answer is null and
  // m_Master is not looked at.
  IWorldPlayer* MasterPlayer() override { return m_p->CheckHero() ? LivePlayer(m_p->m_Master) : nullptr; }
  void SetOtherObject(IScriptPlayer* other) override {
    // A null argument, or a player that is no TPlayObject, leaves the earlier target in place, so
    // this call cannot clear it.
    IWorldPlayer* w = other ? other->WorldPlayer() : nullptr;
    if (TPlayObject* o = w ? w->AsPlayObject() : nullptr) m_p->m_Otherbject = o;
  }

  // ---- quest state ----
  void SetQuestFlag(std::int32_t n, std::int32_t v) override { m_p->SetQuestFlagStatus(n, v); }
  std::int32_t QuestUnitOpen(std::int32_t n) override { return m_p->GetQuestUnitOpenStatus(n); }
  void SetQuestUnitOpen(std::int32_t n, std::int32_t v) override { m_p->SetQuestUnitOpenStatus(n, v); }
  std::int32_t QuestUnit(std::int32_t n) override { return m_p->GetQuestUnitStatus(n); }
  void SetQuestUnit(std::int32_t n, std::int32_t v) override { m_p->SetQuestUnitStatus(n, v); }

  // ---- abilities and standing ----
  std::uint16_t Level() override { return m_p->Abil().GetLevel(); }
  void SetLevel(std::uint16_t v) override { m_p->Abil().SetLevel(v); }
  // Takes the level from before the change, so a caller has to read Level() before SetLevel; going
  // from 10 to 12 passes 10.
  void HasLevelUp(std::int32_t nOldLevel) override { m_p->HasLevelUp(nOldLevel); }
  std::int64_t Exp() override { return m_p->Abil().m_Abil.Exp; }
  // Stored as given; no comparison with MaxExp and no level change happens here.
  void SetExp(std::int64_t v) override { m_p->Abil().m_Abil.Exp = v; }
  std::int64_t MaxExp() override { return m_p->Abil().m_Abil.MaxExp; }
  std::int32_t PkPoint() override { return m_p->Abil().m_nPkPoint; }
  void SetPkPoint(std::int32_t v) override { m_p->SetPkPointAndColor(v); }
  std::string Account() override { return m_p->m_sUserID; }
  std::string IPaddr() override { return m_p->m_sIPaddr; }
  // The name counts only while m_MyGuild is set, so a name left in m_sGuildName without a guild
  // reads as empty.
  std::string GuildName() override { return m_p->m_MyGuild ? m_p->m_sGuildName : std::string(); }

  // ---- script results and switches ----
  void SetRandomNo(std::int32_t v) override { m_p->m_nRandomNo = v; }
  void SetStopFlag() override { m_p->m_StopFlag = true; }
  void SetOutValue(std::int32_t v) override {
    // Flag and value are set together. SetHasOutValue(false) drops only the flag and leaves the
    // old number, so a reader must test the flag first.
    m_p->m_QfHasOutValue = true;
    m_p->m_QfOutValue = v;
  }
  void SetHasOutValue(bool b) override { m_p->m_QfHasOutValue = b; }
  void ClearDelayTime(const std::string& sLabel) override { m_p->ClearDelayTime(sLabel); }
  void SendNpcClose(const std::string& sNpcUserID) override { m_p->SendNpcClose(sNpcUserID); }
  void SendDefMessage(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                      std::int64_t nSeries, const std::string& sText) override {
    m_p->SendDefMessage(wIdent, nRecog, nParam, nTag, nSeries, sText);
  }
  void SetTempAbil(int idx, std::int64_t value, std::uint32_t untilUnix) override {
    m_p->SetTempAbil(idx, value, untilUnix);
  }
  void SysMsg(const std::string& sMsg) override { m_p->SysMsgEx(sMsg, c_Green, t_Hint, 0); }
  void ScriptDie(bool boNoItem, TBaseObject* hiter) override {
    // Both settings are made before Die so that they are in place while it runs. A false boNoItem
    // or a null hiter leaves the player's present value alone and does not reset it.
    if (boNoItem) m_p->m_boNoItem = true;
    if (hiter) m_p->SetLastHiter(hiter);
    m_p->Die();
  }
  void SetKickFlag(std::uint8_t code) override { m_p->m_boKickFlag.store(code); }

  void QueueMsg(TBaseObject* sender, std::int32_t wIdent, std::int64_t nParam1, std::int64_t nParam2,
                std::int64_t nParam3) override {
    // The fixed 0 fills the slot right after the ident, so nParam1 to nParam3 land in the three
    // slots behind it; the text is empty.
    m_p->uMsg->SendMsg(sender, wIdent, 0, nParam1, nParam2, nParam3, {});
  }

 private:
  // Gives the object as a player, or null when it is null, fails ValidCret or is not a player. The
  // order matters: CheckPlayer is a call on the object and must follow the validity test.
  static IWorldPlayer* LivePlayer(TBaseObject* o) {
    if (!ValidCret(o) || !o->CheckPlayer()) return nullptr;
    return dynamic_cast<IWorldPlayer*>(o);
  }
  TPlayObject* m_p;
};

}  // namespace

// Picks the view for a player. An object that already is an IScriptPlayer is used directly and
// stays the property of its owner; a TPlayObject gets a new adapter, remembered in m_own as well.
// A null player, or one of neither kind, gets no view.
TScriptPlayerRef::TScriptPlayerRef(IWorldPlayer* p) {
  if (!p) return;
  if (auto* sp = dynamic_cast<IScriptPlayer*>(p)) {
    m_p = sp;
  } else if (TPlayObject* po = p->AsPlayObject()) {
    m_own = new TPlayScriptPlayer(po);
    m_p = m_own;
  }
}

// Deletes only the adapter made here; a borrowed view has no m_own, and deleting null does
// nothing. A pointer from get() to an adapter is therefore dead once the ref leaves scope.
TScriptPlayerRef::~TScriptPlayerRef() { delete m_own; }

}  // namespace quarn
