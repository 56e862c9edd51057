// Private lines, answer lines and the red world message.
#include "chat/AssistThread.h"
#include "chat/ChatBodies.h"
#include "chat/ChatServices.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/thread/ChatPlayer.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

constexpr const char* kUserNotOnLine = "  没有在线...";
constexpr const char* kCanotSendmsg = "无法发送信息.";
constexpr const char* kUserDenyWhisperMsg = "  拒绝私聊...";

}  // namespace

// What the receiver's thread needs of a private line; the speaker is
// named, not pointed at, once the line leaves the speaker's thread.
struct TChatManage::TWhisperLine {
  IWorldPlayer* speaker = nullptr;  // only while on the speaker's thread
  std::string sSpeaker;
  std::string sSpeakerId;
  std::uint8_t btPermission = 0;
  std::int32_t nLevel = 0;
  TChatSender from;
  std::string sTarget;
  std::string sText;
  std::string sMt;
};

void TChatManage::Whisper(IWorldPlayer* p, const std::string& sTarget, const std::string& sText,
                          const std::string& sMt) {
  if (!ValidPlayer(p)) return;
  if (g_DataConfig->nKuafuServer == 1) {
    // On the cross server the line goes home through the speaker's link.
    p->SendDefMessage(MG_KUAFU_SAYMSG, 0, 0, 0, 0, sTarget + "/" + sText + "/" + sMt);
    return;
  }
  IWorldPlayer* r = m_world.PlayerByName(sTarget);
  if (!ValidPlayer(r)) {
    p->SysMsg(sTarget + kUserNotOnLine, c_Red, t_Hint);
    return;
  }
  TWhisperLine w;
  w.speaker = p;
  w.sSpeaker = p->CharName();
  w.sSpeakerId = p->UserID();
  w.btPermission = p->Permission();
  IChatPlayer* c = dynamic_cast<IChatPlayer*>(p);
  w.nLevel = c ? c->Level() : 0;
  w.from.sName = w.sSpeaker;
  w.from.sId = w.sSpeakerId;
  w.from.sVipLabel = p->VipChatPrefix();
  w.from.nVipColor = p->VipChatPrefixColor();
  w.sTarget = sTarget;
  w.sText = sText;
  w.sMt = sMt;
  if (m_world.OnPlayerThread(r)) {
    DeliverWhisper(w);
    return;
  }
  w.speaker = nullptr;
  if (!m_world.PostToPlayerThread(r, [this, w] { DeliverWhisper(w); }))
    p->SysMsg(sTarget + kCanotSendmsg, c_Red, t_Hint);
}

void TChatManage::DeliverWhisper(const TWhisperLine& w) {
  // The speaker on its own thread, or found again by name from here; its
  // answers are queued for its own thread.
  IWorldPlayer* s = w.speaker ? w.speaker : m_world.PlayerByName(w.sSpeaker);
  if (s && !ValidPlayer(s)) s = nullptr;
  auto refuse = [&](const char* text) {
    if (s) s->SysMsg(w.sTarget + text, c_Red, t_Hint);
  };
  IWorldPlayer* r = m_world.PlayerByName(w.sTarget);
  if (!ValidPlayer(r)) {
    refuse(kUserNotOnLine);
    return;
  }
  if (!r->ReadyRun()) {
    refuse(kCanotSendmsg);
    return;
  }
  if (IChatPlayer* rc = dynamic_cast<IChatPlayer*>(r)) {
    if (!rc->HearWhisper() || rc->BlocksWhisperFrom(w.sSpeaker) || rc->BlackListHas(w.sSpeakerId)) {
      refuse(kUserDenyWhisperMsg);
      return;
    }
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  const bool gm = w.btPermission > 0;
  const std::string body =
      WhisperBody(w.sText, gm ? cfg->btGMWhisperMsgFColor : cfg->btWhisperMsgFColor,
                  gm ? cfg->btGMWhisperMsgBColor : cfg->btWhisperMsgBColor, w.from, w.sMt,
                  cfg->sChatPrivateShowSuffix, w.nLevel);
  r->FuncNpcCall("@privatechat", {w.sText, "3"});
  r->SendDefMessage(SM_HEAR, 0, 0, 0, 0, body);
  if (s)
    s->SendDefMessage(SM_HEAR, 0, 0, 0, 0,
                      WhisperCopyBody(w.sText, cfg->btWhisperMsgFColorEX, cfg->btWhisperMsgBColorEX, w.sTarget,
                                      w.sSpeakerId, w.sMt));
}

void TChatManage::HearMsg(IWorldPlayer* p, const std::string& sText) {
  if (sText.empty() || !ValidPlayer(p)) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  p->SendDefMessage(SM_HEAR, 0, 0, 0, 0, HearBody(sText, cfg->btHearMsgFColor, cfg->btHearMsgBColor));
}

void TChatManage::ProcessGMSayMsg(IWorldPlayer* p, const std::string& sText) {
  if (!ValidPlayer(p)) return;
  const std::string name = g_DataConfig->boShutRedMsgShowGMName ? p->CharName() : std::string();
  m_world.SendWorldMsg(EncodeString(RedWorldBody(sText, name, p->UserID())));
}

}  // namespace quarn
