// Liveness of creature references. The set of live creatures is kept
// beside the identity registry, keyed by address: a test never reads the
// object, so a reference to a freed creature is refused without touching
// its memory, and it takes no lock.

#include "engine/MsgObject.h"
#include "engine/RefMsgBodies.h"
#include "foundation/LiveSet.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CharDescShare.h"

namespace quarn {
namespace {

// The live creatures. Constant-initialised: it exists before any creature
// and outlives every other static object.
constinit TLiveSet g_CretLive;

bool CellLiveness(const TCellCreature* c) {
  // TCellCreature is the first base of TBaseObject (the constructor checks
  // it), so the addresses agree; the object itself is never read.
  return ValidCret(reinterpret_cast<const TBaseObject*>(c));
}

IMsgObject* MsgResolver(TBaseObject* obj) { return ValidCret(obj) ? obj : nullptr; }

// One record handed to all its viewers on the sender's thread: the
// sender's description is built once for them.
void RefViewersShareDesc(IMsgObject& sender, void (*deliver)(void* ctx), void* ctx) {
  TBaseObject* b = sender.MsgBaseObject();
  if (b == nullptr || !b->IsOnOwnerThread()) {
    deliver(ctx);
    return;
  }
  const TCharDescShare share(b);
  deliver(ctx);
}

}  // namespace

void CretLiveAdd(const TBaseObject* obj) { g_CretLive.Insert(obj); }

void CretLiveRemove(const TBaseObject* obj) { g_CretLive.Erase(obj); }

void PrefetchCretLive(const TBaseObject* obj) { g_CretLive.Prefetch(obj); }

bool ValidCret(const TBaseObject* obj) {
  // Lock-free: every Valid test of every step and view passes here.
  return obj != nullptr && g_CretLive.Has(obj);
}

void InstallCreatureLiveness() {
  SetCreatureLiveness(&CellLiveness);
  SetMsgObjectResolver(&MsgResolver);
  SetRefViewersScope(&RefViewersShareDesc);
}

void RemoveCreatureLiveness() {
  SetCreatureLiveness(nullptr);
  SetMsgObjectResolver(nullptr);
  SetRefViewersScope(nullptr);
}

TBaseObject* CretFromIdent(const TObjNodeInfor& ident) {
  if (G_CretIdent == nullptr || ident.IsZero()) return nullptr;
  return G_CretIdent->GetObj(ident);
}

TObjNodeInfor* BaseObjectStruP(TBaseObject* obj) { return &obj->FStru; }

}  // namespace quarn
