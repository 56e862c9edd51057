/*
 * Implements the item instance: its numbered values, its identity, and its copying, reading and
 * writing. Each value list owns its elements, while a hash beside it points into them; the list's
 * events keep the two in step, so code changes the list and never the hash alone. Whole-object
 * copies and reads end in AfterCopy, which restores the make index's form and empties the carrier
 * fields. Writes to the make-index text are reported through NoteTextWrite, so that indexes keyed
 * by it can notice.
 */
#include "foundation/records/UserItem.h"

#include <atomic>
#include <cstring>

#include "foundation/Backtrace.h"
#include "foundation/Log.h"
#include "foundation/wire/ObjIdentRegistries.h"

namespace quarn {

// WriteForm repeats this order by hand. A property added, removed or moved here must change there
// too, or written forms will no longer match what ReadForm expects.
QUARN_MSG_CLASS_IMPL(TUserItem, 1, MsgProp<&TUserItem::_wIndex>("wIndex"),
                     MsgProp<&TUserItem::_MakeIndex>("MakeIndex"),
                     MsgProp<&TUserItem::_Dura>("Dura"), MsgProp<&TUserItem::DuraMax>("pDuraMax"),
                     MsgProp<&TUserItem::btWhere>("pbtWhere"),
                     MsgProp<&TUserItem::_nOverLap>("nOverLap"), MsgProp<&TUserItem::page>("ppage"),
                     MsgProp<&TUserItem::Fpextdt>("pextdt"),
                     MsgProp<&TUserItem::FpbtAddVale>("pbtAddVale"),
                     MsgProp<&TUserItem::FpIntValue>("pIntValue"),
                     MsgProp<&TUserItem::FExtAbil>("ExtAbil"), MsgProp<&TUserItem::_FSGName>("SGName"),
                     MsgProp<&TUserItem::FExIntValueList>("ExIntValueList"),
                     MsgProp<&TUserItem::FExAddValueList>("ExAddValueList"),
                     MsgProp<&TUserItem::FsBindName>("sBindName"),
                     MsgProp<&TUserItem::_FsMakeIndex>("sMakeIndex"),
                     MsgProp<&TUserItem::FsOwnerId>("sOwnerId"),
                     MsgProp<&TUserItem::FsOwnerName>("sOwnerName"),
                     MsgProp<&TUserItem::FColorMask>("sColorMask"))

QUARN_MSG_CLASS_IMPL(TKuaFuPickItem, 24, QMSG_PROP(TKuaFuPickItem, UserItem))

void RegisterUpgradeMsgClass();

void RegisterItemMsgClasses() {
  TUserItem::StaticClass();
  RegisterUpgradeMsgClass();
  TKuaFuPickItem::StaticClass();
}

namespace {

// Only the low 32 bits count, read as signed: 4294967301 becomes 5, and 0xFFFFFFFF becomes 64
// one-bits, which GetMakeIndex returns as -1.
std::uint64_t NormalizeMakeIndex(std::uint64_t v) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(v))));
}

}  // namespace

namespace {
// One counter serves all items, so a change to any keyed item's text makes every index that
// compares epochs doubt its texts.
std::atomic<std::uint64_t> g_MakeIndexTextEpoch{0};
}  // namespace

std::uint64_t MakeIndexTextEpoch() { return g_MakeIndexTextEpoch.load(std::memory_order_acquire); }

void TUserItem::BumpMakeIndexTextEpoch() { g_MakeIndexTextEpoch.fetch_add(1, std::memory_order_acq_rel); }

std::string MakeIndexText(std::int32_t serverId, std::int64_t makeIndex) {
  return std::to_string(serverId) + "_" + std::to_string(makeIndex);
}

TUserItem::TUserItem() {
  // The hooks go on before any element can be added; an element added earlier would be in the list
  // but not found by its ID.
  HookLists();
  if (G_ItemIdent) G_ItemIdent->Link(this, FStru);
}

TUserItem::~TUserItem() {
  if (G_ItemIdent) G_ItemIdent->UnLink(this, FStru);
  if (DuraMax > 0 && DuraMax % 100 == 55) {
    // a trap the operators set on items they are tracing
    OutDataLogF("UserItem free %d %s %s", _wIndex, _FsMakeIndex.c_str(),
                CurrentStackText(1).c_str());
  }
  // the lists free their elements without notifications; the hashes go last
}

void TUserItem::HookLists() {
  HookIntValues();
  HookAddValues();
}

// The handlers capture this, so they belong to this object alone and must not be carried over to
// another item's list.
void TUserItem::HookIntValues() {
  FExIntValueList.OnAdd = [this](TMsgObj* item) { HashAdd(FIntValueHash, item); };
  FExIntValueList.OnRemove = [this](TMsgObj* item) {
    HashRemove(FIntValueHash, FExIntValueList, item);
  };
  // The hash holds plain pointers to the list's elements, so it has to be emptied when they go.
  FExIntValueList.OnClear = [this](TSDList*) { FIntValueHash.clear(); };
}

void TUserItem::HookAddValues() {
  FExAddValueList.OnAdd = [this](TMsgObj* item) { HashAdd(FAddValueHash, item); };
  FExAddValueList.OnRemove = [this](TMsgObj* item) {
    HashRemove(FAddValueHash, FExAddValueList, item);
  };
  FExAddValueList.OnClear = [this](TSDList*) { FAddValueHash.clear(); };
}

void TUserItem::OnCreateList(TSDList& list) {
  // Only a list without its hooks is hooked (the constructor hooks both).
  if (&list == &FExIntValueList && !FExIntValueList.OnAdd) HookIntValues();
  if (&list == &FExAddValueList && !FExAddValueList.OnAdd) HookAddValues();
}

void TUserItem::HashAdd(THash& h, TMsgObj* item) {
  if (auto* v = dynamic_cast<TExIntValObj*>(item)) h[v->ID] = v;  // the latest wins
}

void TUserItem::HashRemove(THash& h, const TSDList& list, TMsgObj* item) {
  auto* v = dynamic_cast<TExIntValObj*>(item);
  if (!v) return;
  auto it = h.find(v->ID);
  // An element that was overridden by a later one with the same ID is not in the hash, so its
  // removal must leave the entry alone.
  if (it == h.end() || it->second != v) return;
  h.erase(it);
  // another element with the same ID (only in a malformed form) takes over
  for (int i = list.Count() - 1; i >= 0; --i) {
    auto* o = dynamic_cast<TExIntValObj*>(list[i]);
    if (o && o != v && o->ID == v->ID) {
      h[o->ID] = o;
      break;
    }
  }
}

// An absent key reads as 0, which is why SetIn can drop zero values without changing what callers
// see.
std::int32_t TUserItem::Lookup(const THash& h, std::int32_t key) {
  auto it = h.find(key);
  return it == h.end() ? 0 : it->second->Value;
}

void TUserItem::SetIn(TSDList& list, THash& h, std::int32_t key, std::int32_t value) {
  auto it = h.find(key);
  if (value != 0) {
    if (it != h.end()) {
      // Changes the element in place; the ID stays the same, so the hash needs no update.
      it->second->Value = value;
      return;
    }
    auto v = std::make_unique<TExIntValObj>();
    v->Initiailize();
    // The ID must be set before Add, because the add handler files the element under it at that
    // moment.
    v->ID = key;
    v->Value = value;
    list.Add(std::move(v));  // the add handler puts it into the hash
    return;
  }
  if (it == h.end()) return;
  // The hash gives the element but not its position, so deleting takes a walk through the list.
  for (int i = 0; i < list.Count(); ++i) {
    auto* o = dynamic_cast<TExIntValObj*>(list[i]);
    if (o && o->ID == key) {
      list.Delete(i);  // the remove handler takes it out of the hash; then it is freed
      return;
    }
  }
}

std::int32_t TUserItem::GetValue(std::int32_t key) const { return Lookup(FIntValueHash, key); }
std::int32_t TUserItem::GetAddValue(std::int32_t key) const { return Lookup(FAddValueHash, key); }
void TUserItem::SetValue(std::int32_t key, std::int32_t value) {
  SetIn(FExIntValueList, FIntValueHash, key, value);
}
void TUserItem::SetAddValue(std::int32_t key, std::int32_t value) {
  SetIn(FExAddValueList, FAddValueHash, key, value);
}

// Adds up to four keys per attribute, in 64 bits so that the sum of 32-bit values cannot overflow.
// Index 3 sums keys 3, 53, 73 and 88; index 6 sums 6, 55 and 90; index 30 sums 30 and 99; index 40
// sums 40, 64, 76 and 102. An index outside the ranges, such as 5 or 53, gives its own key alone.
std::int64_t TUserItem::IntVal(std::int32_t idx) const {
  auto v = [this](std::int32_t k) { return static_cast<std::int64_t>(GetValue(k)); };
  if (idx >= 0 && idx <= 4) return v(idx) + v(idx + 50) + v(idx + 70) + v(idx + 85);
  if (idx >= 6 && idx <= 13) return v(idx) + v(idx + 49) + v(idx + 84);
  if (idx >= 30 && idx <= 32) return v(idx) + v(idx + 69);
  if (idx == 40 || idx == 41) return v(idx) + v(idx + 24) + v(idx + 36) + v(idx + 62);
  return v(idx);
}

void TUserItem::copyfrom(const TUserItem& source) {
  if (&source == this) return;
  CopyListMsgObj(&source.FExIntValueList, &FExIntValueList);
  CopyListMsgObj(&source.FExAddValueList, &FExAddValueList);
}

void TUserItem::SetMakeIndex(std::int64_t v) {
  _MakeIndex = NormalizeMakeIndex(static_cast<std::uint64_t>(v));
}

void TUserItem::CheckCreate(std::unique_ptr<TUserItem>& item) {
  if (item) return;
  item = std::make_unique<TUserItem>();
  item->Initiailize();
}

// A null source leaves a freshly initialised item rather than the old contents.
void TUserItem::CloneFrom(const TUserItem* source) {
  Initiailize();
  if (source) Assign(*source);
}

void TUserItem::CloneTo(std::unique_ptr<TUserItem>& target) const {
  CheckCreate(target);
  target->Assign(*this);
}

// The source is not touched, so the caller must take newCount off its stack. Cloning comes first
// because it overwrites the index, count and text that are set next.
void TUserItem::SplitFrom(const TUserItem& source, std::int64_t newMakeIndex,
                          std::int32_t newCount, std::int32_t serverId) {
  CloneFrom(&source);
  SetMakeIndex(newMakeIndex);
  _nOverLap = newCount;
  // The text is built from the stored index, not from the argument, so both show the same narrowed
  // number: server 3 with 4294967301 gives "3_5".
  _FsMakeIndex = MakeIndexText(serverId, GetMakeIndex());
  NoteTextWrite();
}

void TUserItem::ResetMakeIndex(std::int64_t newMakeIndex, std::int32_t serverId) {
  SetMakeIndex(newMakeIndex);
  _FsMakeIndex = MakeIndexText(serverId, GetMakeIndex());
  NoteTextWrite();
}

void TUserItem::AfterCopy() {
  NoteTextWrite();  // a copy or a read writes every property, the text included
  // Copies and reads fill the field directly and bypass SetMakeIndex, so the sign extension is
  // restored here.
  _MakeIndex = NormalizeMakeIndex(_MakeIndex);
  Fpextdt.clear();
  FpbtAddVale.clear();
  FpIntValue.clear();
}

void TUserItem::Assign(const TMsgObj& src) {
  if (&src == this) return;
  TMsgObj::Assign(src);
  // extdt is not a published property, so the property copy does not bring it along. A source of
  // another class leaves it as it was.
  if (const auto* u = dynamic_cast<const TUserItem*>(&src)) extdt = u->extdt;
  AfterCopy();
}

void TUserItem::AssignRight(const TMsgObj& src) {
  if (&src == this) return;
  TMsgObj::AssignRight(src);
  if (const auto* u = dynamic_cast<const TUserItem*>(&src)) extdt = u->extdt;
  AfterCopy();
}

void TUserItem::WriteForm(TMsgBuffer& buf, bool) const {
  // Written field by field in the class's layout order (a save writes
  // every item of a character): the same bytes as the property walk. The
  // published block array carries the item's block.
  static const int classNo = GetClassInter(StaticClass());
  const std::size_t head = BeginForm(buf);
  PutValue(buf, _wIndex);
  PutValue(buf, _MakeIndex);
  PutValue(buf, _Dura);
  PutValue(buf, DuraMax);
  PutValue(buf, btWhere);
  PutValue(buf, _nOverLap);
  PutValue(buf, page);
  // The block comes straight from extdt; Fpextdt is empty outside a read, and writing it here
  // would lose the data.
  PutBytes(buf, extdt.btExtendInfo, TUserItemExtData::kSize);
  PutText(buf, FpbtAddVale);
  PutText(buf, FpIntValue);
  PutList(buf, FExtAbil);
  PutText(buf, _FSGName);
  PutList(buf, FExIntValueList);
  PutList(buf, FExAddValueList);
  PutText(buf, FsBindName);
  PutText(buf, _FsMakeIndex);
  PutText(buf, FsOwnerId);
  PutText(buf, FsOwnerName);
  PutText(buf, FColorMask);
  EndForm(buf, head, classNo);
}

std::size_t TUserItem::ReadForm(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx) {
  // Bytes left from before would otherwise pass for a block when the form ends early. No block
  // leaves extdt alone, exactly 256 bytes replace it, and any other size marks the read as bad.
  Fpextdt.clear();
  std::size_t n = TMsgObj::ReadForm(buf, len, ctx);
  if (Fpextdt.size() == TUserItemExtData::kSize) {
    std::memcpy(extdt.btExtendInfo, Fpextdt.data(), TUserItemExtData::kSize);
  } else if (!Fpextdt.empty()) {
    ctx.Fail(TMsgReadStatus::Bad,
             StrFormat("TUserItem pextdt of %zu bytes (needs %zu)", Fpextdt.size(),
                       TUserItemExtData::kSize));
  }
  AfterCopy();
  return n;
}

bool TUserItem::LoadChecked(std::string_view bytes) {
  // the head: i16 -1, i32 body length, i16 class number (or the short head)
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t headSize = 0, bodyLen = 0;
  std::int16_t classNo = -1;
  // Two 0xFF bytes are the -1 that marks the long head. Otherwise the first two bytes are the body
  // length itself: 0A 00 01 00 is a body of 10 bytes of class 1.
  if (bytes.size() >= 8 && b[0] == 0xFF && b[1] == 0xFF) {
    std::int32_t l;
    std::memcpy(&l, b + 2, 4);
    std::memcpy(&classNo, b + 6, 2);
    headSize = 8;
    // A negative length becomes the largest size, so the overrun test below refuses it.
    bodyLen = l < 0 ? SIZE_MAX : static_cast<std::size_t>(l);
  } else if (bytes.size() >= 4 && !(b[0] == 0xFF && b[1] == 0xFF)) {
    std::uint16_t l;
    std::memcpy(&l, b, 2);
    std::memcpy(&classNo, b + 2, 2);
    headSize = 4;
    bodyLen = l;
  } else {
    OutErrorLogF("item form refused: %zu bytes hold no head", bytes.size());
    return false;
  }
  if (classNo != GetClassInter(StaticClass())) {
    OutErrorLogF("item form refused: class number %d is not an item", classNo);
    return false;
  }
  // Compared by subtraction because headSize + bodyLen could wrap. The head test has already
  // ensured that bytes.size() is at least headSize.
  if (bodyLen > bytes.size() - headSize) {
    OutErrorLogF("item form refused: body of %zu bytes overruns the %zu bytes present",
                 bodyLen == SIZE_MAX ? static_cast<std::size_t>(0) : bodyLen,
                 bytes.size() - headSize);
    return false;
  }
  // Reading goes into a temporary item, so a form that fails halfway cannot leave this one partly
  // overwritten.
  TUserItem tmp;
  tmp.Initiailize();
  tmp.extdt = extdt;  // a form without the block leaves it as it is
  // Read sees only the head and the declared body; input after that is ignored, while bytes left
  // unread inside the body cause a refusal.
  TMsgReadResult r = tmp.Read(bytes.data(), headSize + bodyLen);
  if (!r.Ok() || r.Consumed != headSize + bodyLen) {
    OutErrorLogF("item form refused: %s", r.Ok() ? "trailing bytes in the body" : r.Error.c_str());
    return false;
  }
  Assign(tmp);
  return true;
}

std::string UserItemAsString(const TUserItem* item, bool encode) {
  return item ? item->asstring(encode) : std::string();
}

}  // namespace quarn
