// What the player's client is told when another creature comes into or
// leaves its view. A creature that appears is drawn from its description
// record: standing (SM_TURN), lying dead (SM_DEATH) or as bones
// (SM_SKELETON); one that leaves is named in SM_DISAPPEAR.
#include <string>

#include "engine/RefMsgBodies.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"

namespace quarn {

void TPlayObject::SendCreatureDesc(std::int32_t wIdent, TBaseObject* other, std::int64_t nX, std::int64_t nY,
                                   std::int64_t nDir) {
  TDefaultMessage dm = MakeDefaultMsg(static_cast<std::uint16_t>(wIdent), other->m_nIdx, nX, nY, nDir & 0xFF);
  SendRecord(&dm, other->GetCharDesc(0, this, true));
}

void TPlayObject::SMAppear(TBaseObject* other) {
  if (!other || other == this || !ValidCret(other) || other->m_boGhost) return;
  std::int32_t ident = SM_TURN;
  if (other->m_boDeath) ident = other->m_boSkeleton ? SM_SKELETON : SM_DEATH;
  SendCreatureDesc(ident, other, other->m_nCurrX, other->m_nCurrY, other->m_btDirection);
}

void TPlayObject::SMDispear(TBaseObject* other) {
  if (!other || other == this) return;
  // The leaving creature may already be on its way out: only its number
  // and identity are read, never its map.
  SendDefMessage(SM_DISAPPEAR, other->m_nIdx, other->m_nCurrX, other->m_nCurrY, 0,
                 "{\"UserID\":" + JsonQuote(other->m_sUserID) + "}");
}

}  // namespace quarn
