#pragma once
// A creature's description record built for many viewers. The record has a
// part that no viewer changes and three fields of the viewer's own: the
// guild relation, the name colour and the status icons (the owner-only
// icons show to the creature itself). While a TCharDescShare for a
// creature is open on a thread, that part is built once there and shared
// by every record of that creature built on the thread.
//
// A scope is opened where nothing of the creature can change while it is
// open: a creature's sweep of its view, which sends its record to each
// player coming into view, or one refresh handed to all of its viewers.
#include "world/creature/CharDescRcd.h"

namespace quarn {

class TBaseObject;

class TCharDescShare {
 public:
  // Shares who's record on this thread while the scope lives. A scope
  // opened inside another one leaves the outer creature shared (the inner
  // creature's records are then built each time).
  explicit TCharDescShare(const TBaseObject* who);
  ~TCharDescShare();
  TCharDescShare(const TCharDescShare&) = delete;
  TCharDescShare& operator=(const TCharDescShare&) = delete;

 private:
  bool m_Owns = false;
};

// The part of who's record that no viewer changes (the viewer's fields
// zero): the shared copy while a scope for who is open on this thread,
// else built into scratch.
const TCharDescRcd& CharDescBase(TBaseObject& who, TCharDescRcd& scratch, bool AShowMasterName = true);

// Writes the viewer's own fields of who's record over record, the
// record's bytes (sizeof(TCharDescRcd) of them, any alignment). viewer may
// be null.
void PatchCharDescViewer(TBaseObject& who, char* record, TBaseObject* viewer);

// The whole record as viewer sees it: the bytes of GetCharDesc.
void CharDescFor(TBaseObject& who, TCharDescRcd& out, TBaseObject* viewer, bool AShowMasterName = true);

}  // namespace quarn
