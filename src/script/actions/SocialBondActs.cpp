// Marriage placeholders, the master bond talk, the escort cart and the
// cross-server label calls: MARRY, MAKEDARTCAR (no effect), MASTER,
// TAKEDARTCAR, DARTMAP, DARTTIME, KFBACKCALL, BFBACKCALL.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "config/ConfigStore.h"
#include "engine/gate/RunSocket.h"
#include "engine/startup/Placeholders.h"
#include "engine/user/KuafuRecords.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "monsters/CarMonster.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/SocialActs.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace socialbondacts {

using Info = TQuestActionInfo;

constexpr const char* kStallAction = "拜师";

// Guards the pointer below, not the table it points to. The table is const once installed, so
// callers read it without holding the lock.
std::mutex g_crossMu;
std::shared_ptr<const TScriptCrossLinks> g_cross = std::make_shared<TScriptCrossLinks>();

// Hands out a counted snapshot. A caller runs its link after the lock is released, and a table
// replaced in the meantime lives until that caller drops it. The pointer starts on an empty table
// and is later swapped for another real one, so callers test the functions inside it and not the
// pointer.
std::shared_ptr<const TScriptCrossLinks> Cross() {
  std::lock_guard<std::mutex> g(g_crossMu);
  return g_cross;
}

void NoEffect(TNormNpc&, IScriptPlayer*, const Info&) {}

// Runs the label with p as the script's player, which need not be the one who clicked. Master uses
// this to open a label for B while A's script is running. A null p or an empty reference is
// skipped silently.
void Label(TNormNpc& npc, TPlayObject* p, const std::string& sLabel) {
  if (!p) return;
  TScriptPlayerRef ref(p);
  if (ref.get()) GotoLable(npc, ref.get(), sLabel);
}

// The player the object is when it is a live player character.
TPlayObject* AsLivePlayer(TBaseObject* b) {
  // The order matters: null first, then ValidCret, and a method of the object is called only after
  // both have passed.
  if (!b || !ValidCret(b) || !b->CheckPlayer()) return nullptr;
  return dynamic_cast<TPlayObject*>(b);
}

// MASTER: A runs it, B stands on the cell A faces.
void Master(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  TPlayObject* a = DispatchPlayOf(p);
  if (!a) return;
  if (a->CheckStall(kStallAction)) return;
  if (!a->m_sMasterName.empty()) return;
  TBaseObject* front = a->GetPoseCreate(false);
  if (!front || !ValidCret(front)) {
    Label(npc, a, "@MasterCheckDir");
    return;
  }
  TPlayObject* b = AsLivePlayer(front);
  if (info.sParam1.empty()) {
    if (front->m_wRaceServer != 0 || !b) {
      Label(npc, a, "@HumanTypeErr");
      return;
    }
    // Facing must be mutual: A sees B by the look-up above, and B's own front cell must hold A
    // before either flag is set.
    if (b->GetPoseCreate(false) == a) {
      a->m_boStartMaster = true;
      b->m_boStartMaster = true;
      Label(npc, a, "@StartGetMaster");
      Label(npc, b, "@StartMaster");
    } else {
      Label(npc, a, "@MasterDirErr");
      Label(npc, b, "@MasterCheckDir");
    }
    return;
  }
  if (!b) return;
  if (SameTextAscii(info.sParam1, "REQUESTMASTER")) {
    if (!a->m_boStartMaster || !b->m_boStartMaster) return;
    // The ids are stored crosswise so that the answer can prove it comes from the same two
    // players, not from someone who stepped in between.
    a->m_sPoseMasterID = b->m_sUserID;
    b->m_sPoseMasterID = a->m_sUserID;
    Label(npc, a, "@WateMaster");
    Label(npc, b, "@RevMaster");
    return;
  }
  if (!SameTextAscii(info.sParam1, "RESPONSEMASTER")) return;
  if (!a->m_boStartMaster || !b->m_boStartMaster) return;
  const bool paired = a->m_sPoseMasterID == b->m_sUserID && b->m_sPoseMasterID == a->m_sUserID;
  // A partner already bound elsewhere is never re-bound: the talk fails.
  const bool ok = SameTextAscii(info.sParam2, "OK") && paired && b->m_sMasterName.empty();
  // An OK from players who are not paired changes nothing, so a talk either has open with someone
  // else survives. Any other answer, or an OK when B already has a master name, goes on to clear
  // the talk and fail it for both.
  if (!ok && SameTextAscii(info.sParam2, "OK") && !paired) return;
  a->m_boStartMaster = false;
  b->m_boStartMaster = false;
  a->m_sPoseMasterID.clear();
  b->m_sPoseMasterID.clear();
  if (!ok) {
    Label(npc, a, "@EndMasterFail");
    Label(npc, b, "@EndMasterFail");
    return;
  }
  // Both sides fill m_sMasterName with the other's name, so m_boMaster is what tells them apart.
  // The one who runs RESPONSEMASTER gets true and the partner's user id in the list; the partner
  // gets false.
  a->m_sMasterName = b->m_sCharName;
  a->m_boMaster = true;
  a->m_MasterList.push_back(b->m_sUserID);
  b->m_sMasterName = a->m_sCharName;
  b->m_boMaster = false;
  Label(npc, a, "@EndMaster");
  Label(npc, b, "@EndMaster");
  a->RefShowName();
  b->RefShowName();
}

// The player's live cart.
TCarMonster* LiveCart(IScriptPlayer* p) {
  TPlayObject* po = DispatchPlayOf(p);
  TBaseObject* c = po ? po->m_ObjCar : nullptr;
  if (!c || !ValidCret(c) || c->m_boDeath || c->m_boGhost) return nullptr;
  return dynamic_cast<TCarMonster*>(c);
}

void TakeDartCar(TNormNpc&, IScriptPlayer* p, const Info&) {
  if (TCarMonster* c = LiveCart(p)) c->MakeGhost();
}

void DartMap(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TCarMonster* c = LiveCart(p);
  if (!c) return;
  // The third parameter is the range and the first two are the goal: 120, 80, 10 sets the range to
  // 10 and then calls SetPathGoal(120, 80, true).
  c->m_nLostRange = static_cast<std::int32_t>(info.nParam3);
  c->SetPathGoal(static_cast<std::int32_t>(info.nParam1), static_cast<std::int32_t>(info.nParam2), true);
}

void DartTime(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TCarMonster* c = LiveCart(p);
  if (!c) return;
  // The cart gets an end time, not a duration: with the clock at 1000000 and a parameter of 600 it
  // is given 1000600.
  c->SetAliveTime(static_cast<std::int32_t>(GetUnixTime() + info.nParam1));
  c->m_boCarLiveAtMasterOffLine = info.nParam2 == 1;
}

// KFBACKCALL (cross server to its home servers) and BFBACKCALL (home
// server to the cross server).
void BackCall(TNormNpc& npc, IScriptPlayer* p, const Info& info, bool boFromCross) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t role = cfg ? cfg->nKuafuServer : 0;
  // KFBACKCALL needs role 1 and BFBACKCALL role 0. Without a config the role counts as 0, so only
  // BFBACKCALL goes on. On the wrong side the action ends here, before its label is checked, so no
  // error is reported.
  if (boFromCross ? role != 1 : role != 0) return;
  if (!DispatchPlayOf(p)) return;
  // Text that is no number becomes -1 and ends in the error below, while label 0 is accepted.
  const std::int32_t nLabel = Str_ToInt(info.sParam1, -1);
  const char* word = boFromCross ? "KFBACKCALL" : "BFBACKCALL";
  if (nLabel < 0) {
    ScriptActionError(npc, p, "", info, word);
    return;
  }
  SendScriptKuafuCall(boFromCross, nLabel, ScriptKuafuCallBody(info.sParam2, nLabel, info.sParam3, info.sParam4),
                      word);
}
void KfBackCall(TNormNpc& n, IScriptPlayer* p, const Info& i) { BackCall(n, p, i, true); }
void BfBackCall(TNormNpc& n, IScriptPlayer* p, const Info& i) { BackCall(n, p, i, false); }

}  // namespace socialbondacts

std::string ScriptKuafuCallBody(const std::string& sName, std::int32_t nLabel, const std::string& sArg1,
                                const std::string& sArg2) {
  // Starts from an initialised record because the whole struct is encoded, including any field not
  // set here.
  TKuafuMsg m{};
  m.sUserID.Set(sName);
  m.nParam1 = nLabel;
  m.sParam1.Set(sArg1);
  m.sParam2.Set(sArg2);
  return EncodeBuffer(&m, sizeof m);
}

void SendScriptKuafuCall(bool boToHomes, std::int32_t nLabel, const std::string& sBody, std::string_view sWhat) {
  if (!boToHomes) {
    SendScriptKuafuEx2(static_cast<std::uint16_t>(GM_KUAFU_BFBACKCALL), nLabel, sBody, sWhat);
    return;
  }
  const auto cross = socialbondacts::Cross();
  // An installed SendToGates takes precedence; the gate socket is the fallback. The loaded shared
  // pointer keeps the socket alive during the send.
  if (cross->SendToGates) {
    cross->SendToGates(static_cast<std::uint16_t>(GM_KUAFU_REFMSG), nLabel, sBody);
  } else if (const std::shared_ptr<TRunSocket> rs = g_RuntSocket.load()) {
    rs->SendSysMsgEx(static_cast<std::uint16_t>(GM_KUAFU_REFMSG), nLabel, 0, 0, 0, sBody);
  } else {
    NotPresent("gate links", std::string(sWhat) + " (no gate socket)");
  }
}

void SendScriptKuafuEx2(std::uint16_t wIdent, std::int64_t nRecog, const std::string& sBody, std::string_view sWhat) {
  const auto cross = socialbondacts::Cross();
  if (cross->SendKuafuEx2)
    cross->SendKuafuEx2(wIdent, nRecog, sBody);
  else
    NotPresent("cross-server manager", sWhat);
}

// Replaces the whole table, so a link left empty in the new one is gone even if it was set before.
// The table is built before the lock is taken, which keeps the locked part short.
void SetScriptCrossLinks(TScriptCrossLinks links) {
  auto next = std::make_shared<const TScriptCrossLinks>(std::move(links));
  std::lock_guard<std::mutex> g(socialbondacts::g_crossMu);
  socialbondacts::g_cross = std::move(next);
}

void RegisterSocialBondActs() {
  using namespace socialbondacts;
  RegisterSocialAct(257, &NoEffect);  // MARRY
  RegisterSocialAct(326, &NoEffect);  // MAKEDARTCAR
  RegisterSocialAct(277, &Master);
  RegisterSocialAct(327, &TakeDartCar);
  RegisterSocialAct(480, &DartMap);
  RegisterSocialAct(481, &DartTime);
  RegisterSocialAct(832, &KfBackCall);
  RegisterSocialAct(833, &BfBackCall);
}

}  // namespace quarn
