// Outside-service actions: HTTPPOST, the zone-interconnect key store and
// file service (TONG...), SENDLOGINMSG, LOGINCHECKENT, REGETGIFTLIST,
// POSTGIFTTYPE, PROFILING. Each builds its request and hands it to the
// worker that owns the link; none waits for an answer.
#include <map>
#include <memory>
#include <mutex>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Locks.h"
#include "foundation/Log.h"
#include "foundation/Profiler.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/HUtil32.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "script/actions/EnvKit.h"
#include "script/actions/SocialActs.h"
#include "script/dispatch/DispatchKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace socialoutsideacts {

using Info = TQuestActionInfo;

// Folders the scripts are compiled from: a download never lands there.
constexpr std::int64_t kGiftRandomMin = 10;
// RandomCode adds a draw from 0 to this value, both ends included, to the minimum of 10, so a code
// is 10 to 42 characters long.
constexpr std::int64_t kGiftRandomSpread = 32;

// Guards only the pointer g_out, not the links behind it. It is held just long enough to copy or
// swap that pointer, so no outside call runs under it.
std::mutex g_outMu;
// Never null: it starts as a set with no links installed and SetScriptOutside only stores a
// freshly built one. Readers can therefore dereference the result of Out() at once and need to
// test only the single link they want.
std::shared_ptr<const TScriptOutside> g_out = std::make_shared<TScriptOutside>();

// Hands out a shared copy of the current set. An action that keeps the copy in a local can call a
// link even while SetScriptOutside swaps the set, because the old one lives until its last holder
// lets go.
std::shared_ptr<const TScriptOutside> Out() {
  std::lock_guard<std::mutex> g(g_outMu);
  return g_out;
}

void Missing(const char* subsystem, const char* word) { NotPresent(subsystem, word); }

bool HttpAddress(const std::string& s) {
  const std::string u = UpperAscii(s.substr(0, 8));
  return u.rfind("HTTP://", 0) == 0 || u.rfind("HTTPS://", 0) == 0;
}

// The second script parameter is the body format switch, so the texts move down by two places:
// script parameters 3 to 6 become post parameters 1 to 4. Only the value 1 selects JSON.
void HttpPost(TNormNpc& npc, IScriptPlayer* p, const Info& info) {
  if (info.sParam1.empty() || !HttpAddress(info.sParam1)) {
    // An empty address is reported without a detail text; an address of another kind gets the
    // reason spelled out.
    ScriptActionError(npc, p, info.sParam1.empty() ? "" : "not an http(s) address", info, "HTTPPOST");
    return;
  }
  TScriptPost post;
  post.boJson = info.nParam2 == 1;
  post.sUrl = info.sParam1;
  post.sParam1 = info.sParam3;
  post.sParam2 = info.sParam4;
  post.sParam3 = info.sParam5;
  post.sParam4 = info.sParam6;
  const auto out = Out();
  if (!out->HttpPost) return Missing("HTTP post worker", "HTTPPOST");
  out->HttpPost(post);
}

// The key-store client when the zone interconnect is allowed; nullptr
// otherwise (the program installs it; a request it cannot send is dropped
// there).
IScriptTongClient* Tong(const char*) {
  // The switch is read again on each command, so a changed configuration takes effect with the
  // next script line.
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !cfg->boAllowTongqu) return nullptr;
  // A plain pointer leaves this function while the snapshot it came from is released, so the set
  // does not keep the client alive. Whoever installs the client has to keep it valid for as long
  // as scripts may run.
  return Out()->Tong;
}

// nParam1 picks the scope: 0 the key alone, 1 a user, 2 an account, anything else sends nothing.
// sParam4 is the key and sParam3 the user or account; both must be filled in for scope 0 as well,
// although that request does not carry sParam3.
void TongReadKey(TNormNpc&, IScriptPlayer*, const Info& info) {
  if (info.sParam4.empty() || info.sParam3.empty()) return;
  IScriptTongClient* t = Tong("TONGREADKEY");
  if (!t) return;
  const std::int32_t idx = static_cast<std::int32_t>(info.nParam2);
  switch (info.nParam1) {
    case 0: t->SendReadKey(info.sParam4, idx); break;
    case 1: t->SendReadKeyToUser(info.sParam4, idx, info.sParam3); break;
    case 2: t->SendReadKeyToAccount(info.sParam4, idx, info.sParam3); break;
    default: break;
  }
}

// Takes the same layout as TongReadKey, with the value to store in sParam5. The value is not
// tested, so an empty one is sent too. The last argument of each call repeats the scope number and
// has to stay in step with its case.
void TongWriteKey(TNormNpc&, IScriptPlayer*, const Info& info) {
  if (info.sParam4.empty() || info.sParam3.empty()) return;
  IScriptTongClient* t = Tong("TONGWRITEKEY");
  if (!t) return;
  const std::int32_t idx = static_cast<std::int32_t>(info.nParam2);
  switch (info.nParam1) {
    case 0: t->SendWriteKey(info.sParam4, info.sParam5, idx, 0); break;
    case 1: t->SendWriteKeyToUser(info.sParam4, info.sParam5, idx, info.sParam3, 1); break;
    case 2: t->SendWriteKeyToAccount(info.sParam4, info.sParam5, idx, info.sParam3, 2); break;
    default: break;
  }
}

// The same request as scope 2 of TongReadKey, but with the parameters in other places: nParam1 is
// the index, sParam2 the account and sParam3 the key.
void TongReadAccountKey(TNormNpc&, IScriptPlayer*, const Info& info) {
  if (info.sParam2.empty() || info.sParam3.empty()) return;
  if (IScriptTongClient* t = Tong("TONGREADACCOUNTKEY"))
    t->SendReadKeyToAccount(info.sParam3, static_cast<std::int32_t>(info.nParam1), info.sParam2);
}

// Matches scope 2 of TongWriteKey, which is why the closing argument is 2 here as well. The
// account is in sParam2, the key in sParam3 and the value in sParam4.
void TongWriteAccountKey(TNormNpc&, IScriptPlayer*, const Info& info) {
  if (info.sParam2.empty() || info.sParam3.empty()) return;
  if (IScriptTongClient* t = Tong("TONGWRITEACCOUNTKEY"))
    t->SendWriteKeyToAccount(info.sParam3, info.sParam4, static_cast<std::int32_t>(info.nParam1), info.sParam2, 2);
}

void TongClearKey(TNormNpc&, IScriptPlayer*, const Info& info) {
  if (IScriptTongClient* t = Tong("TONGCLEARKEY")) t->SendClearKey(info.sParam2, static_cast<std::int32_t>(info.nParam1));
}
void TongGetKeyList(TNormNpc&, IScriptPlayer*, const Info&) {
  if (IScriptTongClient* t = Tong("TONGGETKEYLIST")) t->SendGetKeyList();
}
void TongQueryKeyCount(TNormNpc&, IScriptPlayer*, const Info&) {
  if (IScriptTongClient* t = Tong("TONGQUERYKEYCOUNT")) t->SendQueryKeyCount();
}

// Serves both directions. The script names the source first: an upload gives the local file and
// then the server file, a download the other way round, so the two references swap parameters
// while the client always receives path, server name and local name in that order.
void TongFile(TNormNpc& npc, IScriptPlayer* p, const Info& info, bool boUpload) {
  const char* word = boUpload ? "TONGUPLOAD" : "TONGDOWNLOAD";
  const std::string& local = boUpload ? info.sParam2 : info.sParam3;
  const std::string& server = boUpload ? info.sParam3 : info.sParam2;
  if (info.nParam1 <= 0 || local.empty() || server.empty()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  // Tong tests this switch again further down. Testing it here first ends the command before the
  // path step when the interconnect is off.
  if (!cfg || !cfg->boAllowTongqu) return;
  // The service carries the quest scripts: the local name is relative to
  // their folder and never leaves it; the result label gets it as written.
  std::string path;
  if (!EnvQuestDiaryPath(npc, p, info, local, word, path)) return;
  IScriptTongClient* t = Tong(word);
  if (!t) return;
  const std::int32_t idx = static_cast<std::int32_t>(info.nParam1);
  if (boUpload)
    t->UpLoadFile(idx, path, server, local);
  else
    t->DownLoadFile(idx, path, server, local);
}
void TongUpload(TNormNpc& n, IScriptPlayer* p, const Info& i) { TongFile(n, p, i, true); }
void TongDownload(TNormNpc& n, IScriptPlayer* p, const Info& i) { TongFile(n, p, i, false); }

// Both login words go to the same worker link, and boJson is what tells them apart there: true for
// LOGINCHECKENT, false for SENDLOGINMSG.
void AccountMsg(const Info& info, bool boCheck) {
  if (info.sParam1.empty()) return;
  const auto out = Out();
  if (!out->AccountCheck) return Missing("account-check worker", boCheck ? "LOGINCHECKENT" : "SENDLOGINMSG");
  TScriptPost post;
  post.boJson = boCheck;
  post.sParam1 = info.sParam1;
  const TGameConfig* cfg = g_DataConfig.Get();
  post.nParam1 = cfg ? cfg->nPlateFormid : 0;
  out->AccountCheck(post);
  // The text may carry account data: only its length goes to the log.
  OutDataLogF(boCheck ? "TAccountCheckThread2.LOGINCHECKENT=====>%zu bytes"
                      : "TAccountCheckThread1.SENDLOGINMSG=====>%zu bytes",
              info.sParam1.size());
}
void SendLoginMsg(TNormNpc&, IScriptPlayer*, const Info& i) { AccountMsg(i, false); }
void LoginCheckEnt(TNormNpc&, IScriptPlayer*, const Info& i) { AccountMsg(i, true); }

// g_boGetGiftList marks a list request under way. The link is tested before the flag is raised,
// since raising it with no service installed would leave it set with nothing requested, and
// PostGiftType refuses to work while it is set.
void ReGetGiftList(TNormNpc&, IScriptPlayer*, const Info&) {
  const auto out = Out();
  if (!out->RequestGiftList) return Missing("gift service", "REGETGIFTLIST");
  bool idle = false;
  // The exchange lets just one caller turn false into true, so repeated commands during a request
  // send nothing more. It needs a variable for the expected value because a failed exchange writes
  // the current value into it.
  if (g_boGetGiftList.compare_exchange_strong(idle, true)) out->RequestGiftList();
}

// Draws the length first and then each character by itself: half of them are digits on average,
// the rest letters of either case. A letter draw of 2 on the lower-case base gives "c".
std::string RandomCode(std::int64_t nMin, std::int64_t nSpread) {
  const std::int64_t n = nMin + EnvRandom(nSpread + 1);
  std::string s;
  for (std::int64_t i = 0; i < n; ++i) {
    if (EnvRandom(2) == 0)
      s += static_cast<char>('0' + EnvRandom(10));
    else
      s += static_cast<char>((EnvRandom(2) ? 'a' : 'A') + EnvRandom(26));
  }
  return s;
}

void PostGiftType(TNormNpc&, IScriptPlayer* p, const Info& info) {
  TPlayObject* po = DispatchPlayOf(p);
  // One gift request per player at a time, and none while the gift list is being fetched. These
  // refusals are silent; the script gets no error.
  if (!po || info.nParam1 <= 0 || po->m_boWaitGiftRequest || g_boGetGiftList.load()) return;
  const auto out = Out();
  if (!out->GiftPost) return Missing("gift service", "POSTGIFTTYPE");
  const TGameConfig* cfg = g_DataConfig.Get();
  TScriptGiftQuery q;
  q.sDomain = GetSdkVerifyURL();
  q.nGiftType = static_cast<std::int32_t>(info.nParam1);
  // Only the claim type carries a code; for other types sGiftCode stays empty. The "&" is dropped
  // because it separates the fields of a query: "AB&C" is sent as "ABC".
  if (q.nGiftType == kGiftCodeClaimType)
    for (char c : info.sParam2)
      if (c != '&') q.sGiftCode += c;
  q.sRoleName = po->m_sCharName;
  q.sServerId = cfg ? cfg->sServerName : std::string();
  q.sUid = po->m_sAccount;
  q.sKey = cfg ? cfg->Gift_Key : std::string();
  // The platform's time stamp: the local wall clock read as UTC.
  q.nTime = TTimeSec::Now();
  q.sRandom = RandomCode(kGiftRandomMin, kGiftRandomSpread);
  // Both marks are set before the hand-over, because GiftPost receives the player itself and a
  // later assignment here could overwrite what the service does to it. They come after the link
  // test, so a missing service does not leave the player waiting.
  po->m_boWaitGiftRequest = true;
  po->m_btLocalSoleGift = 1;
  out->GiftPost(ScriptGiftQuery(q), *po);
}

void Profiling(TNormNpc&, IScriptPlayer*, const Info& info) {
  if (info.nParam1 > 0)
    TProfilingMgr::InitProfile();
  else
    TProfilingMgr::Stop();
}

}  // namespace socialoutsideacts

// Works on a copy with boGameId switched off, so the caller's own setting of that field has no
// effect and its query object stays unchanged.
std::string ScriptGiftQuery(const TScriptGiftQuery& q) {
  TScriptGiftQuery f = q;
  f.boGameId = false;
  return GiftClaimQuery(f);
}

// Replaces the whole set, not single links: a link left empty in the argument is gone afterwards,
// even if it was installed before. The new set is built before the lock is taken, which keeps the
// wait for readers short.
void SetScriptOutside(TScriptOutside links) {
  auto next = std::make_shared<const TScriptOutside>(std::move(links));
  std::lock_guard<std::mutex> g(socialoutsideacts::g_outMu);
  socialoutsideacts::g_out = std::move(next);
}

void RegisterSocialOutsideActs() {
  using namespace socialoutsideacts;
  RegisterSocialAct(940, &HttpPost);
  RegisterSocialAct(949, &TongReadKey);
  RegisterSocialAct(950, &TongWriteKey);
  RegisterSocialAct(953, &TongReadAccountKey);
  RegisterSocialAct(954, &TongWriteAccountKey);
  RegisterSocialAct(955, &TongClearKey);
  RegisterSocialAct(956, &TongGetKeyList);
  RegisterSocialAct(957, &TongQueryKeyCount);
  RegisterSocialAct(951, &TongUpload);
  RegisterSocialAct(952, &TongDownload);
  RegisterSocialAct(958, &SendLoginMsg);
  RegisterSocialAct(959, &LoginCheckEnt);
  RegisterSocialAct(560, &ReGetGiftList);
  RegisterSocialAct(561, &PostGiftType);
  RegisterSocialAct(973, &Profiling);
}

namespace socialoutsideacts {
// Guards g_procs, which keeps a second record of the handlers registered through RegisterSocialAct
// so that SocialActProc can look them up by code.
std::mutex g_procMu;
std::map<std::int32_t, TSocialActProc> g_procs;
}  // namespace socialoutsideacts

// Enters the handler in the common action table and in the local one. Registering a code twice
// replaces the earlier handler in the local table.
void RegisterSocialAct(std::int32_t code, TSocialActProc proc) {
  RegisterNpcAction(code, proc);
  std::lock_guard<std::mutex> g(socialoutsideacts::g_procMu);
  socialoutsideacts::g_procs[code] = proc;
}

// Gives nullptr for a code that was not registered through RegisterSocialAct, even if another part
// has entered it in the common action table, so callers must test the result.
TSocialActProc SocialActProc(std::int32_t code) {
  std::lock_guard<std::mutex> g(socialoutsideacts::g_procMu);
  auto it = socialoutsideacts::g_procs.find(code);
  return it == socialoutsideacts::g_procs.end() ? nullptr : it->second;
}

void RegisterSocialActs() {
  RegisterSocialGuildActs();
  RegisterSocialMailActs();
  RegisterSocialBondActs();
  RegisterSocialOutsideActs();
}

}  // namespace quarn
