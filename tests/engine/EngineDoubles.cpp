/*
 * Live FakeObjs are kept in one mutex-guarded set, which the resolver installed by FakeRegistry
 * consults to turn a raw reference into an object or null. FakeWorld's handler runs posted
 * functions and delivers delayed messages, and Drain posts through it to empty a queue.
 */
#include "engine/EngineDoubles.h"

#include "engine/DelayMsgThread.h"

namespace quarn::test {
namespace {
std::mutex g_regMu;
std::set<FakeObj*> g_live;

IMsgObject* Resolve(TBaseObject* obj) {
  std::lock_guard<std::mutex> g(g_regMu);
  // The pointer is only compared with the set, not dereferenced, so a reference to a destroyed
  // object yields null.
  auto* f = reinterpret_cast<FakeObj*>(obj);
  return g_live.count(f) ? f : nullptr;
}
}  // namespace

void FakeWorld::OnMsg(std::uint32_t n, std::uint64_t l, void* p) {
  if (n == kRunFn) {
    // Takes ownership of the function RunOn allocated, freeing it even if the call throws.
    std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(p));
    (*fn)();
  } else if (static_cast<std::int32_t>(n) == TM_DELAYMSG2) {
    // As a world thread delivers it.
    DeliverDelayedMsg(reinterpret_cast<TBaseObject*>(static_cast<std::uintptr_t>(l)), static_cast<TSendMessage*>(p));
  }
}

FakeObj::FakeObj(std::string uid, bool isPlayer) : player(isPlayer), userId(std::move(uid)) {
  std::lock_guard<std::mutex> g(g_regMu);
  g_live.insert(this);
}

FakeObj::~FakeObj() {
  std::lock_guard<std::mutex> g(g_regMu);
  g_live.erase(this);
}

TViewListPtr FakeObj::MsgViews() const {
  auto v = std::make_shared<TViewList>();
  for (FakeObj* o : views) v->push_back(o->Ref());
  return v;
}

void FakeObj::RefTurnTo(const TProcessMessage& m) {
  std::lock_guard<std::mutex> g(mu);
  refCalls.emplace_back("turnto", m.wIdent);
}

void FakeObj::RefUserName(TBaseObject*, const std::string& name, const TObjNodeInfor* senderIdent) {
  std::lock_guard<std::mutex> g(mu);
  // A null identity resets the field, so an earlier call's value does not linger.
  nameSenderIdent = senderIdent != nullptr ? *senderIdent : TObjNodeInfor{};
  refCalls.emplace_back("username:" + name, 0);
}

FakeRegistry::FakeRegistry() { SetMsgObjectResolver(&Resolve); }
FakeRegistry::~FakeRegistry() { SetMsgObjectResolver(nullptr); }

std::vector<TProcessMessage> Drain(FakeObj& o) {
  std::vector<TProcessMessage> out;
  // The cast is unchecked: o.world must already point to a FakeWorld.
  auto* w = static_cast<FakeWorld*>(o.world);
  w->RunOn([&] {
    TProcessMessage m;
    bool foreign = false;
    while (o.uMsg.GetMessage(m, 0, foreign)) out.push_back(m);
  });
  return out;
}

}  // namespace quarn::test
