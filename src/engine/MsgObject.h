#pragma once
// What the message queue, the area-refresh workers and the delayed-message
// workers need of an acting object (player, hero, monster, pet, NPC). The
// creature core implements it on its objects; the engine never sees more.
//
// Records carry objects as TBaseObject references. ValidMsgObject turns such
// a reference into this interface when the object still lives (the creature
// core registers the resolver, which answers from the identity registry and
// never reads through a freed pointer), and gives nullptr otherwise.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/wire/ObjIdent.h"

namespace quarn {

class TBaseObject;
class TThreadPool;
class TMsgManage;
struct TProcessMessage;

using TViewList = std::vector<TBaseObject*>;
using TViewListPtr = std::shared_ptr<const TViewList>;

// The look of an object that area messages put on the wire.
struct TMsgLook {
  std::int64_t HP = 0, MaxHP = 0, MP = 0, MaxMP = 0;
  std::int64_t Level = 0;
  bool boMagicShield = false;      // its mana shield shows
  std::uint8_t btDirection = 0;
  std::int32_t nCurrX = 0, nCurrY = 0;
  std::int64_t ClothID = 0;        // players only, 0 for other objects
  std::string sLastHiterUserID;    // the user id of the object that hit it last
};

class IMsgObject {
 public:
  virtual ~IMsgObject() = default;

  // The object as records carry it.
  virtual TBaseObject* MsgBaseObject() = 0;
  // Its message queue (uMsg).
  virtual TMsgManage& MsgQueue() = 0;

  // Kind and state.
  virtual bool MsgIsNonePlay() const { return false; }   // g_NonePlayObject
  virtual bool MsgIsGhost() const = 0;                    // leaving the world
  virtual bool MsgIsPlayer() const = 0;                   // CheckPlayer
  virtual bool MsgIsDummy() const { return false; }       // CheckDummy / m_boDummyObject
  virtual bool MsgOffLinePlay() const { return false; }   // m_boOffLinePlay
  virtual Tick MsgOffLinePlayBTick() const { return 0; }  // m_boOffLinePlayBTick
  virtual bool MsgReadyRun() const { return true; }       // m_boReadyRun
  virtual bool MsgFixedHideMode() const { return false; } // m_RealboFixedHideMode

  // The map it is on: an identity for "same map" tests (nullptr: none),
  // whether that map object still lives, the freed-map log text for it, and
  // the world thread that runs it.
  virtual const void* MsgEnvir() const = 0;
  virtual bool MsgEnvirValid() const { return true; }
  virtual std::string MsgEnvirFreeLog() const { return {}; }
  virtual TThreadPool* MsgEnvirThread() const = 0;

  // The objects whose view covers this one (GetViews); may be empty. A list
  // once returned never changes (a changed view publishes a new list), so
  // area records share it with the workers.
  virtual TViewListPtr MsgViews() const = 0;
  // Area-refresh worker (0..15) and delayed-message worker (0..4).
  virtual std::uint8_t MsgRefIndex() const = 0;
  virtual std::uint8_t MsgDelayIndex() const = 0;

  // What area messages carry about the sender.
  virtual std::int32_t MsgCreatureId() const = 0;   // m_nIdx: what clients see
  virtual std::string MsgUserID() const = 0;        // m_sUserID
  virtual std::string MsgCharName() const = 0;      // m_sCharName
  virtual std::string MsgEnformatId() const = 0;    // m_EnformatId
  virtual void MsgGetLook(TMsgLook& look) const = 0;
  // Its identity in the creature registry; read on its own thread only.
  virtual TObjNodeInfor MsgIdentity() const { return {}; }
  virtual std::int32_t MsgKFSocket() const { return 0; }   // m_nKFSocket
  virtual std::int32_t MsgKFGateIdx() const { return 0; }  // m_nKFGateIdx

  // A viewing player builds its own answer for these kinds. `look` is the
  // sender's look taken when it posted the change (nullptr: ask the sender,
  // which only its own thread may do).
  virtual void RefHealthSpellChange(const TProcessMessage& /*msg*/, const TMsgLook* /*look*/) {}
  virtual void RefTurnTo(const TProcessMessage& /*msg*/) {}
  // senderIdent: the sender's identity as it posted, when the caller is not
  // on the sender's thread (nullptr: read from the sender).
  virtual void RefUserName(TBaseObject* /*sender*/, const std::string& /*sName*/,
                           const TObjNodeInfor* /*senderIdent*/ = nullptr) {}
  virtual void RefExpHitterM(const TProcessMessage& /*msg*/) {}
  virtual void RefIcons(const TProcessMessage& /*msg*/) {}
  virtual void RefTitle(const TProcessMessage& /*msg*/) {}
  virtual void RefPlayerShowEff(const TProcessMessage& /*msg*/) {}
};

// Valid: the live object behind a reference, or nullptr (also for nullptr).
IMsgObject* ValidMsgObject(TBaseObject* obj);

// Installs the resolver used by ValidMsgObject (nullptr: every reference is
// invalid). Set once at start-up, before any worker runs.
using TMsgObjectResolver = IMsgObject* (*)(TBaseObject* obj);
void SetMsgObjectResolver(TMsgObjectResolver fn);

}  // namespace quarn
