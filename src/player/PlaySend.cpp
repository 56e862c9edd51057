// The player's sending layer: client frames through its message queue's
// socket output, the system line as JSON, NPC pages and the login notice.
#include <algorithm>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/files/NoticeManager.h"
#include "foundation/records/AbilityRecords.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/hints/MsgHintMgr.h"
#include "player/PlayObject.h"
#include "player/items/PlayMoney.h"
#include "player/PlayNotice.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

namespace {


// An empty text counts as blank too. Only these four ASCII characters are skipped, so a full-width
// space makes a line visible.
bool BlankText(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// The result points into cfg and is valid only as long as cfg is. Kinds outside the list give
// nullptr, which callers treat as no prefix, the same as an empty one.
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

// Builds the body of a system line without sending it, so it depends on its arguments alone.
std::string BuildSysMsgJson(std::string_view sMsg, int color, int type, std::int32_t mt, const TGameConfig& cfg) {
  std::string text;
  if (cfg.boShowPreFixMsg)
    if (const std::string* pre = KindPrefix(cfg, type)) text = *pre;
  text.append(sMsg);
  // Red is the fallback: a colour that is neither c_Green nor c_Blue keeps this pair.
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
  // The key is left out altogether for 0 or below, which is what SysMsg relies on when it passes
  // 0.
  if (mt > 0) j["mt"] = mt;
  j["FColor"] = fc;
  j["BColor"] = bc;
  // The replace handler matters because script or player text may hold bytes that are not valid
  // UTF-8; the default handler would throw on them, while this one puts a replacement character in
  // their place.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void TPlayObject::SendDefMessage(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                                 std::int64_t nSeries, std::string_view sMsg) {
  if (m_boNonePlay) return;
  // The ident is cut to 16 bits here, so callers must stay within 0 to 65535; 65537 would go out
  // as 1.
  uMsg->SendDefMessage(static_cast<std::uint16_t>(wIdent), nRecog, nParam, nTag, nSeries, sMsg);
}

void TPlayObject::SendSocket(const TDefaultMessage* DefMsg, std::string_view sMsg) {
  if (m_boNonePlay) return;
  uMsg->SendSocket(DefMsg, sMsg);
}

// Sends raw bytes rather than text. They are copied into a heap block whose ownership passes to
// the queue, so the caller's buffer may go away once this returns.
void TPlayObject::SendRecord(const TDefaultMessage* DefMsg, std::string_view bytes) {
  if (m_boNonePlay) return;
  auto block = std::make_unique<std::uint8_t[]>(bytes.size());
  // An empty view may carry a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
  uMsg->SendSocket(DefMsg, std::move(block), bytes.size(), 0);
}

void TPlayObject::SendJsonMessage(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                                  std::int64_t nSeries, const std::string& sJson) {
  SendDefMessage(wIdent, nRecog, nParam, nTag, nSeries, sJson);
}

void TPlayObject::SysMsg(std::string_view sMsg, int color, int type) { SysMsgEx(sMsg, color, type, 0); }

void TPlayObject::SendReChargeConfig() {
  // These checks come first so that the configuration text is not built for an object that would
  // not get it.
  if (m_boNonePlay || m_boDummyObject || CheckHero() || OffLine()) return;
  const std::string cfg = RechargeConfig();
  if (cfg.empty()) return;
  SendDefMessage(SM_RECHARGECONFIG, 0, 0, 0, 0, cfg);
}

void TPlayObject::SysMsgEx(std::string_view sMsg, int color, int type, std::int32_t mt) {
  // Blankness is tested before the hero prefix is added; afterwards the text would never be blank,
  // and the master would see a bare prefix.
  if (m_boNonePlay || BlankText(sMsg)) return;
  if (CheckHero()) {
    // A hero's lines reach its master.
    if (TPlayObject* master = HeroMaster()) master->SysMsgEx("(英雄)" + std::string(sMsg), color, type, mt);
    return;
  }
  if (m_boDummyObject || OffLine()) return;
  // Without a loaded configuration there are neither colours nor prefixes to use, so the line is
  // dropped.
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, BuildSysMsgJson(sMsg, color, type, mt, *cfg));
}

// Unlike SysMsgEx, this takes the colours as given and adds the type and the receiver's own name
// and id to the JSON. The hero path calls the same method on the master, so the name and id sent
// are then the master's, and the master's own checks decide whether anything goes out.
void TPlayObject::SysMsgColour(std::string_view sMsg, int FColor, int BColor, int type) {
  if (m_boNonePlay || BlankText(sMsg)) return;
  if (CheckHero()) {
    if (TPlayObject* master = HeroMaster()) master->SysMsgColour("(英雄)" + std::string(sMsg), FColor, BColor, type);
    return;
  }
  if (m_boDummyObject || OffLine()) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return;
  std::string text;
  if (cfg->boShowPreFixMsg)
    if (const std::string* pre = KindPrefix(*cfg, type)) text = *pre;
  // The prefix goes in front of the hero mark: a hero's line reads prefix, mark, message, since
  // the mark was added before the call on the master.
  text.append(sMsg);
  nlohmann::ordered_json j;
  j["Msg"] = text;
  j["FColor"] = FColor;
  j["BColor"] = BColor;
  j["Type"] = type;
  j["SendName"] = m_sCharName;
  j["SendId"] = m_sUserID;
  SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void TPlayObject::SendMerchantSayMsg(IWorldNpc* npc, std::int32_t nNpcIndex, const std::string& sPage) {
  // The page and its NPC are remembered before the send check, so the player's dialog state
  // changes even when no frame goes out. The NPC is kept as a bare pointer.
  m_NPCSayMsg = sPage;
  m_CurrNPC = npc;
  if (!SendsAllowed()) return;
  SendDefMessage(SM_MERCHANTSAY, nNpcIndex, 0, 0, 0, sPage);
}

void TPlayObject::SendNpcClose(const std::string& sNpcUserID) {
  if (!SendsAllowed()) return;
  nlohmann::ordered_json j;
  j["UserID"] = sNpcUserID;
  SendJsonMessage(SM_MERCHANTDLGCLOSE, 0, 0, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void TPlayObject::SendAdjustBonus() {
  if (!SendsAllowed()) return;
  const TNakedAbility& b = m_BonusAbil;
  nlohmann::ordered_json j;
  j["BonusPoint"] = m_nBonusPoint;
  j["DC"] = b.DC;
  j["MC"] = b.MC;
  j["SC"] = b.SC;
  j["AC"] = b.AC;
  j["MAC"] = b.MAC;
  j["HP"] = b.HP;
  j["MP"] = b.MP;
  j["Hit"] = b.Hit;
  j["Speed"] = b.Speed;
  j["X2"] = b.X2;
  // The bonus points travel twice, as the message's recog value and as BonusPoint in the body, and
  // both come from the same field.
  SendJsonMessage(SM_ADJUST_BONUS, m_nBonusPoint, 0, 0, 0, j.dump());
}

// The login notice: the lines of the notice "Notice", joined by CR LF.
void TPlayObject::SendNotice() {
  // The message is sent even when there is no notice manager or no line; the client then gets an
  // empty text.
  std::vector<std::string> lines;
  if (TNoticeManager* notices = ServiceNoticeManager())
    notices->GetNoticeMsg("Notice", lines);
  else
    NotPresent("notices", "the login notice is sent empty");
  std::string text;
  for (const std::string& l : lines) {
    // The break goes in only once there is text, so empty lines at the start vanish while inner
    // ones stay: "", "A", "", "B" becomes A, two breaks, B.
    if (!text.empty()) text += "\r\n";
    text += l;
  }
  SendDefMessage(SM_SENDNOTICE, 0, 0, 0, 0, text);
}

namespace {

// Where a player's hint goes: its client, its viewers, or (through the
// world subsystems) every player or those of its map.
class TPlayHintRoutes final : public IHintRoutes {
 public:
  // Only a reference is kept, so the routes must not outlive the player. SysMsgHint builds them on
  // the stack for a single call.
  explicit TPlayHintRoutes(TPlayObject& p) : m_p(p) {}
  void WorldCustomMsg(const std::string& text, std::int32_t color, std::int32_t back, std::int32_t x, std::int32_t y,
                      const std::string& map) override {
    WorldSubsystems().SendWorldCustomMsg(text, color, back, x, y, map);
  }
  void WorldBroadcast(std::int32_t ident, const std::string& body) override {
    WorldSubsystems().SendWorldBaroadCastBody(ident, body);
  }
  // The viewers hear it.
  void AreaRefMsg(std::int32_t, const std::string& body) override {
    m_p.uMsg->SendRefMsg(RM_HEAR, 0, 0, 0, 0, body);
  }
  void OwnDefMessage(std::int32_t ident, const std::string& body) override {
    // Going through the player's own method keeps its m_boNonePlay check in force for hints as
    // well.
    m_p.SendDefMessage(ident, 0, 0, 0, 0, body);
  }
  void OwnCustomMsg(const std::string& text, std::int32_t color, std::int32_t back, std::int32_t x,
                    std::int32_t y) override {
    m_p.SendCustomMsg(text, color, back, x, y);
  }
  bool MapName(std::string& out) const override {
    // Without a map, out is left untouched and the caller has to go by the false result.
    if (m_p.m_PEnvir == nullptr) return false;
    out = m_p.m_sMapName;
    return true;
  }

 private:
  TPlayObject& m_p;
};

}  // namespace

// A positioned text (Type 10); the receiver is named as the sender.
void TPlayObject::SendCustomMsg(std::string_view sMsg, int FColor, int BColor, int iX, int iY) {
  // Neither a prefix nor a blank test applies here, so an empty text is sent as it is.
  if (!SendsAllowed()) return;
  nlohmann::ordered_json j;
  j["Msg"] = std::string(sMsg);
  j["FColor"] = FColor;
  j["BColor"] = BColor;
  j["Type"] = 10;
  j["X"] = iX;
  j["Y"] = iY;
  j["SendName"] = m_sCharName;
  j["SendId"] = m_sUserID;
  SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A top-board line (Type 8). Without a given sender the receiver is named,
// except for sender kind 1, which names nobody.
void TPlayObject::SysTopChatMsg(std::string_view sMsg, int FColor, int BColor, int iTime, std::string_view sSrcName,
                                std::string_view sSrcID, int AType) {
  if (!SendsAllowed()) return;
  nlohmann::ordered_json j;
  j["Msg"] = std::string(sMsg);
  j["FColor"] = FColor;
  j["BColor"] = BColor;
  // The name decides: an id given without a name is ignored, and the receiver's pair is used
  // unless AType is 1.
  if (!sSrcName.empty()) {
    j["SendName"] = std::string(sSrcName);
    j["SendId"] = std::string(sSrcID);
  } else if (AType != 1) {
    j["SendName"] = m_sCharName;
    j["SendId"] = m_sUserID;
  }
  j["Type"] = 8;
  j["Time"] = iTime;
  SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void TPlayObject::SysMsgHint(std::int32_t nId, const std::string& sMsg) {
  const TMsgHintMgr* hints = MsgHint();
  if (hints == nullptr) {
    NotPresent("message hints", "G_MsgHint (hints are not shown)");
    return;
  }
  // The hint manager picks the route by the hint's id; this object only tells it how to reach each
  // audience for this player.
  TPlayHintRoutes routes(*this);
  hints->SendMsgHint(routes, nId, sMsg);
}

// Whole thousands, capped at 4: 999 gives 0, 3999 gives 3, and both 4000 and 12000 give 4.
std::int32_t TPlayObject::HungerState() const { return std::min(m_nHungerStatus / 1000, 4); }

void TPlayObject::RefMyStatus() { SendDefMessage(SM_MYSTATUS, 0, HungerState(), 0, 0, ""); }

}  // namespace quarn
