// The player's answers that come from the social layer (groups), through
// the hooks it installs.
#include "player/PlaySocial.h"

#include <atomic>
#include <mutex>

#include "foundation/records/AddAbility.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

// Hooks are published whole; an old copy stays alive (they change only at
// start-up and in tests).
std::atomic<const TPlaySocialHooks*> g_PlaySocialHooks{nullptr};
const TPlaySocialHooks kNoPlaySocialHooks{};

}  // namespace

void SetPlaySocialHooks(const TPlaySocialHooks& hooks) {
  g_PlaySocialHooks.store(new TPlaySocialHooks(hooks));  // kept for readers still holding the old copy
}

const TPlaySocialHooks& PlaySocialHooks() {
  const TPlaySocialHooks* h = g_PlaySocialHooks.load();
  return h ? *h : kNoPlaySocialHooks;
}

void TPlayObject::SendMyGuild(std::int32_t kind) {
  if (auto fn = PlaySocialHooks().SendMyGuild) fn(*this, kind);
}

ICreatureGroup* TPlayObject::Group() {
  if (m_boNonePlay) return nullptr;
  auto fn = PlaySocialHooks().Group;
  return fn ? fn(*this) : nullptr;
}

bool TPlayObject::InOwnedGroup() const {
  ICreatureGroup* g = const_cast<TPlayObject*>(this)->Group();
  return g && !g->GetGroupOwner().empty();
}

void TPlayObject::SendGroupText(const std::string& sMsg, std::int32_t mt, bool boWithSender, bool boSelfOnly) {
  if (auto fn = PlaySocialHooks().SendGroupText) fn(*this, sMsg, mt, boWithSender, boSelfOnly);
  // Without the social layer nobody is in a group: nothing goes out.
}

std::int32_t TPlayObject::GroupExpPer(std::int32_t x, std::int32_t y) {
  auto fn = PlaySocialHooks().ExpPer;
  return fn ? fn(*this, x, y) : 0;
}

bool TPlayObject::NameIs(std::string_view sName) const {
  std::lock_guard<std::mutex> g(m_NameLock);
  return m_sCharName == sName;
}

std::string TPlayObject::NameCopy() const {
  std::lock_guard<std::mutex> g(m_NameLock);
  return m_sCharName;
}

void TPlayObject::SetCharName(const std::string& sName) {
  std::lock_guard<std::mutex> g(m_NameLock);
  m_sCharName = sName;
}

void TPlayObject::AddGroupAbility(TAddAbility& sum) {
  if (auto fn = PlaySocialHooks().SumAbility) fn(*this, sum);
}

TBaseObject* TPlayObject::GetSpouse() {
  if (m_boNonePlay) return nullptr;
  auto fn = PlaySocialHooks().Spouse;
  return fn ? fn(*this) : nullptr;
}

bool TPlayObject::InMasterList(const TBaseObject* other) {
  auto fn = PlaySocialHooks().InMasterList;
  return fn && fn(*this, other);
}

void TPlayObject::RefreshSelfFeature() {
  if (auto fn = PlaySocialHooks().RefreshSelfFeature) fn(*this);
}

bool TPlayObject::IsLuaQF() const {
  auto fn = PlaySocialHooks().IsLuaQF;
  return fn && fn(*this);
}

}  // namespace quarn
