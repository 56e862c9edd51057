#include "foundation/wire/ObjIdent.h"

#include <cstring>

#include "foundation/wire/HexCoding.h"
#include "foundation/wire/ObjIdentRegistries.h"

namespace quarn {

std::string TObjNodeInfor::ToAnsiString() const {
  std::uint8_t raw[16];
  std::uint64_t addr = reinterpret_cast<std::uintptr_t>(ObjAddr);
  std::memcpy(raw, &IdxInArray, 4);
  std::memcpy(raw + 4, &Ident, 4);
  std::memcpy(raw + 8, &addr, 8);
  return StrEncodeData(raw, sizeof raw);
}

TObjNodeInfor TObjNodeInfor::FromAnsiString(std::string_view text) {
  TObjNodeInfor id;
  if (text.empty()) return id;
  std::uint8_t raw[16] = {};
  AnsiHexToBin(text.data(), text.size(), raw, sizeof raw);
  std::uint64_t addr;
  std::memcpy(&id.IdxInArray, raw, 4);
  std::memcpy(&id.Ident, raw + 4, 4);
  std::memcpy(&addr, raw + 8, 8);
  id.ObjAddr = reinterpret_cast<void*>(static_cast<std::uintptr_t>(addr));
  return id;
}

TObjIdent::TObjIdent(TGetIdentStru getIdentStru, TIsOfType isOfType)
    : FGetIdentStru(getIdentStru), FType(isOfType) {}

std::int32_t TObjIdent::NextIdent() {
  std::uint32_t v = FIdentMax++;
  if (FIdentMax == 0) FIdentMax = 1;  // 0 never names an object
  return static_cast<std::int32_t>(v);
}

void TObjIdent::Link(void* obj, TObjNodeInfor& ident) {
  std::lock_guard<std::mutex> lock(m_Lock);
  std::int32_t slot;
  if (!FEmptyNodeQue.empty()) {
    slot = FEmptyNodeQue.back();
    FEmptyNodeQue.pop_back();
  } else {
    slot = FAllCnt++;
    if (FAllList.size() < static_cast<std::size_t>(FAllCnt)) {
      // Grow by a whole step only when the room is used up (asking for one
      // step more at every new slot reallocated the table on each link).
      if (FAllList.capacity() < static_cast<std::size_t>(FAllCnt))
        FAllList.reserve(static_cast<std::size_t>(FAllCnt) + kGrowStep);
      FAllList.resize(static_cast<std::size_t>(FAllCnt));
    }
  }
  TNode& node = FAllList[static_cast<std::size_t>(slot)];
  node.Ident = NextIdent();
  node.Obj = obj;
  ++m_Live;
  ident.IdxInArray = slot;
  ident.Ident = node.Ident;
  ident.ObjAddr = obj;
}

bool TObjIdent::CheckNodeLocked(const TObjNodeInfor& ident) const {
  if (ident.Ident == 0 || ident.IdxInArray < 0 || ident.IdxInArray >= FAllCnt) return false;
  const TNode& node = FAllList[static_cast<std::size_t>(ident.IdxInArray)];
  return node.Ident != 0 && node.Ident == ident.Ident;
}

void TObjIdent::UnLink(void*, TObjNodeInfor& ident) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (CheckNodeLocked(ident)) {
      TNode& node = FAllList[static_cast<std::size_t>(ident.IdxInArray)];
      node.Ident = 0;
      node.Obj = nullptr;
      FEmptyNodeQue.push_back(ident.IdxInArray);
      --m_Live;
    }
  }
  ident.Clear();
}

void* TObjIdent::GetObj(const TObjNodeInfor& ident) const {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (!CheckNodeLocked(ident)) return nullptr;
  return FAllList[static_cast<std::size_t>(ident.IdxInArray)].Obj;
}

bool TObjIdent::SetObjStru(void* obj, TObjNodeInfor& ident) const {
  ident.Clear();
  if (!obj || !FGetIdentStru) return false;
  if (FType && !FType(obj)) return false;
  ident = *FGetIdentStru(obj);
  return true;
}

std::size_t TObjIdent::Count() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Live;
}

// ---------------------------------------------------------------------------
TObjIdentOf<TBaseObject>* G_CretIdent = nullptr;
TObjIdentOf<TEvent>* G_EventIdent = nullptr;
TObjIdentOf<TGroup>* G_GroupIdent = nullptr;
TObjIdentOf<TUserItem>* G_ItemIdent = nullptr;
TObjIdentOf<TGUild>* G_GuildIdent = nullptr;

void CreateObjIdents(const TObjIdentFields& f) {
  if (!G_CretIdent) G_CretIdent = new TObjIdentOf<TBaseObject>(f.BaseObjectStruP);
  if (!G_EventIdent) G_EventIdent = new TObjIdentOf<TEvent>(f.EventStruP);
  if (!G_GroupIdent) G_GroupIdent = new TObjIdentOf<TGroup>(f.GroupStruP);
  if (!G_ItemIdent) G_ItemIdent = new TObjIdentOf<TUserItem>(f.BaseItemStruP);
  if (!G_GuildIdent) G_GuildIdent = new TObjIdentOf<TGUild>(f.GuildStruP);
}

void FreeObjIdents() {
  delete G_CretIdent;
  G_CretIdent = nullptr;
  delete G_EventIdent;
  G_EventIdent = nullptr;
  delete G_GroupIdent;
  G_GroupIdent = nullptr;
  delete G_ItemIdent;
  G_ItemIdent = nullptr;
  delete G_GuildIdent;
  G_GuildIdent = nullptr;
}

}  // namespace quarn
