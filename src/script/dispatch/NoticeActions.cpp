// Name queries, client notices, answer switches, player switches, the
// horse, dummies, the action log, the timing probe and the test hook.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/records/SmallRoutines.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

namespace notice_actions {

// Carries out one group of NPC script commands: a handler gets the run context and the parsed
// script line, and most of them turn the target into a player through DispatchPlayOf and do
// nothing when there is none. RegisterNoticeActions ties the handlers to numeric command codes;
// where codes share a handler, it branches on nCMDCode, so both places must agree. Results go out
// as client messages, into player fields and system values, or through hooks fetched on demand,
// whose absence is reported with DispatchMissing. DoPrintUseTime and DoTest can also end the
// script run through ctx.run.boStop.
constexpr int kDiceVarBase = 200;  // D0..D9
constexpr std::int32_t kIconSlotMax = 10;
constexpr std::int32_t kSysValEquipEffect = 81;
constexpr std::int32_t kSysValHorseAppr = 90;
constexpr std::int32_t kSysValHorseMon = 95;
constexpr std::int32_t kMallLink = 9;
constexpr std::uint8_t kGmLevelFloor = 9;  // PRINTUSETIME needs a level above this
constexpr std::size_t kNameMinBytes = 3, kNameMaxBytes = 30;
// DoQueryName sets 5 itself before any query, and uses 3 also when no query is available. An
// answer other than these three runs no result label.
constexpr std::uint8_t kNameFree = 0, kNameTaken = 3, kNameBadLength = 5;

// QUERYHUMNAMEEXIST / QUERYHERONAMEEXIST.
void DoQueryName(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p || IsKuaFu()) return;
  // Codes 18 and 726 share this handler; the code decides only which set of labels runs.
  const bool hero = a.nCMDCode == 726;
  // Runs before the lookup, so the script's waiting label comes ahead of the one that carries the
  // answer.
  p->FuncNpcCall(hero ? "@QueryingHeroName" : "@QueryingHumName", std::vector<std::string>{});
  std::string name = a.sParam1;
  // The parameter may be the name itself or a script variable holding it. If the variable cannot
  // be read, its own text stays as the name to check.
  if (ScriptVarNo(a.sParam1) >= 0) {
    std::string v;
    if (ConditionOfGetValValue(ctx.target, a.sParam1, v)) name = v;
  }
  // The length is that of the client's bytes; only a name of 3..30 of them
  // goes to the database, bound as a parameter.
  const std::size_t bytes = Utf8ToGbk(name).size();
  // Starting from the length failure means a name outside the limits skips the query and still
  // gets its label. Two Chinese characters are 4 bytes in GBK and pass, while a single one is 2
  // bytes and fails.
  std::uint8_t answer = kNameBadLength;
  if (bytes >= kNameMinBytes && bytes <= kNameMaxBytes) {
    TNameQuery q = DispatchNameQuery();
    if (!q) {
      DispatchMissing("game database", "name query");
      // Without a database the name counts as taken, so an unchecked name is not reported as free.
      answer = kNameTaken;
    } else {
      answer = q(name);
    }
  }
  const char* label = nullptr;
  switch (answer) {
    case kNameFree: label = hero ? "@QueryHeroNameOK" : "@QueryHumNameOK"; break;
    case kNameTaken: label = hero ? "@HeroNameExists" : "@HumNameExists"; break;
    case kNameBadLength: label = hero ? "@HeroNameLengthFail" : "@NameLengthFail"; break;
    default: break;
  }
  if (label) p->FuncNpcCall(label, std::vector<std::string>{});
}

void DoOpenHyperLink(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  // A positive number is sent as the link with no text; otherwise a non-empty sParam1 is sent with
  // 0 in the number's place. With neither, nothing is sent. nParam2 goes along in both forms.
  if (a.nParam1 > 0) {
    const TGameConfig* cfg = g_DataConfig.Get();
    // The refusal needs the setting, a player flagged m_boKuafu and link 9 together. When no
    // configuration is loaded the link goes through.
    if (cfg && cfg->bKFDisableMall && p->m_boKuafu && a.nParam1 == kMallLink) {
      p->SysMsg("跨服地图禁用商城功能", c_Red, t_Hint);
      return;
    }
    p->SendDefMessage(SM_OPENHYPERLINK, a.nParam1, a.nParam2, 0, 0, {});
  } else if (!a.sParam1.empty()) {
    p->SendDefMessage(SM_OPENHYPERLINK, 0, a.nParam2, 0, 0, a.sParam1);
  }
}

std::int64_t DiceFace(TPlayObject& p, int i) {
  // Only the low byte counts, because DoPlayDice gives each die exactly 8 bits; a larger value
  // would spill into its neighbour.
  return p.Vart().GetVar(kDiceVarBase + i, "D" + std::to_string(i)) & 0xFF;
}

void DoPlayDice(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  p->m_sPlayDiceLabel = a.sParam2;
  std::int64_t packed[3] = {0, 0, 0};
  // Packs ten dice four to a word, lowest byte first: D0..D3 in packed[0], D4..D7 in packed[1], D8
  // and D9 in packed[2]. If D5 is 6, i / 4 is 1 and i % 4 is 1, so packed[1] gains 6 << 8, which
  // is 1536.
  for (int i = 0; i < 10; ++i) packed[i / 4] |= DiceFace(*p, i) << (8 * (i % 4));
  p->Msg().SendMsg(&ctx.npc, RM_PLAYDICE, a.nParam1, packed[0], packed[1], packed[2], a.sParam2);
}

void DoSetIcon(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // Checked before the target, so a bad script line is reported even when the target is not a
  // player.
  if (a.nParam1 < 0 || a.nParam1 > kIconSlotMax) {
    ScriptActionError(ctx.npc, ctx.target, "不在0..9范围", a, "SetIcon");
    return;
  }
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  // The masks keep the low bits and the signed casts then reread them: nParam2 of 255 arrives as
  // -1, and so does nParam4 of 65535. The last three stay unsigned, 0 to 255. The third parameter
  // is used as text.
  p->SetIcon(static_cast<std::int32_t>(a.nParam1), a.sParam3, static_cast<std::int8_t>(a.nParam2 & 0xFF),
             static_cast<std::int16_t>(a.nParam4 & 0xFFFF), static_cast<std::int16_t>(a.nParam5 & 0xFFFF),
             static_cast<std::uint8_t>(a.nParam6 & 0xFF), static_cast<std::uint8_t>(a.nParam7 & 0xFF),
             static_cast<std::uint8_t>(a.nParam8 & 0xFF));
}

// Every "%s" (any case) replaced by the name.
std::string FillName(const std::string& text, const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound check lets a lone percent sign at the end through unchanged. Inserted names go
    // straight to the output and are not scanned again, so a name that itself contains %s cannot
    // expand further.
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'S')) {
      out += name;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void DoTopChat(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  const std::string text = FillName(a.sParam5, p->m_sCharName);
  // Only kind 0 names the player as the source; for other kinds both the name and the user id go
  // out empty.
  const std::string src = a.nParam6 == 0 ? p->m_sCharName : std::string();
  const std::string srcId = a.nParam6 == 0 ? p->m_sUserID : std::string();
  const int fc = static_cast<int>(a.nParam2), bc = static_cast<int>(a.nParam3), t = static_cast<int>(a.nParam4),
            kind = static_cast<int>(a.nParam6);
  // A first parameter of 1 sends the text through this player; any other value goes to the
  // world-wide hook.
  if (a.nParam1 == 1) {
    p->SysTopChatMsg(text, fc, bc, t, src, srcId, kind);
    return;
  }
  TDispatchWorld w = DispatchWorld();
  if (!w.WorldTopChat) {
    DispatchMissing("user engine", "SENDTOPCHATBOARDMSG");
    return;
  }
  w.WorldTopChat(text, fc, bc, t, src, srcId, kind);
}

void DoHearColor(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(ctx.target)) {
    // Stores an end time, not a duration: nParam1 is in minutes, so 5 gives the current Unix time
    // plus 300.
    p->m_nHearMsgColorTime = static_cast<std::int32_t>(GetUnixTime() + a.nParam1 * 60);
    p->m_btHearMsgColor = static_cast<std::uint8_t>(a.nParam2 & 0xFF);
  }
}

void DoChatPrefix(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(ctx.target)) {
    p->m_sVipChatPrefix = a.sParam1;
    // The colour is the low byte of the second parameter, so 256 becomes 0.
    p->m_nVipChatPrefixColor = static_cast<std::int32_t>(a.nParam2 & 0xFF);
  }
}

std::string Trimmed(const std::string& s) {
  // The two ends move toward each other and stop when they meet, so text made only of blanks gives
  // an empty string. The casts to unsigned char matter because isspace is undefined for negative
  // values, which bytes of multi-byte text can be.
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The plain notices: one default message each.
void DoNotice(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  // The parameters used differ by code, and a code without a case here sends nothing even if it is
  // registered.
  switch (a.nCMDCode) {
    case 452:
      // Trimming only decides whether there is anything to send; the text goes out with its blanks
      // intact.
      if (!Trimmed(a.sParam1).empty()) p->SendDefMessage(SM_SENDSN, 0, 0, 0, 0, a.sParam1);
      break;
    case 460: p->SendDefMessage(SM_SetFrontTime, a.nParam1, a.nParam2, a.nParam3, 0, a.sParam4); break;
    case 494: p->SendDefMessage(SM_QrnCopy, 0, 0, 0, 0, a.sParam1); break;
    case 495: p->SendDefMessage(SM_PULLPAY, a.nParam1, a.nParam2, a.nParam3, a.nParam4, {}); break;
    case 619:
      if (a.nParam1 >= 1) p->SendDefMessage(SM_CUSTMESSAGE, a.nParam1, 0, 0, 0, a.sParam2);
      break;
    case 443: p->SendDefMessage(SM_SELECTBAGITEMS, 0, 0, 0, 0, a.sParam1); break;
    case 817: p->SendDefMessage(SM_SELECTBAGITEMSEX, 0, 0, 0, 0, a.sParam1); break;
    case 850: p->SendDefMessage(SM_CHANGETARGETLOCK, a.nParam1, 0, 0, 0, {}); break;
    default: break;
  }
}

// The settings are written only when they change.
void DoUpdateEquipEffect(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  std::uint32_t v = p->m_SysVal[kSysValEquipEffect];
  const std::uint32_t low = static_cast<std::uint32_t>(a.nParam1 & 0xFFFF);
  // One 32-bit value holds two 16-bit halves, and nParam2 picks which one is replaced. With
  // 0x00010002 stored and nParam1 of 5, nParam2 of 0 gives 0x00010005 and any other value gives
  // 0x00050002.
  v = a.nParam2 != 0 ? ((v & 0xFFFFu) | (low << 16)) : ((v & 0xFFFF0000u) | low);
  p->ChangeSysVar(kSysValEquipEffect, static_cast<std::int64_t>(v));
  const auto x = static_cast<std::int32_t>(a.nParam3), y = static_cast<std::int32_t>(a.nParam4);
  // The offsets belong to the shared configuration, not to the player, so a script line run for
  // one player changes them for later readers too.
  if (const TGameConfig* cfg = g_DataConfig.Get(); cfg && (cfg->nREFRESHEQEFFX != x || cfg->nREFRESHEQEFFY != y)) {
    g_DataConfig.Modify([x, y](TGameConfig& c) {
      c.nREFRESHEQEFFX = x;
      c.nREFRESHEQEFFY = y;
    });
    // Modify changes the configuration object; these calls record the same two numbers under their
    // setting names, so the pairs must stay in step.
    g_DataConfig.SetConfig("Custom", "REFRESHEQEFFX", x);
    g_DataConfig.SetConfig("Custom", "REFRESHEQEFFY", y);
  }
  // Reads the system value again instead of using v, so the client is told what is actually stored
  // after ChangeSysVar.
  p->SendDefMessage(SM_REFRESHEQEFF, p->m_SysVal[kSysValEquipEffect], x, y, 0, {});
}

void DoSetNpcMsg(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  // The memo is held with the NPC's script state, not per player, so the last line run wins. An
  // empty parameter leaves the old memo.
  if (!a.sParam1.empty()) NpcScripts(ctx.npc).m_sMemo = a.sParam1;
}

void DoCreateGroupFail(TNpcActionCtx& ctx, TQuestActionInfo&) {
  if (TPlayObject* p = DispatchPlayOf(ctx.target)) p->m_boCanCreate = false;
}

void DoAutoPlay(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  if (a.nCMDCode == 393)
    p->StartAutoPlayGame();
  else
    p->StopAutoPlayGame();
}

// The answer switches of the trigger label now running.
void DoAnswer(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  switch (a.nCMDCode) {
    // Code 400 answers true whatever its parameter. Codes 475 and 490 are inverted, and the
    // remaining ones are true only for 1: a parameter of 0 gives true under 475 but false under
    // 395.
    case 400: p->m_qfTempBoolean = true; break;
    case 475:
    case 490: p->m_qfTempBoolean = a.nParam1 != 1; break;
    default: p->m_qfTempBoolean = a.nParam1 == 1; break;
  }
}

void DoHorseAppr(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  // With nParam2 of 1, sParam1 names a monster whose looks replace nParam1. If the lookup or the
  // change of the monster value fails, the nParam1 already on the line is used.
  if (a.nParam2 == 1) {
    TDispatchWorld w = DispatchWorld();
    std::int32_t idx = 0, appr = 0;
    if (!w.MonLooks) {
      DispatchMissing("monster table", "SETHORSEAPPR");
    } else if (w.MonLooks(a.sParam1, idx, appr) && p->ChangeSysVar(kSysValHorseMon, idx)) {
      p->m_boRecal = true;
      a.nParam1 = appr;  // the stored line keeps the looks
    }
  }
  p->ChangeSysVar(kSysValHorseAppr, static_cast<std::int32_t>(a.nParam1));
  // An appearance in use is cleared first and the change announced afterwards, so
  // HorseStateChanged sees 0.
  if (p->m_dwHorseAppr != 0) {
    p->m_dwHorseAppr = 0;
    p->HorseStateChanged();
  }
  // Appearance 0 means no horse looks, so the monster value is cleared along with it and the two
  // do not disagree.
  if (a.nParam1 == 0) p->ChangeSysVar(kSysValHorseMon, 0);
  p->m_boRecal = true;
}

void DoRideHorse(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  if (TPlayObject* p = DispatchPlayOf(ctx.target)) p->SetHorseState(a.nCMDCode == 763);
}

void DoDummy(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TDummyControl d = DispatchDummies();
  // Code 466 acts on all dummies and needs no target, so it is handled before the player checks.
  if (a.nCMDCode == 466) {
    if (d.KickAll)
      d.KickAll();
    else
      DispatchMissing("dummy players", "KICKDUMMY");
    return;
  }
  TPlayObject* p = DispatchPlayOf(ctx.target);
  // The other codes work only on a player that is itself a dummy; for ordinary players they do
  // nothing.
  if (!p || !p->m_boDummyObject) return;
  // Each branch tests the code and its hook together, so a missing hook falls through to the final
  // report, which gives the code number.
  if (a.nCMDCode == 461 && d.LockTarget) d.LockTarget(*p, a.sParam1 == "1");
  else if (a.nCMDCode == 463 && d.Start) d.Start(*p);
  else if (a.nCMDCode == 464 && d.Stop) d.Stop(*p);
  else DispatchMissing("dummy players", std::to_string(a.nCMDCode));
}

void DoLogAct(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  TScriptActLog log = DispatchActLog();
  if (!log.LogAct) {
    DispatchMissing("game log", "LOGACT");
    return;
  }
  // The second parameter is passed as text, which is why the list of numbers goes from nParam3 to
  // nParam7.
  log.LogAct(*p, static_cast<std::int32_t>(a.nParam1), {a.nParam3, a.nParam4, a.nParam5, a.nParam6, a.nParam7},
             a.sParam2);
}

// Only a game master's run, on an NPC not in admin mode, goes on past it.
void DoPrintUseTime(TNpcActionCtx& ctx, TQuestActionInfo& a) {
  TPlayObject* p = DispatchPlayOf(ctx.target);
  if (!p) return;
  // The comparison is strict, so level 9 is not enough and 10 is the lowest that passes.
  if (p->m_btPermission > kGmLevelFloor && !ctx.npc.m_boAdminMode) {
    // A line with 1 starts the timing and a later line with 2 ends it and shows the result with
    // the current label. Other values just let the script continue.
    if (a.nParam1 == 1) BeginCounter();
    if (a.nParam1 == 2) {
      const TNpcScriptState* s = FindNpcScripts(ctx.npc);
      p->SysMsg(EndCounter("执行标签：" + (s ? s->m_sCurLabel : std::string())), c_Red, t_Hint);
    }
    return;
  }
  // Everyone else stops here, so the script lines after this command do not run for them.
  ctx.run.boStop = true;
}

// The script reload hook: hands a fixed mail record to the first world
// thread and ends the list.
void DoTest(TNpcActionCtx& ctx, TQuestActionInfo&) {
  // The unique pointer owns the record until release hands it to the message. If there is no world
  // thread, nothing is posted and the record is freed on return.
  auto mail = std::make_unique<TMailInfo>();
  mail->sLable = "@cccc";
  mail->sUserID = "123";
  mail->sSendName = "222";
  mail->sMemo = "333";
  OutDataLog("加载脚本调用接口[" + mail->sLable + "]" + mail->sUserID + "-" + mail->sSendName + "-" + mail->sMemo +
             "!");
  OutScriptLog("TEST run by NPC " + ctx.npc.m_sCharName + " label " +
               (FindNpcScripts(ctx.npc) ? FindNpcScripts(ctx.npc)->m_sCurLabel : std::string()));
  if (TEnvirThread* first = EnvirThreadList().First())
    first->WorkerPool()->PostMsg(TM_RELOADSCRIPT, 0, mail.release());
  ctx.run.boStop = true;
}

}  // namespace notice_actions

void RegisterNoticeActions() {
  using namespace notice_actions;
  // Both name queries lead to one handler, which tells them apart by code 726.
  RegisterNpcActionEx(18, &DoQueryName);
  RegisterNpcActionEx(726, &DoQueryName);
  RegisterNpcActionEx(27, &DoOpenHyperLink);
  RegisterNpcActionEx(84, &DoPlayDice);
  RegisterNpcActionEx(86, &DoSetIcon);
  RegisterNpcActionEx(371, &DoTopChat);
  RegisterNpcActionEx(360, &DoHearColor);
  RegisterNpcActionEx(446, &DoChatPrefix);
  // Each code in this list needs its own case in DoNotice; one added only here would be accepted
  // and do nothing.
  for (std::int32_t code : {452, 460, 494, 495, 619, 443, 817, 850}) RegisterNpcActionEx(code, &DoNotice);
  RegisterNpcActionEx(444, &DoUpdateEquipEffect);
  RegisterNpcActionEx(618, &DoSetNpcMsg);
  RegisterNpcActionEx(333, &DoCreateGroupFail);
  RegisterNpcActionEx(393, &DoAutoPlay);
  RegisterNpcActionEx(394, &DoAutoPlay);
  // A code added here without a case in DoAnswer takes the default, true only for a parameter of
  // 1.
  for (std::int32_t code : {395, 399, 401, 400, 475, 490}) RegisterNpcActionEx(code, &DoAnswer);
  RegisterNpcActionEx(762, &DoHorseAppr);
  RegisterNpcActionEx(763, &DoRideHorse);
  RegisterNpcActionEx(764, &DoRideHorse);
  for (std::int32_t code : {461, 463, 464, 466}) RegisterNpcActionEx(code, &DoDummy);
  RegisterNpcActionEx(834, &DoLogAct);
  RegisterNpcActionEx(731, &DoPrintUseTime);
  RegisterNpcActionEx(999, &DoTest);
}

}  // namespace quarn
