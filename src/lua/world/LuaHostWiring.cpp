// The Lua host's links to the user engine and its mail sender, wired by
// the program at start-up.
#include <memory>
#include <string>
#include <vector>

#include "engine/mail/MailSender.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/UserEngine.h"
#include "foundation/records/SharedRecords.h"
#include "lua/LuaParts.h"
#include "lua/world/LuaHostWorld.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

// Null passes through, so the lookups below can hand over the engine's answer untested.
TPlayObject* LuaWiringPlayer(IEnginePlayer* p) { return p ? p->AsPlayObject() : nullptr; }

}  // namespace

// Each function asks links for the engine when it is called, not now, so the engine may appear
// after the wiring. The pointer is captured as it is and must outlive the installed world and
// every snapshot of it. All function members are set here even when links is null; a missing
// engine then shows as a null player or a send that does nothing, not as an empty member.
void WireLuaHostWorld(IEngineLinks* links, ILuaAccountCheck* accountCheck, ILuaHttpPost* httpPost) {
  auto users = [links]() -> TUserEngine* { return links ? links->Users() : nullptr; };
  TLuaHostWorld w;
  w.PlayerByUserID = [users](const std::string& s) -> TPlayObject* {
    TUserEngine* u = users();
    return u ? LuaWiringPlayer(u->GetPlayObject(s)) : nullptr;
  };
  w.PlayerByName = [users](const std::string& s) -> TPlayObject* {
    TUserEngine* u = users();
    return u ? LuaWiringPlayer(u->GetPlayObjectFromName(s)) : nullptr;
  };
  // Players are appended to out, which is not cleared first, and entries without a play object are
  // left out.
  w.OnlinePlayers = [users](std::vector<TPlayObject*>& out) {
    TUserEngine* u = users();
    if (!u) return;
    std::vector<IEnginePlayer*> list;
    u->GetPlayerList(list);
    for (IEnginePlayer* p : list)
      if (TPlayObject* po = LuaWiringPlayer(p)) out.push_back(po);
  };
  w.WorldBody = [users](std::int32_t wIdent, const std::string& body) {
    if (TUserEngine* u = users()) u->SendWorldBaroadCast(wIdent, 0, 0, 0, 0, body);
  };
  w.WorldTopChat = [users](const std::string& sMsg, int fc, int bc, int t, const std::string& src,
                           const std::string& srcId, int kind) {
    if (TUserEngine* u = users()) u->SendWorldTopChat(sMsg, fc, bc, t, src, srcId, kind);
  };
  w.WorldCustomMsg = [users](const std::string& sMsg, int fc, int bc, int x, int y, const std::string& sMap) {
    if (TUserEngine* u = users()) u->SendCustomMsg(sMsg, fc, bc, x, y, sMap);
  };
  w.WorldLine = [users](const std::string& sMsg, int fc, int bc) {
    if (TUserEngine* u = users()) u->SendBroadCastMsgOfFilter(sMsg, fc, bc, -1, {}, {}, -1);
  };
  w.MapLine = [users](const std::string& sMsg, int fc, int bc, const std::string& sMap, const std::string& name,
                      const std::string& id) {
    if (TUserEngine* u = users()) u->SendBroadCastMsg(sMsg, fc, bc, sMap, name, id);
  };
  // The mail is owned by this call: with no sender it is destroyed on return and not kept for
  // later.
  w.DeliverMail = [links](std::unique_ptr<TMailInfo> mail) {
    if (TMailSender* m = links ? links->MailSender() : nullptr) m->Deliver(std::move(mail));
  };
  // Plain pointers without ownership; null leaves that worker uninstalled.
  w.AccountCheck = accountCheck;
  w.HttpPost = httpPost;
  SetLuaHostWorld(std::move(w));
}

}  // namespace quarn
