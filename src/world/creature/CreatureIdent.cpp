// Liveness of creature references. The set of live creatures is kept
// beside the identity registry, keyed by address: a test never reads the
// object, so a reference to a freed creature is refused without touching
// its memory.
#include <array>
#include <mutex>
#include <unordered_set>

#include "engine/MsgObject.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

struct TLiveShard {
  std::mutex mu;
  std::unordered_set<const TBaseObject*> set;
};
std::array<TLiveShard, 16>& Shards() {
  static std::array<TLiveShard, 16> s;
  return s;
}
TLiveShard& ShardOf(const TBaseObject* p) {
  auto v = reinterpret_cast<std::uintptr_t>(p);
  return Shards()[(v >> 6 ^ v >> 12) & 15];
}

bool CellLiveness(const TCellCreature* c) {
  // TCellCreature is the first base of TBaseObject (the constructor checks
  // it), so the addresses agree; the object itself is never read.
  return ValidCret(reinterpret_cast<const TBaseObject*>(c));
}

IMsgObject* MsgResolver(TBaseObject* obj) { return ValidCret(obj) ? obj : nullptr; }

}  // namespace

void CretLiveAdd(const TBaseObject* obj) {
  auto& sh = ShardOf(obj);
  std::lock_guard<std::mutex> g(sh.mu);
  sh.set.insert(obj);
}

void CretLiveRemove(const TBaseObject* obj) {
  auto& sh = ShardOf(obj);
  std::lock_guard<std::mutex> g(sh.mu);
  sh.set.erase(obj);
}

bool ValidCret(const TBaseObject* obj) {
  if (obj == nullptr) return false;
  auto& sh = ShardOf(obj);
  std::lock_guard<std::mutex> g(sh.mu);
  return sh.set.count(obj) != 0;
}

void InstallCreatureLiveness() {
  SetCreatureLiveness(&CellLiveness);
  SetMsgObjectResolver(&MsgResolver);
}

void RemoveCreatureLiveness() {
  SetCreatureLiveness(nullptr);
  SetMsgObjectResolver(nullptr);
}

TBaseObject* CretFromIdent(const TObjNodeInfor& ident) {
  if (G_CretIdent == nullptr || ident.IsZero()) return nullptr;
  return G_CretIdent->GetObj(ident);
}

TObjNodeInfor* BaseObjectStruP(TBaseObject* obj) { return &obj->FStru; }

}  // namespace quarn
