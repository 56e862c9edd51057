// The extended attributes of an item: groups, lines, blessing, names.
#include "items/exabil/ItemExAbil.h"

#include <algorithm>

#include "foundation/TextCoding.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"

namespace quarn {

namespace {

// The item's list takes over the new group. The returned pointer is only borrowed and must not be
// used after the group is deleted or the list cleared.
TItemExtAbilObj* NewExAbilGroup(TUserItem& item, std::int32_t group) {
  auto g = std::make_unique<TItemExtAbilObj>();
  g->ID = group;
  g->sTitle = kExAbilGroupTitle;
  g->nColor = kExAbilGroupColor;
  return item.FExtAbil.Add(std::move(g));
}

// A comparison by mode: 0 greater, 1 less, 2 equal; other modes false.
bool CompareByMode(std::int64_t stored, std::int32_t mode, std::int64_t given) {
  switch (mode) {
    case 0: return stored > given;
    case 1: return stored < given;
    case 2: return stored == given;
    default: return false;
  }
}

// The tens digit of the type, so 41 gives class 4; the ones digit tells flat (0) from percentage
// (1).
int ClassOf(std::uint8_t nType) { return nType / 10; }

// The first `n` characters of a UTF-8 text.
std::string FirstChars(const std::string& s, std::size_t n) {
  // i counts bytes and c characters. The max keeps the loop moving should a length come back as 0,
  // and the min below covers a last character cut short, whose length would run past the end.
  std::size_t i = 0;
  for (std::size_t c = 0; i < s.size() && c < n; ++c)
    i += std::max<std::size_t>(1, Utf8CharLen(static_cast<unsigned char>(s[i])));
  return s.substr(0, std::min(i, s.size()));
}

}  // namespace

// Adds and subtracts in 64 bits, so the arithmetic itself cannot overflow. Only '-' stops at zero:
// 5 '-' 8 gives 0, but 5 '+' -8 gives -3.
std::int32_t ApplyExAbilOperator(std::int32_t value, char op, std::int32_t operand) {
  switch (op) {
    case '+': return static_cast<std::int32_t>(static_cast<std::int64_t>(value) + operand);
    case '-': {
      std::int64_t r = static_cast<std::int64_t>(value) - operand;
      return r < 0 ? 0 : static_cast<std::int32_t>(r);
    }
    case '=': return operand;
    default: return value;
  }
}

// Built on the first call; the language makes that first construction thread-safe.
TItemExAbil& g_ItemExAbil() {
  static TItemExAbil one;
  return one;
}

// The first group with the ID wins. A missing group and a null item both give null, and nothing is
// created.
TItemExtAbilObj* TItemExAbil::GetItemExtAbilByID(TUserItem* item, std::int32_t group) const {
  if (!item) return nullptr;
  for (int i = 0; i < item->FExtAbil.Count(); ++i) {
    auto* g = item->FExtAbil.At<TItemExtAbilObj>(i);
    if (g && g->ID == group) return g;
  }
  return nullptr;
}

// Takes a null group, so callers can pass the result of GetItemExtAbilByID straight in. It matches
// the line's ID within the group, not the attribute number nID.
TExAbilRecObj* TItemExAbil::GetItemExtAttrAbilByID(TItemExtAbilObj* group, std::int32_t id) const {
  if (!group) return nullptr;
  for (int i = 0; i < group->Attrs.Count(); ++i) {
    auto* a = group->Attrs.At<TExAbilRecObj>(i);
    if (a && a->ID == id) return a;
  }
  return nullptr;
}

// Creates a missing group with the default title and colour, so even a caller that only wants to
// read may change the item.
TItemExtAbilObj* TItemExAbil::ForceItemExtAbilByID(TUserItem& item, std::int32_t group) const {
  if (TItemExtAbilObj* g = GetItemExtAbilByID(&item, group)) return g;
  return NewExAbilGroup(item, group);
}

// A new line gets only its ID here; its other fields keep the defaults of the record type.
TExAbilRecObj* TItemExAbil::ForceItemExtAttrAbilByID(TItemExtAbilObj& group, std::int32_t id) const {
  if (TExAbilRecObj* a = GetItemExtAttrAbilByID(&group, id)) return a;
  auto a = std::make_unique<TExAbilRecObj>();
  a->ID = id;
  return group.Attrs.Add(std::move(a));
}

// Needs a mutable item because asking for a missing group adds it; the answer is then the default
// title.
std::string TItemExAbil::GetTitle(TUserItem& item, std::int32_t group) const {
  return ForceItemExtAbilByID(item, group)->sTitle;
}

void TItemExAbil::ChangeTitle(TUserItem& item, const std::string& sTitle, std::int32_t group) const {
  ForceItemExtAbilByID(item, group)->sTitle = sTitle;
}

std::int32_t TItemExAbil::GetColor(TUserItem& item, std::int32_t group) const {
  return ForceItemExtAbilByID(item, group)->nColor;
}

void TItemExAbil::ChangeColor(TUserItem& item, std::int32_t nColor, std::int32_t group) const {
  ForceItemExtAbilByID(item, group)->nColor = static_cast<std::uint8_t>(nColor);
}

// attr is the line ID; kind picks the field to set. Group and line are created before kind is
// looked at, so an unknown kind can still leave a new line behind.
void TItemExAbil::ChangeAttr(TUserItem& item, std::int32_t attr, std::int32_t kind, std::int32_t value,
                             std::int32_t group) const {
  TExAbilRecObj* a = ForceItemExtAttrAbilByID(*ForceItemExtAbilByID(item, group), attr);
  switch (kind) {
    case 0: a->nColor = value >= 256 ? 255 : static_cast<std::uint8_t>(value); break;
    case 1: a->nID = value; break;
    case 2: a->nPos = static_cast<std::uint8_t>(value); break;
    // Replaces the ones digit and keeps the class in the tens: type 20 with value 1 becomes 21.
    case 3: a->nType = static_cast<std::uint8_t>(value + (a->nType / 10) * 10); break;
    case 4: a->nLine = static_cast<std::uint8_t>(value); break;
    default: break;
  }
}

void TItemExAbil::ChangeValue(TUserItem& item, std::int32_t attr, char op, std::int32_t value,
                              std::int32_t group) const {
  TExAbilRecObj* a = ForceItemExtAttrAbilByID(*ForceItemExtAbilByID(item, group), attr);
  a->nValue = ApplyExAbilOperator(a->nValue, op, value);
}

// Looks up without creating. A missing item, group or line gives false in every mode, so "less
// than" does not treat a missing line as 0.
bool TItemExAbil::CheckValue(TUserItem* item, std::int32_t attr, std::int32_t mode, std::int32_t value,
                             std::int32_t group) const {
  TExAbilRecObj* a = GetItemExtAttrAbilByID(GetItemExtAbilByID(item, group), attr);
  return a && CompareByMode(a->nValue, mode, value);
}

bool TItemExAbil::CheckValueType(TUserItem* item, std::int32_t attr, std::int32_t mode, std::int32_t id,
                                 std::int32_t group) const {
  TExAbilRecObj* a = GetItemExtAttrAbilByID(GetItemExtAbilByID(item, group), attr);
  return a && CompareByMode(a->nID, mode, id);
}

// When the line is missing, id keeps what the caller put there, so set it beforehand.
void TItemExAbil::GetValueID(TUserItem* item, std::int32_t attr, std::int32_t group, std::int32_t& id) const {
  if (TExAbilRecObj* a = GetItemExtAttrAbilByID(GetItemExtAbilByID(item, group), attr)) id = a->nID;
}

// Returns -1 when the group or line is missing. The loop runs to the end, so among lines with
// equal IDs the last one counts.
std::int32_t TItemExAbil::GetValuePos(TUserItem* item, std::int32_t attr, std::int32_t group) const {
  TItemExtAbilObj* g = GetItemExtAbilByID(item, group);
  if (!g) return -1;
  std::int32_t pos = -1;
  for (int i = 0; i < g->Attrs.Count(); ++i) {
    auto* a = g->Attrs.At<TExAbilRecObj>(i);
    if (a && a->ID == attr) pos = a->nPos;
  }
  return pos;
}

namespace {
// Adds to the caller's totals without resetting them, so they must be initialised and can be
// carried over several calls. Lines whose ones digit is neither 0 nor 1 count in neither total.
template <class Match>
void SumExAbilValues(TItemExtAbilObj* g, Match match, std::int64_t& flat, std::int64_t& percent) {
  if (!g) return;
  for (int i = 0; i < g->Attrs.Count(); ++i) {
    auto* a = g->Attrs.At<TExAbilRecObj>(i);
    if (!a || !match(*a)) continue;
    if (a->nType % 10 == 0) flat += a->nValue;
    else if (a->nType % 10 == 1) percent += a->nValue;
  }
}
}  // namespace

// Selects by line ID, where GetValueEx selects by attribute number nID and so can gather several
// lines of different IDs.
void TItemExAbil::GetValue(TUserItem* item, std::int32_t attr, std::int32_t group, std::int32_t /*range*/,
                           std::int64_t& flat, std::int64_t& percent) const {
  SumExAbilValues(GetItemExtAbilByID(item, group), [attr](const TExAbilRecObj& a) { return a.ID == attr; }, flat,
                  percent);
}

void TItemExAbil::GetValueEx(TUserItem* item, std::int32_t id, std::int32_t group, std::int32_t /*range*/,
                             std::int64_t& flat, std::int64_t& percent) const {
  SumExAbilValues(GetItemExtAbilByID(item, group), [id](const TExAbilRecObj& a) { return a.nID == id; }, flat,
                  percent);
}

// Searches the raw group for an attribute number. nClass 0 accepts a line of any class; otherwise
// the class must be equal or 4, so nClass 2 finds types 20 to 29 and 40 to 49. The raw group
// itself is created even when create is false.
TExAbilRecObj* TItemExAbil::GetItemExtAttrAbilByAttID(TUserItem& item, std::int32_t id, bool create,
                                                      std::int32_t nClass) const {
  TItemExtAbilObj* g = ForceItemExtAbilByID(item, kExAbilRawGroup);
  for (int i = 0; i < g->Attrs.Count(); ++i) {
    auto* a = g->Attrs.At<TExAbilRecObj>(i);
    if (!a || a->nID != id) continue;
    const int c = ClassOf(a->nType);
    if (nClass == 0 || c == nClass || c == 4) return a;
  }
  if (!create) return nullptr;
  auto a = std::make_unique<TExAbilRecObj>();
  const auto pos = static_cast<std::int32_t>(g->Attrs.Count());
  a->nID = id;
  a->nType = 0;
  a->nValue = 0;
  a->nColor = kExAbilLineColor;
  a->ID = pos;
  a->nLine = static_cast<std::uint8_t>(pos);
  return g->Attrs.Add(std::move(a));
}

void TItemExAbil::ChangeRawValue(TUserItem& item, char op, std::int32_t id, std::int32_t value,
                                 std::int32_t nClass) const {
  TExAbilRecObj* a = GetItemExtAttrAbilByAttID(item, id, true, nClass);
  // Writes nClass into the tens digit and keeps the ones: a new line, created with type 0, becomes
  // type 20 for nClass 2.
  a->nType = static_cast<std::uint8_t>(nClass * 10 + a->nType % 10);
  a->nValue = ApplyExAbilOperator(a->nValue, op, value);
}

// A group created here has neither title nor lines; GetItemFragment fills them in.
TItemExtAbilObj* TItemExAbil::AccessItemFragment(TUserItem& item) const {
  if (TItemExtAbilObj* g = GetItemExtAbilByID(&item, kExAbilBlessGroup)) return g;
  auto g = std::make_unique<TItemExtAbilObj>();
  g->ID = kExAbilBlessGroup;
  g->nColor = kExAbilBlessColor;
  return item.FExtAbil.Add(std::move(g));
}

TItemExtAbilObj* TItemExAbil::GetItemFragment(TUserItem& item, bool create) const {
  TItemExtAbilObj* g = AccessItemFragment(item);
  // Exactly three lines count as complete. With any other number, create drops the lines present,
  // values included, and builds three new ones with value 0 and attribute numbers 197, 198 and
  // 199.
  if (g->Attrs.Count() == 3) return g;
  if (!create) return nullptr;
  g->Attrs.Clear();
  g->sTitle = kExAbilBlessTitle;
  for (int i = 0; i < 3; ++i) {
    auto a = std::make_unique<TExAbilRecObj>();
    a->ID = i;
    a->nLine = static_cast<std::uint8_t>(i);
    a->nID = 197 + i;
    a->nColor = kExAbilLineColor;
    a->nValue = 0;
    g->Attrs.Add(std::move(a));
  }
  return g;
}

// Does not build the lines: without a complete group nothing changes, so GetItemFragment must have
// run with create set before.
void TItemExAbil::ChangeFragmentValue(TUserItem& item, char op, std::int32_t index, std::int32_t value) const {
  TItemExtAbilObj* g = GetItemFragment(item, false);
  if (!g || index < 0 || index > 2) return;
  auto* a = g->Attrs.At<TExAbilRecObj>(index);
  if (!a) return;
  std::int32_t v = ApplyExAbilOperator(a->nValue, op, value);
  // Only the first value is held to 0..100: 95 '+' 10 gives 100. The other two have no upper limit
  // here.
  if (index == 0) v = std::clamp(v, 0, 100);
  a->nValue = v;
}

void TItemExAbil::ClearExAbil(TUserItem& item) const {
  if (item.FExtAbil.Empty() && item.GetSGName().empty()) return;
  // Removes the groups only; the custom name stays until DelCustomItemName.
  item.FExtAbil.Clear();
}

void TItemExAbil::ClearExAbil(TUserItem& item, std::int32_t group) const {
  if (item.FExtAbil.Empty() && item.GetSGName().empty()) return;
  for (int i = item.FExtAbil.Count() - 1; i >= 0; --i) {
    auto* g = item.FExtAbil.At<TItemExtAbilObj>(i);
    if (g && g->ID == group) {
      item.FExtAbil.Delete(i);
      // Leaves right after the delete, so one call removes at most one group and no index is used
      // after the list has shifted.
      return;
    }
  }
}

void TItemExAbil::AddCustomItemName(TUserItem& item, std::int32_t, const std::string& sName) const {
  item.SetSGName(sName);
}

void TItemExAbil::DelCustomItemName(TUserItem& item, std::int32_t) const { item.SetSGName(std::string()); }

std::string TItemExAbil::GetCustomItemName(const TUserItem& item, std::int32_t) const { return item.GetSGName(); }

// On false, rec is left as it was; otherwise it is reset first, so nothing from an earlier item
// remains. The name limits count characters, not bytes.
bool TItemExAbil::GetItemExAbilRec(const TUserItem& item, TItemExAbilRec& rec) const {
  if (item.FExtAbil.Empty() && item.GetSGName().empty()) return false;
  rec = TItemExAbilRec{};
  rec.sGName = FirstChars(item.GetSGName(), 60);
  rec.nMakeIndex = static_cast<std::int32_t>(item.GetMakeIndex());
  rec.sMakeIndex = FirstChars(item.GetsMakeIndex(), 50);
  for (int i = 0; i < item.FExtAbil.Count(); ++i) {
    auto* g = item.FExtAbil.At<TItemExtAbilObj>(i);
    // The group ID serves as the index into rec, so the raw group 10 and the blessing group 11 are
    // left out.
    if (!g || g->ID < 0 || g->ID > 9) continue;
    TExAbilItemRec& out = rec.Group[g->ID];
    out.sTitle = FirstChars(g->sTitle, 100);
    out.nColor = g->nColor;
    for (int k = 0; k < g->Attrs.Count(); ++k) {
      auto* a = g->Attrs.At<TExAbilRecObj>(k);
      if (!a || a->ID < 0 || a->ID > 9) continue;
      // Placed by line ID, not by list position: a line with ID 7 goes to entry 7, and a later
      // line with the same ID overwrites it.
      out.Attrs[a->ID] = TExAbilRec{a->nColor, a->nID, a->nValue, a->nType, a->nPos, a->nLine};
    }
  }
  return true;
}

}  // namespace quarn
