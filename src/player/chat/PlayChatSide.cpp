// The player's side of the chat processor (IChatPlayer): the switches and
// lists a line is checked against, the per-channel waits, the last line and
// command, and the voice item worn in the charm slot.
#include <cstdlib>

#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/PlaySocial.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

bool TPlayObject::BlackListHas(const std::string& sUserID) const {
  std::lock_guard<std::mutex> g(m_BlackListLock);
  for (const TBlack& b : m_BlackList)
    if (b.sBUserID == sUserID) return true;
  return false;
}

std::int32_t TPlayObject::BuffDisAction() const {
  const ICreatureBuff* b = Buff();
  return b ? static_cast<std::int32_t>(b->m_nDisAction & 0x7FFFFFFFu) : 0;
}

Tick& TPlayObject::ChatTick(TChatTick which) {
  switch (which) {
    case TChatTick::Shout: return m_dwShoutMsgTick;
    case TChatTick::Guild: return m_dwGuildMsgTick;
    case TChatTick::Team: return m_dwTeamMsgTick;
    case TChatTick::Nearby: return m_nFJcqTick;
    case TChatTick::World: break;
  }
  return m_nQlcqTick;
}

void TPlayObject::SetLastChat(std::int32_t nChannel, const std::string& sMsg) {
  m_nChatChannel = nChannel;
  m_sChatMsg = sMsg;
}

void TPlayObject::SetCmdParams(const std::vector<std::string>& params) {
  for (std::size_t i = 0; i < m_sCmdParams.size(); ++i) m_sCmdParams[i] = i < params.size() ? params[i] : std::string();
}

// The chat processor's guild channel: the guild's chat line (social layer).
bool TPlayObject::SendGuildMsg(const std::string& sText, const std::string& sMt) {
  const TPlaySocialHooks& h = PlaySocialHooks();
  return h.SendGuildText && h.SendGuildText(*this, sText, sMt);
}

void TPlayObject::SendGroupText(const std::string& sText, const std::string& sMt) {
  SendGroupText(sText, static_cast<std::int32_t>(std::strtol(sMt.c_str(), nullptr, 10)), true, false);
}

IChatPlayer::TVoiceItem TPlayObject::VoiceItem() const {
  TVoiceItem v;
  TBody& body = const_cast<TPlayObject*>(this)->Bodyt();
  const TUserItem* item = body.UseItem(U_CHARM);
  if (!item || item->GetwIndex() < 1) return v;
  v.boPresent = true;
  v.nDura = item->GetDura();
  v.nMakeIndex = static_cast<std::uint64_t>(item->GetMakeIndex());
  if (const TItem* std = TBody::StdOf(item)) {
    v.boHasDef = true;
    v.nStdMode = std->StdMode;
    v.nShape = static_cast<std::int32_t>(std->Shape);
    v.nAniCount = std->AniCount;
  }
  return v;
}

void TPlayObject::UseVoiceItem(std::uint64_t nMakeIndex, std::int32_t nPoints) {
  TBody& body = Bodyt();
  const TUserItem* item = body.UseItem(U_CHARM);
  // The line was paid for by the item that carried it; a swap in between
  // leaves the new item alone.
  if (!item || static_cast<std::uint64_t>(item->GetMakeIndex()) != nMakeIndex) return;
  body.UseAmulet(nPoints, U_CHARM);
}

}  // namespace quarn
