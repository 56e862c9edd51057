// Wires the wedding and divorce managers and the title managers into the
// script layer: the environment actions (REQMARRAY, REQDIVORCE,
// INITMARRAY and the text variables), the wedding ring actions, the
// condition reads and the title actions' door.
#include <memory>
#include <string>

#include "chat/CmdGmCommands.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/PlayerOwners.h"
#include "script/actions/WeddingRing.h"
#include "script/conditions/CondReads.h"
#include "social/marriage/DivorceMgr.h"
#include "social/marriage/MarrayKit.h"
#include "social/marriage/MarrayMgr.h"
#include "social/titles/TitleMgr.h"

namespace quarn {

namespace {

// Connects script actions, script conditions and the game master's Test command to the marriage,
// divorce and title managers. WireAppScriptMarriage registers two adapter objects and fills three
// hook tables with small lambdas. The marriage and divorce hooks that need a manager read its
// global pointer at call time, so wiring does not need the managers to exist yet. While a manager
// is null, actions do nothing, conditions answer false and texts come back empty. Title calls take
// no such pointer and go through TitleMgrOf for the player passed in.
class TAppWeddingRing final : public IScriptWeddingRing {
 public:
  void TakeOnRing(TPlayObject& p, std::int32_t nId) override {
    if (TMarrayMgr* m = G_MarrayMgr) m->ActionOfTakeOnRing(p, nId);
  }
  void TakeOffRing(TPlayObject& p) override {
    if (TMarrayMgr* m = G_MarrayMgr) m->ActionOfTakeOffRing(p);
  }
};

// Forwards each call to the title manager of the player passed in and keeps no state, so one
// instance can serve all players.
class TAppScriptTitles final : public IScriptTitles {
 public:
  bool Has(TPlayObject& owner, std::int32_t nIdx) override { return TitleMgrOf(owner).Get(nIdx).has_value(); }
  bool Add(TPlayObject& owner, const std::string& sName) override { return TitleMgrOf(owner).Add(sName); }
  void Delete(TPlayObject& owner, std::int32_t nIdx) override { TitleMgrOf(owner).Delete(nIdx); }
  void Clear(TPlayObject& owner) override { TitleMgrOf(owner).Clear(); }
  void Save(TPlayObject& owner) override { TitleMgrOf(owner).Save(); }
  void Active(TPlayObject& owner, std::int32_t nIdx) override { TitleMgrOf(owner).Active(nIdx); }
  void SysRecalcAbilitys(TPlayObject& owner) override { TitleMgrOf(owner).SysRecalcAbilitys(); }
  void SendHeroMsg(TPlayObject& hero, std::int32_t nCode) override { TitleMgrOf(hero).SendCode(nCode); }
  // Translates the manager's index 0 into -1 for the scripts; other values pass through, so 7
  // stays 7.
  std::int32_t CurrTitleIdx(TPlayObject& owner) override {
    const std::int32_t idx = TitleMgrOf(owner).CurrTitleIdx();
    return idx != 0 ? idx : -1;
  }
};

}  // namespace

void WireAppScriptMarriage() {
  // Both adapters are static because only their addresses are registered below; they must outlive
  // this function.
  static TAppWeddingRing ring;
  static TAppScriptTitles titles;
  SetScriptWeddingRing(&ring);
  SetScriptTitles(&titles);
  // The lambda assigns single fields of the table it is handed. Replacing the whole table here
  // would drop hooks set by other wiring, such as SendKuafu.
  EditEnvSocial([](TEnvSocial& env) {
    env.ReqMarray = [](TNormNpc& npc, TPlayObject& p) {
      TMarrayMgr* m = G_MarrayMgr;
      if (!m) return;
      // The NPC's position and index are handed over before the request starts, so the request
      // runs with the NPC the player is talking to.
      m->MarrySendPos(npc.m_nCurrX, npc.m_nCurrY, npc.m_nIdx);
      m->ActionOfReqMarray(p);
    };
    // The script's 64-bit flag is narrowed to 32 bits, so callers must keep it within the int32
    // range.
    env.ReqDivorce = [](TPlayObject& p, std::int64_t nFlag) {
      if (TDivorceMgr* d = G_DivorceMgr) d->ReqDivorce(p, static_cast<std::int32_t>(nFlag));
    };
    // INITMARRAY arrives at the manager's Close, not at a method of its own name.
    env.InitMarray = [] {
      if (TMarrayMgr* m = G_MarrayMgr) m->Close();
    };
    env.MarrayAgree = [](TPlayObject& p, bool boAgree) {
      if (TMarrayMgr* m = G_MarrayMgr) m->ReqAgree(p, boAgree);
    };
    env.DivorceAgree = [](TPlayObject& p, bool boAgree) {
      if (TDivorceMgr* d = G_DivorceMgr) d->ReqAgree(&p, boAgree);
    };
    env.TransToSpouse = [](TPlayObject& p) {
      if (TMarrayMgr* m = G_MarrayMgr) m->TransToMarrayPos(p);
    };
    env.MarryOtherName = [](TPlayObject& p) {
      TMarrayMgr* m = G_MarrayMgr;
      return m ? m->GetOtherPlay(p) : std::string();
    };
    // GetOtherPlay is static here, so this name can be read even while G_DivorceMgr is null.
    env.DivorceOtherName = [](TPlayObject& p) { return TDivorceMgr::GetOtherPlay(p); };
    // The two managers are checked separately: with only the marriage manager present, its four
    // values are filled and the two divorce prices keep the defaults of TEnvMarryPrices.
    env.MarryPrices = [] {
      TEnvMarryPrices out;
      if (const TMarrayMgr* m = G_MarrayMgr) {
        out.FMarry_Level = m->Settings().FMarry_Level;
        out.FMarry1_NeedGold = m->Settings().FMarry1_NeedGold;
        out.FMarry2_NeedGold = m->Settings().FMarry2_NeedGold;
        out.FTakeOff_NeedGold = m->Settings().FTakeOff_NeedGold;
      }
      if (const TDivorceMgr* d = G_DivorceMgr) {
        out.FDivorce1_NeedGold = d->Settings().FDivorce1_NeedGold;
        out.FDivorce2_NeedGold = d->Settings().FDivorce2_NeedGold;
      }
      return out;
    };
  });
  // The marriage rows of the game master's Test command.
  TCmdTestMarriage test;
  test.SendPos = [](std::int32_t x, std::int32_t y, std::int32_t npc) {
    if (TMarrayMgr* m = G_MarrayMgr) m->MarrySendPos(x, y, npc);
  };
  // Calls ReqMarray directly instead of ActionOfReqMarray and sends no position; the position has
  // its own row, SendPos.
  test.ReqMarray = [](TPlayObject& p) {
    if (TMarrayMgr* m = G_MarrayMgr) m->ReqMarray(p);
  };
  test.MarryAgree = [](TPlayObject& p, bool agree) {
    if (TMarrayMgr* m = G_MarrayMgr) m->ReqAgree(p, agree);
  };
  // The test row has no flag argument and passes 0.
  test.ReqDivorce = [](TPlayObject& p) {
    if (TDivorceMgr* d = G_DivorceMgr) d->ReqDivorce(p, 0);
  };
  test.DivorceAgree = [](TPlayObject& p, bool agree) {
    if (TDivorceMgr* d = G_DivorceMgr) d->ReqAgree(&p, agree);
  };
  SetCmdTestMarriage(std::move(test));
  EditCondReads([](TCondReads& r) {
    r.MarrayRingName = [] { return std::string(kMarrayRingName); };
    r.ReqMarray = [](TPlayObject& p) {
      TMarrayMgr* m = G_MarrayMgr;
      return m && m->ConditionOfReqMarray(p);
    };
    r.ReqDivorce = [](TPlayObject& p) {
      TDivorceMgr* d = G_DivorceMgr;
      return d && d->ConditionOfReqDivorce(p);
    };
    r.TakeOffRing = [](TPlayObject& p) {
      TMarrayMgr* m = G_MarrayMgr;
      return m && m->ConditionOfTakeOffRing(p);
    };
    r.TakeOnRing = [](TPlayObject& p) {
      TMarrayMgr* m = G_MarrayMgr;
      return m && m->ConditionOfTakeOnRing(p);
    };
    // Looks the title up by name, while TAppScriptTitles::Has looks it up by index.
    r.HasTitle = [](TPlayObject& p, const std::string& sItemName) {
      return TitleMgrOf(p).Get(sItemName).has_value();
    };
    r.TitleCount = [](TPlayObject& p) { return TitleMgrOf(p).Count(); };
  });
}

}  // namespace quarn
