// What the player's client is told when another creature comes into or
// leaves its view. A creature that appears is drawn from its description
// record: standing (SM_TURN), lying dead (SM_DEATH) or as bones
// (SM_SKELETON); one that leaves is named in SM_DISAPPEAR.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/RecordFrame.h"
#include "engine/RefMsgBodies.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "world/creature/CharDescShare.h"

namespace quarn {

namespace {
// The frame a world thread builds each description in: the gate copies the
// bytes, so one buffer serves every record the thread sends. A description
// sent while another is being built (from within the viewer's fields)
// takes a buffer of its own.
thread_local std::string t_DescFrame;
thread_local bool t_DescFrameBusy = false;

class TDescFrameUse {
 public:
  TDescFrameUse() : m_Owns(!t_DescFrameBusy) { t_DescFrameBusy = true; }
  ~TDescFrameUse() {
    if (m_Owns) t_DescFrameBusy = false;
  }
  TDescFrameUse(const TDescFrameUse&) = delete;
  TDescFrameUse& operator=(const TDescFrameUse&) = delete;
  std::string& Frame() { return m_Owns ? t_DescFrame : m_Own; }

 private:
  bool m_Owns;
  std::string m_Own;
};
}  // namespace

void TPlayObject::SendCreatureDesc(std::int32_t wIdent, TBaseObject* other, std::int64_t nX, std::int64_t nY,
                                   std::int64_t nDir) {
  // The record is built in its frame: the shared part copied in, this
  // player's own fields written over it.
  TCharDescRcd scratch;
  const TCharDescRcd& base = CharDescBase(*other, scratch, true);
  std::size_t at = 0;
  TDescFrameUse use;
  std::string& frame = use.Frame();
  bool built = false;
  if (!m_boNonePlay) {
    const TDefaultMessage dm = MakeDefaultMsg(static_cast<std::uint16_t>(wIdent), other->m_nIdx, nX, nY, nDir & 0xFF);
    built = OwnRecordFrameInto(*uMsg, dm, std::string_view(reinterpret_cast<const char*>(&base), sizeof base), frame,
                               &at);
  }
  // Nobody to send to: the viewer's fields are still read, as they always
  // were (reading the guild relation notes the guild war area).
  if (!built) {
    PatchCharDescViewer(*other, reinterpret_cast<char*>(&scratch), this);
    return;
  }
  PatchCharDescViewer(*other, frame.data() + at, this);
  SendOwnRecordBytes(*uMsg, frame);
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
