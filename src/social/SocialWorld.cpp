/*
 * Gives the social handlers their look-ups, the way onto another player's thread, and two text
 * helpers. The look-ups sit in one shared table that is replaced as a whole. SocialOnline filters
 * what the table returns, and the OnPlayerThread forms pass work to the thread that owns the
 * player.
 */
#include "social/SocialWorld.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "player/PlayObject.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Set once at start-up (tests set and clear it between cases, no world
// thread running then).
std::shared_ptr<const TSocialWorld> g_SocialWorld = std::make_shared<TSocialWorld>();
}  // namespace

// The old table is destroyed here, so a reference from SocialWorld() must not be kept across this
// call.
void SetSocialWorld(TSocialWorld world) { g_SocialWorld = std::make_shared<const TSocialWorld>(std::move(world)); }

const TSocialWorld& SocialWorld() { return *g_SocialWorld; }

TPlayObject* SocialOnline(const std::string& sUserID) {
  if (sUserID.empty()) return nullptr;
  const TSocialWorld& w = SocialWorld();
  TPlayObject* p = w.PlayerById ? w.PlayerById(sUserID) : nullptr;
  if (!p || !ValidCret(p) || p->MsgIsGhost()) return nullptr;
  return p;
}

void OnPlayerThread(TPlayObject& p, std::function<void(TPlayObject&)> f) {
  // The callback gets the object from the owner thread as a TBaseObject; f runs only if it is a
  // player.
  p.RunOnOwnerThread([f = std::move(f)](TBaseObject* o) {
    if (auto* pp = dynamic_cast<TPlayObject*>(o)) f(*pp);
  });
}

// Resolves the handle first. If it no longer leads to a valid player, f is dropped and the caller
// is not told.
void OnPlayerThread(const TObjNodeInfor& ident, std::function<void(TPlayObject&)> f) {
  auto* p = dynamic_cast<TPlayObject*>(CretFromIdent(ident));
  if (p && ValidCret(p)) OnPlayerThread(*p, std::move(f));
}

bool OnPlayersThread(const TPlayObject& p) { return p.IsOnOwnerThread(); }

// "%s has %d of %s" with A and B gives "A has %d of B". A "%s" beyond the last argument stays in
// the text, and inserted arguments are not scanned again.
std::string SocialFill(const std::string& sFmt, std::initializer_list<std::string> args) {
  std::string out;
  auto it = args.begin();
  for (std::size_t i = 0; i < sFmt.size(); ++i) {
    if (sFmt[i] == '%' && i + 1 < sFmt.size() && sFmt[i + 1] == 's' && it != args.end()) {
      out += *it++;
      ++i;
      continue;
    }
    out += sFmt[i];
  }
  return out;
}

std::string SocialColourLine(const std::string& sText, std::int32_t fColor, std::int32_t bColor,
                             const std::string& sSrcName, const std::string& sSrcId) {
  nlohmann::ordered_json j;
  j["Msg"] = sText;
  j["FColor"] = fColor;
  j["BColor"] = bColor;
  if (!sSrcName.empty()) j["SendName"] = sSrcName;
  if (!sSrcId.empty()) j["SendId"] = sSrcId;
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace quarn
