// The class table of the serialiser and the small list helpers.
#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/wire/MsgObj.h"

namespace quarn {

// Defined with the foundation's own classes; referencing it keeps them
// linked and registered in every program that reads forms.
void RegisterFoundationMsgClasses();
// The item classes (item instance, cross-server pick-up, upgrade job).
void RegisterItemMsgClasses();

namespace {

constexpr int kTableSize = 64;

// Writers (registration) take the lock; readers only load the slot.
struct TClassTable {
  std::mutex Lock;
  std::array<std::atomic<const TMsgClass*>, kTableSize> Classes{};
};

TClassTable& Table() {
  static auto* t = new TClassTable();
  return *t;
}

void EnsureFoundationClasses() {
  static const bool done = (RegisterFoundationMsgClasses(), RegisterItemMsgClasses(), true);
  (void)done;
}

}  // namespace

const TPropInfo* TMsgClass::FindProp(std::string_view name) const {
  for (const TPropInfo& p : Props)
    if (SameTextAscii(p.Name, name)) return &p;
  return nullptr;
}

TMsgClass BuildMsgClass(const char* name, int classNo, const TMsgClass* parent,
                        std::vector<TPropInfo> own, std::unique_ptr<TMsgObj> (*create)()) {
  TMsgClass c;
  c.Name = name;
  c.ClassNo = classNo;
  c.Parent = parent;
  if (parent) c.Props = parent->Props;
  c.Props.insert(c.Props.end(), own.begin(), own.end());
  c.Create = create;
  return c;
}

bool RegisterMsgClass(const TMsgClass& cls) {
  if (cls.ClassNo < 0) return true;
  if (cls.ClassNo >= kTableSize) {
    OutErrorLogF("Error RegisterMsgClass %s: class number %d out of range", cls.Name, cls.ClassNo);
    return false;
  }
  TClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.Lock);
  std::atomic<const TMsgClass*>& slot = t.Classes[static_cast<std::size_t>(cls.ClassNo)];
  const TMsgClass* cur = slot.load(std::memory_order_acquire);
  if (cur && cur != &cls) {
    OutErrorLogF("Error RegisterMsgClass %s: class number %d already taken by %s", cls.Name,
                 cls.ClassNo, cur->Name);
    return false;
  }
  slot.store(&cls, std::memory_order_release);
  return true;
}

const TMsgClass* GetMsgObjClass(int classNo) {
  EnsureFoundationClasses();
  if (classNo < 0 || classNo >= kTableSize) return nullptr;
  return Table().Classes[static_cast<std::size_t>(classNo)].load(std::memory_order_acquire);
}

int GetClassInter(const TMsgClass& cls) {
  if (cls.ClassNo >= 0 && GetMsgObjClass(cls.ClassNo) == &cls) return cls.ClassNo;
  throw std::logic_error(std::string("Error GetClassInter ") + cls.Name);
}

void CopyListMsgObj(const TSDList* src, TSDList* dst) {
  if (!dst) return;
  dst->Clear();
  if (!src) return;
  for (const auto& item : *src) {
    if (!item || !item->GetClass().Create) continue;
    std::unique_ptr<TMsgObj> copy = item->GetClass().Create();
    copy->Initiailize();
    copy->Assign(*item);
    dst->Add(std::move(copy));
  }
}

// ---------------------------------------------------------------------------
TSDList::~TSDList() {
  // Owner's handlers may already be gone: free without notifications,
  // last element first.
  while (!m_Items.empty()) m_Items.pop_back();
}

TMsgObj* TSDList::Add(std::unique_ptr<TMsgObj> item) {
  TMsgObj* raw = item.get();
  m_Items.push_back(std::move(item));
  if (OnAdd) OnAdd(raw);
  return raw;
}

void TSDList::Delete(int i) {
  std::unique_ptr<TMsgObj> item = Extract(i);
  if (OnRemove) OnRemove(item.get());
}

std::unique_ptr<TMsgObj> TSDList::Extract(int i) {
  auto idx = static_cast<std::size_t>(i);
  if (i < 0 || idx >= m_Items.size()) throw std::out_of_range("TSDList index out of range");
  std::unique_ptr<TMsgObj> item = std::move(m_Items[idx]);
  m_Items.erase(m_Items.begin() + i);
  return item;
}

void TSDList::Clear() {
  while (!m_Items.empty()) m_Items.pop_back();
  if (OnClear) OnClear(this);
}

}  // namespace quarn
