// The player's sending layer: client frames through its message queue's
// socket output, the system line as JSON, NPC pages and the login notice.
#include <cstring>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/files/NoticeManager.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayNotice.h"

namespace quarn {

namespace {

std::mutex g_PlayNoticeMu;
TPlayNoticeSource g_PlayNoticeSource;

bool BlankText(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

const std::string* KindPrefix(const TGameConfig& cfg, int type) {
  switch (type) {
    case t_System: return &cfg.sSysMsgPreFix;
    case t_Hint: return &cfg.sHintMsgPreFix;
    case t_Castle: return &cfg.sCastleMsgpreFix;
    case t_Cust: return &cfg.sCustMsgpreFix;
    case t_GM: return &cfg.sGMRedMsgpreFix;
    case t_Mon: return &cfg.sMonSayMsgpreFix;
    case t_Group: return &cfg.sGroupMsgPreFix;
    case t_World: return &cfg.sWorldMsgpreFix;
    default: return nullptr;
  }
}

}  // namespace

void SetPlayNoticeSource(TPlayNoticeSource src) {
  std::lock_guard<std::mutex> g(g_PlayNoticeMu);
  g_PlayNoticeSource = std::move(src);
}

std::string BuildSysMsgJson(std::string_view sMsg, int color, int type, std::int32_t mt, const TGameConfig& cfg) {
  std::string text;
  if (cfg.boShowPreFixMsg)
    if (const std::string* pre = KindPrefix(cfg, type)) text = *pre;
  text.append(sMsg);
  int fc = cfg.btRedMsgFColor, bc = cfg.btRedMsgBColor;
  if (color == c_Green) {
    fc = cfg.btGreenMsgFColor;
    bc = cfg.btGreenMsgBColor;
  } else if (color == c_Blue) {
    fc = cfg.btBlueMsgFColor;
    bc = cfg.btBlueMsgBColor;
  }
  nlohmann::ordered_json j;
  j["Msg"] = text;
  if (mt > 0) j["mt"] = mt;
  j["FColor"] = fc;
  j["BColor"] = bc;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void TPlayObject::SendDefMessage(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                                 std::int64_t nSeries, std::string_view sMsg) {
  if (m_boNonePlay) return;
  uMsg->SendDefMessage(static_cast<std::uint16_t>(wIdent), nRecog, nParam, nTag, nSeries, sMsg);
}

void TPlayObject::SendSocket(const TDefaultMessage* DefMsg, std::string_view sMsg) {
  if (m_boNonePlay) return;
  uMsg->SendSocket(DefMsg, sMsg);
}

void TPlayObject::SendRecord(const TDefaultMessage* DefMsg, std::string_view bytes) {
  if (m_boNonePlay) return;
  auto block = std::make_unique<std::uint8_t[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
  uMsg->SendSocket(DefMsg, std::move(block), bytes.size(), 0);
}

void TPlayObject::SendJsonMessage(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                                  std::int64_t nSeries, const std::string& sJson) {
  SendDefMessage(wIdent, nRecog, nParam, nTag, nSeries, sJson);
}

void TPlayObject::SysMsg(std::string_view sMsg, int color, int type) { SysMsgEx(sMsg, color, type, 0); }

void TPlayObject::SysMsgEx(std::string_view sMsg, int color, int type, std::int32_t mt) {
  if (m_boNonePlay || BlankText(sMsg)) return;
  if (CheckHero()) {
    // A hero's lines reach its master.
    if (TPlayObject* master = HeroMaster()) master->SysMsgEx("(英雄)" + std::string(sMsg), color, type, mt);
    return;
  }
  if (m_boDummyObject || OffLine()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, BuildSysMsgJson(sMsg, color, type, mt, *cfg));
}

void TPlayObject::SendMerchantSayMsg(IWorldNpc* npc, std::int32_t nNpcIndex, const std::string& sPage) {
  m_NPCSayMsg = sPage;
  m_CurrNPC = npc;
  if (!SendsAllowed()) return;
  SendDefMessage(SM_MERCHANTSAY, nNpcIndex, 0, 0, 0, sPage);
}

void TPlayObject::SendMerchantDlgClose(std::int32_t nNpcIndex) {
  if (!SendsAllowed()) return;
  SendDefMessage(SM_MERCHANTDLGCLOSE, nNpcIndex, 0, 0, 0, {});
}

// The login notice: the lines of the notice "Notice", joined by CR LF.
void TPlayObject::SendNotice() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> g(g_PlayNoticeMu);
    if (g_PlayNoticeSource)
      g_PlayNoticeSource("Notice", lines);
    else if (TNoticeManager* notices = ServiceNoticeManager())
      notices->GetNoticeMsg("Notice", lines);
    else
      NotPresent("notices", "the login notice is sent empty");
  }
  std::string text;
  for (const std::string& l : lines) {
    if (!text.empty()) text += "\r\n";
    text += l;
  }
  SendDefMessage(SM_SENDNOTICE, 0, 0, 0, 0, text);
}

void TPlayObject::SendItemSends(std::string_view what) { NotPresent("items, part 2", what); }

}  // namespace quarn
