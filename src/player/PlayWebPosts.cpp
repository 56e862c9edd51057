/*
 * Passes player data to the web workers through a replaceable set of function links. Each sender
 * takes a snapshot of that set, gives up if its link is empty, and otherwise fills a new record
 * and moves its ownership into the link. The slot stored on the player at log-on is stamped into
 * the anti-cheat pieces sent later.
 */
#include "player/PlayWebPosts.h"

#include <mutex>

#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"

namespace quarn {

namespace {
constexpr std::int32_t kPlayWebNet163Kind = 2;

// Held only while the pointer is copied or swapped, so the links themselves run unlocked.
std::mutex g_playWebMu;
// Starts as an empty set, not null, so callers test single links without testing the pointer.
std::shared_ptr<const TPlayWebLinks> g_playWeb = std::make_shared<TPlayWebLinks>();

// The returned copy keeps its set alive, so a request under way finishes on the old links if they
// are replaced meanwhile.
std::shared_ptr<const TPlayWebLinks> PlayWeb() {
  std::lock_guard<std::mutex> g(g_playWebMu);
  return g_playWeb;
}

// RM_WECHATCODE: the binding code (GBK in the queue) becomes the player's
// key and the function script's "@BindWeChat" runs.
bool PlayWebWeChatCode(TPlayObject& p, TProcessMessage& m) {
  // Stored before the script call, so the script already finds the new key.
  p.m_sWeChatKey = GbkToUtf8(m.sMsg);
  p.FuncNpcCall("@BindWeChat");
  return true;
}

void PlayWebLogonSlot(TPlayObject& p) { PlayTakeNet163Slot(p); }
}  // namespace

// Replaces the whole set without merging: a link left empty here becomes missing.
void SetPlayWebLinks(TPlayWebLinks links) {
  auto next = std::make_shared<const TPlayWebLinks>(std::move(links));
  std::lock_guard<std::mutex> g(g_playWebMu);
  g_playWeb = std::move(next);
}

void PlaySendNet163Key(TPlayObject& p, std::int32_t nKind, std::int32_t nEnd, std::int32_t nIdx,
                       std::int32_t nTotalLength, const std::string& sPiece) {
  // Tested before the link, so a dropped piece never logs a missing worker.
  if (nKind != kPlayWebNet163Kind || sPiece.empty()) return;
  auto web = PlayWeb();
  if (!web->Post163) return NotPresent("anti-cheat worker", "g_163Thread");
  auto m = std::make_unique<TThreadMsg163>();
  m->nPlayer = &p;
  m->nIdx = nIdx;
  m->nTotalLength = nTotalLength;
  m->nEnd = nEnd;
  m->nLstIndex = p.m_Net163Index.load();
  // The piece is re-encoded here, but nTotalLength stays as the caller gave it.
  m->sParam = Utf8ToGbk(sPiece);
  web->Post163(std::move(m));
}

void PlaySendQXKickMsg(TPlayObject& p) {
  auto web = PlayWeb();
  if (!web->PostNewHttp) return NotPresent("web post worker", "g_NewHttpPost");
  auto m = std::make_unique<TPostMsg>();
  m->boJson = true;
  m->sParam1 = p.m_QXPackName;
  m->sParam2 = p.m_sAccount;
  m->sParam3 = p.m_sUserID;
  m->sParam4 = p.m_QXextUserDeviceNo;
  web->PostNewHttp(TM_SENDQXKICK, std::move(m));
  OutDataLog("TPlayObject.SendQXKickMsg=========" + p.m_sUserID + "   m_QXPackName:" + p.m_QXPackName);
}

void PlaySendWendrixHTMsg(TPlayObject& p, const std::string& sEvent, const std::string& sKind,
                          const std::string& sText, const std::string& sText2) {
  auto web = PlayWeb();
  if (!web->PostNewHttp) return NotPresent("web post worker", "g_NewHttpPost");
  auto m = std::make_unique<TPostMsg>();
  m->boJson = false;
  m->sParam1 = sEvent;
  m->sParam2 = sKind;
  m->sParam3 = sText;
  m->sParam4 = sText2;
  m->nParam1 = p.m_boWendrixLogin ? 1 : 0;
  m->nParam2 = 0;
  web->PostNewHttp(TM_SENDWENDRIXMSG, std::move(m));
}

void PlayTakeNet163Slot(TPlayObject& p) {
  auto web = PlayWeb();
  // Without the link the player's slot keeps its previous value.
  if (!web->GetNet163Index) return;
  p.m_Net163Index.store(web->GetNet163Index(p.m_sUserID));
}

void RegisterPlayWebRows() {
  // Repeated calls register nothing more.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPlayOperate(RM_WECHATCODE, "RM_WECHATCODE", &PlayWebWeChatCode);
    RegisterPlayStep(TPlayStepKind::Logon, "anti-cheat slot", &PlayWebLogonSlot);
  });
}

}  // namespace quarn
