// Cache hints for walks over many creatures (CreaturePrefetch.h).
#include "world/creature/CreaturePrefetch.h"

#include <cstddef>
#include <cstdint>

#include "foundation/Prefetch.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

void PrefetchCretLive(const TBaseObject* obj);  // CreatureIdent.cpp

namespace {

// Bytes after the base object that the behaviour classes' step reads
// (the animal's walk goal and run-away state, the monster's think, walk
// and home fields).
constexpr std::uintptr_t kBehaviourTail = 128;
// Bytes at the start of a message queue that its count lies in.
constexpr std::uintptr_t kQueueLead = 32;


template <class T>
void Field(const T& f) {
  PrefetchLines(&f, reinterpret_cast<const char*>(&f) + sizeof(T));
}

// Where the leading fields lie within a creature, fixed when the program
// is compiled. The hints for a creature that may be gone use these on its
// raw address: naming a field through the pointer would be an access to
// an object that may no longer exist (a sanitizer rightly reports it).
// The fields sit in plain (non-virtual) base parts, so their offsets are
// the same for every creature.
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
constexpr std::uintptr_t kCellFrom = offsetof(TBaseObject, m_nCurrX);
constexpr std::uintptr_t kCellTo = offsetof(TBaseObject, m_boDeath) + sizeof(bool);
constexpr std::uintptr_t kPartsTo = offsetof(TBaseObject, m_TimesTask) + sizeof(TCretParts::m_TimesTask);
constexpr std::uintptr_t kRunFrom = offsetof(TBaseObject, m_nRunTime);
constexpr std::uintptr_t kRunTo = offsetof(TBaseObject, m_btEnvirState) + sizeof(TCretRunFields::m_btEnvirState);
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
static_assert(kCellFrom < kCellTo && kRunFrom < kRunTo && kCellTo <= sizeof(TBaseObject) &&
              kRunTo <= sizeof(TBaseObject) && kPartsTo <= sizeof(TBaseObject));

// The bytes [from, to) of the creature at raw address at (never read).
void RawLines(const TBaseObject* at, std::uintptr_t from, std::uintptr_t to) {
  const auto base = reinterpret_cast<std::uintptr_t>(at);
  PrefetchLines(reinterpret_cast<const void*>(base + from), reinterpret_cast<const void*>(base + to));
}

}  // namespace

void PrefetchCretHead(const TBaseObject* obj) {
  if (obj == nullptr) return;
  PrefetchCretLive(obj);
  // The cell fields and the part pointers (kind, map, position, ghost and
  // death flags, queue, ability block), then the run ticks, master, target
  // and the modes the wake test reads. The lines between (the queue's and
  // the task list's storage) only a step needs.
  RawLines(obj, 0, kPartsTo);
  RawLines(obj, kRunFrom, kRunTo);
}

void PrefetchCretCell(const TBaseObject* obj) {
  if (obj == nullptr) return;
  PrefetchCretLive(obj);
  RawLines(obj, kCellFrom, kCellTo);
}

void PrefetchCretParts(const TBaseObject* obj) {
  if (const MyAbil* a = obj->uAbil.get()) {
    Field(a->m_WAbil.HP);
    Field(a->m_WAbil.MaxHP);
    Field(a->m_nIncHp);
    Field(a->m_PerSecRecoveryHP);
  }
  // The queue's leading fields (its count among them).
  if (const auto* q = reinterpret_cast<const char*>(obj->uMsg.get())) PrefetchLines(q, q + kQueueLead);
}

void PrefetchCretStep(const TBaseObject* obj) {
  PrefetchLines(obj, &obj->m_MyGuild + 1);
  PrefetchLines(&obj->m_boIsBoss, &obj->m_wDelayTransparent + 1);
  Field(obj->m_LastHiter);
  Field(obj->m_SlaveList);
  PrefetchLines(&obj->m_dwBroadCastOnlineMsgTick, &obj->m_CanGotoMaster + 1);
  PrefetchLines(&obj->m_nWalkSpeed, &obj->m_dwHPMPTick + 1);
  Field(obj->m_CreatureHpEx);
  Field(obj->m_CreatureMpEx);
  Field(obj->m_wStatusArrValue);
  Field(obj->m_wStatusArrValue2);
  Field(obj->m_wStatusTimeArr);
  PrefetchLines(&obj->m_nBlueBloodTick, &obj->m_arrViews + 1);
  Field(obj->m_VisibleActors);
  const auto* end = reinterpret_cast<const char*>(obj) + sizeof(TBaseObject);
  PrefetchLines(end, end + kBehaviourTail);
}

}  // namespace quarn
