// The script view of a player object.
#include "engine/MsgManage.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "items/body/Body.h"
#include "items/body/BodyOwner.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

class TPlayScriptPlayer final : public IScriptPlayer {
 public:
  explicit TPlayScriptPlayer(TPlayObject* p) : m_p(p) {}

  bool IsValid() override { return ValidPlayer(m_p); }
  std::string Name() override { return m_p->m_sCharName; }
  IWorldPlayer* WorldPlayer() override { return m_p; }
  TEnvirnoment* Envir() override { return m_p->m_PEnvir; }
  std::string IdentText() override { return m_p->FStru.ToAnsiString(); }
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
    m_p->SendMerchantSayMsg(npc, nNpcIdx, sJson);
    m_p->m_NPCSayMsg = sText;
    m_p->m_boRedPointSendNow = true;
  }
  void ProcessDiyMsg(const std::string& sEvent, const std::string&) override {
    NotPresent("player events", "ProcessDiyMsg " + sEvent);
  }
  void SetLuaResult(const TScriptValue& v) override { m_p->SetLuaResult(v); }
  bool& ChangeItemNameFlag() override { return m_p->m_boChangeItemNameFlag; }
  TUserItem* UseItem(int slot) override { return m_p->Bodyt().UseItem(slot); }
  void SendUpdateItem(const TUserItem& item) override {
    if (IBodyOwner* o = m_p->Bodyt().Owner()) o->SendUpdateItem(item);
  }
  void EndTempStatusAndAppear(int n) override {
    if (n < 0 || n >= static_cast<int>(m_p->m_wStatusTempTimeArr.size())) return;
    TStatusTempInfo& st = m_p->m_wStatusTempTimeArr[static_cast<std::size_t>(n)];
    if (st.nTime <= 0) return;
    st.nTime = static_cast<std::int64_t>(GetTickCount64());
    m_p->m_boObMode = false;
    m_p->m_boHideModeEX = false;
    m_p->m_boHideMode = false;
    m_p->SMAppearAll();
  }
  void QueueMsg(TBaseObject* sender, std::int32_t wIdent, std::int64_t nParam1, std::int64_t nParam2,
                std::int64_t nParam3) override {
    m_p->uMsg->SendMsg(sender, wIdent, 0, nParam1, nParam2, nParam3, {});
  }

 private:
  TPlayObject* m_p;
};

}  // namespace

TScriptPlayerRef::TScriptPlayerRef(IWorldPlayer* p) {
  if (!p) return;
  if (auto* sp = dynamic_cast<IScriptPlayer*>(p)) {
    m_p = sp;
  } else if (TPlayObject* po = p->AsPlayObject()) {
    m_own = new TPlayScriptPlayer(po);
    m_p = m_own;
  }
}

TScriptPlayerRef::~TScriptPlayerRef() { delete m_own; }

}  // namespace quarn
