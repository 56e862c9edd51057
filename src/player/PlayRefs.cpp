// Area refreshes that each viewing player turns into its own client
// message: a turn, a name plate, the experience owner of a monster, the
// status icons and the title of the creature that sent them.
//
// The area-refresh workers call these on their own thread. A turn and an
// experience owner are built from the message and the sender's identity
// alone; what depends on the state of both creatures (colours, icons,
// titles) is built on the viewer's world thread, where the sender (on the
// same map) is run too; a sender that another world thread runs by then is
// skipped.
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/TextCoding.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "world/creature/CharDescRcd.h"
#include "world/creature/CharDescShare.h"

namespace quarn {

namespace {

std::string RefJsonText(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The sender of a per-viewer refresh, for work on the viewer's thread:
// resolved again there; nullptr when it has gone meanwhile, or when it is
// run by another world thread now (it has left for a map of that thread,
// out of this viewer's view, and its state is that thread's to read).
TBaseObject* RefSenderAgain(const TObjNodeInfor& ident) {
  TBaseObject* s = CretFromIdent(ident);
  return ValidCret(s) && s->IsOnOwnerThread() && !s->m_boGhost ? s : nullptr;
}

// Runs f(viewer, sender) on the viewer's world thread. `posted` is the
// sender's identity taken when it posted: a message worker calls this off
// the sender's thread and must not read the sender's fields (its identity
// is cleared on its own thread when it leaves). Without one the caller is
// on the sender's thread. The task is handed over as one function object;
// what the viewer's thread runs it on is the viewer itself (found again by
// its identity, slot and serial).
template <typename F>
void RunWithSender(TPlayObject& viewer, TBaseObject* sender, const TObjNodeInfor* posted, F f) {
  if (!ValidCret(sender)) return;
  const TObjNodeInfor ident = posted != nullptr && !posted->IsZero() ? *posted : sender->FStru;
  viewer.RunOnOwnerThread([ident, f = std::move(f)](TBaseObject* o) {
    if (TBaseObject* s = RefSenderAgain(ident)) f(*static_cast<TPlayObject*>(o), *s);
  });
}

void SendNamePlate(TPlayObject& p, TBaseObject& s, const std::string& name) {
  TCharDescRcd r;
  CharDescFor(s, r, &p, true);
  nlohmann::ordered_json j;
  j["UserID"] = s.m_sUserID;
  j["Name"] = name;
  j["Level"] = std::int32_t{r.nLevel};
  j["Color"] = std::int32_t{r.Color};
  j["GuildName"] = r.GuildName.Get();
  j["RankName"] = r.RankName.Get();
  j["Title"] = std::int32_t{r.title};
  p.SendDefMessage(SM_USERNAME, s.m_nIdx, r.Color, 0, 0, RefJsonText(j));
}

}  // namespace

// SM_TURNTO: the message's values in the head (direction, x, y, 0) and the
// sender's identity with the cell and direction it turned on.
void TPlayObject::RefTurnTo(const TProcessMessage& msg) {
  TBaseObject* s = msg.BaseObject;
  if (s == this || !ValidCret(s)) return;
  nlohmann::ordered_json j;
  j["UserID"] = s->m_sUserID;
  j["Dir"] = msg.wParam & 0xFF;
  j["X"] = msg.nParam1;
  j["Y"] = msg.nParam2;
  SendDefMessage(SM_TURNTO, msg.wParam, msg.nParam1, msg.nParam2, msg.nParam3, RefJsonText(j));
}

// SM_USERNAME: the sender's name plate as this player sees it. The fields
// are those of its description record for this viewer (so hidden
// identities and secret maps hide the same things); the name is the line
// the sender announced.
void TPlayObject::RefUserName(TBaseObject* sender, const std::string& sName, const TObjNodeInfor* senderIdent) {
  RunWithSender(*this, sender, senderIdent, [sName](TPlayObject& p, TBaseObject& s) { SendNamePlate(p, s, sName); });
}

// SM_EXPHITTER: the monster's identity and the player that owns its
// experience now (both empty when the claim ended); Param 1 when that
// player is this one. The message text is "id,owner id,owner name".
void TPlayObject::RefExpHitterM(const TProcessMessage& msg) {
  TBaseObject* s = msg.BaseObject;
  if (!ValidCret(s)) return;
  const std::string text = GbkToUtf8(msg.sMsg);
  const std::size_t a = text.find(',');
  const std::size_t b = a == std::string::npos ? std::string::npos : text.find(',', a + 1);
  if (b == std::string::npos) return;
  const std::string owner = text.substr(a + 1, b - a - 1);
  nlohmann::ordered_json j;
  j["UserID"] = text.substr(0, a);
  j["OwnerID"] = owner;
  j["OwnerName"] = text.substr(b + 1);
  SendDefMessage(SM_EXPHITTER, s->m_nIdx, !owner.empty() && owner == m_sUserID ? 1 : 0, 0, 0, RefJsonText(j));
}

// SM_ICONSUPDATE: the sender's 11 status icons as this player may see them
// (owner-only icons for the owner alone), sent as their bytes like the
// icons of the description record.
void TPlayObject::RefIcons(const TProcessMessage& msg) {
  RunWithSender(*this, msg.BaseObject, &msg.SenderIdent, [](TPlayObject& p, TBaseObject& s) {
    TIcon icons[kIconSlots];
    s.GetIconsStruct(icons, &s == &p);
    const TDefaultMessage dm = MakeDefaultMsg(SM_ICONSUPDATE, s.m_nIdx, 0, 0, 0);
    p.SendRecord(&dm, std::string_view(reinterpret_cast<const char*>(icons), sizeof icons));
  });
}

// SM_TITLEUPDATE: the sender's shown title index and its title text.
void TPlayObject::RefTitle(const TProcessMessage& msg) {
  RunWithSender(*this, msg.BaseObject, &msg.SenderIdent, [](TPlayObject& p, TBaseObject& s) {
    p.SendDefMessage(SM_TITLEUPDATE, s.m_nIdx, s.GetTitleIdx(), 0, 0, s.GetTitle());
  });
}

}  // namespace quarn
