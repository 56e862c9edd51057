/*
 * Checks the item record: its value lists and their hashes, its identity numbers, its copies and
 * its serialised form. Most tests start from an empty item or from SampleItem, send it through a
 * copy or a write and read, and compare the result with ExpectSameItem. The form is an 8-byte
 * head, with the body length at offset 2 and the class number at offset 6, followed by the fields
 * in fixed order; several tests patch bytes at those offsets, so a change of layout must be
 * followed here. The later tests compare the item's own writer with the property walk and feed
 * damaged forms to both readers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <vector>

#include "foundation/records/UpgradeInfo.h"
#include "foundation/records/UserItem.h"
#include "foundation/records/UserItemSupport.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/HexCoding.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {
using test::CaptureLog;

using test::NewItem;

// Fills the fields with values that differ from each other and from a fresh item's, so a lost or
// swapped field shows in a comparison. Negative numbers, GBK-range text and the first and last
// socket are among them.
std::unique_ptr<TUserItem> SampleItem() {
  auto it = NewItem();
  it->SetwIndex(1234);
  it->SetMakeIndex(987654);
  it->SetDura(5000);
  it->DuraMax = 7000;
  it->btWhere = -3;
  it->SetnOverLap(20);
  it->page = 2;
  it->SetSGName("神兵");
  it->FsBindName = "bind";
  // The part behind the underscore repeats the make index; the split test expects it to be rebuilt
  // from the new index.
  it->SetsMakeIndex("12_987654");
  it->FsOwnerId = "U1";
  it->FsOwnerName = "Owner";
  it->FColorMask = "#FF00FF";
  it->SetValue(2, 10);
  it->SetValue(52, 5);
  it->SetValue(87, -1);
  it->SetAddValue(1, 2048);
  it->SetAddValue(4, 7);
  auto ab = std::make_unique<TItemExtAbilObj>();
  ab->Initiailize();
  ab->ID = 9;
  ab->sTitle = "称号";
  it->FExtAbil.Add(std::move(ab));
  it->extdt.SetSocket(0, 11);
  it->extdt.SetSocket(9, -2);
  it->extdt.SetUpgradeCount(3);
  it->extdt.SetBar(1, TItemBar{0x85, 2, 3, 40, 100, 7, "bar"});
  it->extdt.SetSrc(TItemSrcRec{"map", "mon", "chr", 1700000000, 5});
  return it;
}

void ExpectSameItem(const TUserItem& a, const TUserItem& b) {
  EXPECT_EQ(a.GetwIndex(), b.GetwIndex());
  EXPECT_EQ(a.GetMakeIndex(), b.GetMakeIndex());
  EXPECT_EQ(a.GetDura(), b.GetDura());
  EXPECT_EQ(a.DuraMax, b.DuraMax);
  EXPECT_EQ(a.btWhere, b.btWhere);
  EXPECT_EQ(a.GetnOverLap(), b.GetnOverLap());
  EXPECT_EQ(a.page, b.page);
  EXPECT_EQ(a.GetSGName(), b.GetSGName());
  EXPECT_EQ(a.FsBindName, b.FsBindName);
  EXPECT_EQ(a.GetsMakeIndex(), b.GetsMakeIndex());
  EXPECT_EQ(a.FsOwnerId, b.FsOwnerId);
  EXPECT_EQ(a.FsOwnerName, b.FsOwnerName);
  EXPECT_EQ(a.FColorMask, b.FColorMask);
  // Compares the lists by their log text. The hashes are checked separately below, since a copy or
  // a read could fill the list and leave the hash behind.
  EXPECT_EQ(TExIntValObj::ListLog(a.FExIntValueList), TExIntValObj::ListLog(b.FExIntValueList));
  EXPECT_EQ(TExIntValObj::ListLog(a.FExAddValueList), TExIntValObj::ListLog(b.FExAddValueList));
  EXPECT_EQ(a.FExtAbil.Count(), b.FExtAbil.Count());
  EXPECT_TRUE(a.extdt == b.extdt);
  // Key 3 is not set in SampleItem, nor is added key 5 below, so absent entries are compared as
  // well.
  for (int k : {2, 52, 87, 3})
    EXPECT_EQ(a.GetValue(k), b.GetValue(k)) << "value hash, key " << k;
  for (int k : {1, 4, 5})
    EXPECT_EQ(a.GetAddValue(k), b.GetAddValue(k)) << "added-value hash, key " << k;
}

TEST(UserItem, ValuesKeepNoZeros) {
  auto it = NewItem();
  // Setting zero on an absent key must not create an element, and setting it on a present key
  // removes the element.
  it->SetValue(5, 0);
  EXPECT_EQ(it->GetIntValCount(), 0);
  it->SetValue(5, 3);
  EXPECT_EQ(it->GetValue(5), 3);
  // A second set on the same key changes the element in place, so the count stays 1.
  it->SetValue(5, 4);
  EXPECT_EQ(it->GetIntValCount(), 1);
  it->SetValue(5, 0);
  EXPECT_EQ(it->GetIntValCount(), 0);
  EXPECT_EQ(it->GetValue(5), 0);
  // Counting up from an absent key starts at zero: two steps up and one down leave 1.
  it->IncIntValue(8);
  it->IncIntValue(8);
  it->DecIntValue(8);
  EXPECT_EQ(it->GetValue(8), 1);
  it->SetAddValue(3, 10);
  // 10 - 10 reaches zero, so the decrement has to remove the element too.
  it->DecbtAddVale(3, 10);
  EXPECT_EQ(it->FExAddValueList.Count(), 0);
  it->IncOverLap(5);
  it->DecOverLap(2);
  it->IncDura(7);
  EXPECT_EQ(it->GetnOverLap(), 3);
  EXPECT_EQ(it->GetDura(), 7);
}

TEST(UserItem, IntValSumsTheOtherKeyForms) {
  auto it = NewItem();
  // Each value equals its key, so a sum tells which keys were read: index 2 gives 2 + 52 + 72 + 87
  // = 213.
  for (int k : {2, 52, 72, 87, 5, 6, 55, 90, 30, 99, 40, 64, 76, 102, 41}) it->SetValue(k, k);
  struct Case {
    int idx;
    std::int64_t want;
  } cases[] = {{2, 2 + 52 + 72 + 87}, {5, 5},  {6, 6 + 55 + 90}, {30, 30 + 99},
               {40, 40 + 64 + 76 + 102}, {41, 41}, {99, 99}, {-1, 0}};
  // Key 99 is added in when 30 is asked for, yet asked for directly it gives itself alone. An
  // index of -1 gives 0.
  for (auto c : cases) EXPECT_EQ(it->IntVal(c.idx), c.want) << c.idx;
}

TEST(UserItem, MakeIndexIsThirtyTwoBitsAndVirtualBelowTheLimit) {
  struct Case {
    std::int64_t set;
    std::int64_t read;
    bool virt;
  } cases[] = {{0, 0, true},
               {2000000, 2000000, true},
               {2000001, 2000001, false},
               {0x80000000LL, -2147483648LL, false},  // top bit set reads negative
               {0x100000005LL, 5, true},              // only the low 32 bits stay
               {-1, -1, false}};
  // The virtual range runs from 0 to 2000000 inclusive, judged on the stored 32 bits: 0x100000005
  // counts as 5 and is virtual, while negative numbers are not.
  for (auto c : cases) {
    auto it = NewItem();
    it->SetMakeIndex(c.set);
    EXPECT_EQ(it->GetMakeIndex(), c.read) << c.set;
    EXPECT_EQ(it->IsVirMakeIndex(), c.virt) << c.set;
  }
  EXPECT_EQ(MakeIndexText(12, 345), "12_345");
}

TEST(UserItem, SplitFromCopiesEverythingButIdentityAndCount) {
  auto src = SampleItem();
  auto part = NewItem();
  // The arguments after the source are the new make index, the new count and the number put in
  // front of the text index, so 12 and 9 give "12_9".
  part->SplitFrom(*src, 9, 3, 12);
  EXPECT_EQ(part->GetMakeIndex(), 9);
  EXPECT_EQ(part->GetnOverLap(), 3);
  EXPECT_EQ(part->GetsMakeIndex(), "12_9");
  EXPECT_EQ(part->GetValue(52), 5);
  EXPECT_EQ(part->GetAddValue(1), 2048);
  EXPECT_TRUE(part->extdt == src->extdt);
  EXPECT_EQ(part->GetSGName(), "神兵");
  // the copy owns its own elements
  part->SetValue(52, 0);
  EXPECT_EQ(src->GetValue(52), 5);

  std::unique_ptr<TUserItem> none;
  // The target starts out empty, so CloneTo has to create the item as well as fill it.
  src->CloneTo(none);
  ASSERT_TRUE(none);
  ExpectSameItem(*none, *src);
  auto vals = NewItem();
  vals->copyfrom(*src);
  EXPECT_EQ(vals->GetValue(2), 10);
  EXPECT_EQ(vals->GetwIndex(), 0) << "copyfrom takes only the value lists";
  // DisItem frees the item and leaves the caller's pointer empty.
  TUserItem::DisItem(none);
  EXPECT_FALSE(none);
}

TEST(UserItem, SerialisedFormRestoresEveryListHashAndValue) {
  auto src = SampleItem();
  // false asks for the raw bytes, true for the same form as hex text.
  std::string bytes = src->asstring(false);
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 1) << "class number 1";
  EXPECT_TRUE(src->Fpextdt.empty()) << "the block copy exists only while serialised";

  auto back = NewItem();
  back->SetValue(99, 1);  // stale values are replaced by the form's
  // The return value is the number of bytes consumed; equal to the size, it shows that reader and
  // writer agree on where the form ends.
  EXPECT_EQ(back->FromBuf(bytes.data(), bytes.size()), bytes.size());
  ExpectSameItem(*back, *src);
  EXPECT_EQ(back->GetValue(99), 0);
  EXPECT_EQ(back->extdt.Bar(1).Name, "bar");
  EXPECT_EQ(back->extdt.Src().Time, 1700000000);

  auto hex = NewItem();
  hex->Fromstring(src->asstring(true), true);
  ExpectSameItem(*hex, *src);
  EXPECT_EQ(UserItemAsString(nullptr, true), "");
}

TEST(UserItem, EmptyBlockInTheFormLeavesExtdtAlone) {
  // a form written by a peer without the block: pextdt count 0
  auto src = SampleItem();
  std::string bytes = src->asstring(false);
  // locate pextdt: 8 head + 4 + 8 + 4 + 4 + 1 + 4 + 1 = 34
  std::int32_t cnt;
  std::memcpy(&cnt, bytes.data() + 34, 4);
  // Guards the hand-counted offset: if a field before the block changes size, the test stops here
  // instead of cutting the form at the wrong place.
  ASSERT_EQ(cnt, 256);
  // Writes a count of zero and drops the 256 block bytes, keeping the fields in front of and
  // behind them.
  std::string cut = bytes.substr(0, 34) + std::string(4, '\0') + bytes.substr(38 + 256);
  // The length in the head leaves out the 8 head bytes and must be patched after the cut, because
  // LoadChecked refuses a length that runs past the data.
  std::int32_t body = static_cast<std::int32_t>(cut.size() - 8);
  std::memcpy(cut.data() + 2, &body, 4);
  auto back = NewItem();
  // SampleItem leaves socket 3 unset, so finding 77 after the load proves that the old block
  // stayed, while value 2 proves that the rest was read.
  back->extdt.SetSocket(3, 77);
  ASSERT_TRUE(back->LoadChecked(cut));
  EXPECT_EQ(back->extdt.Socket(3), 77);
  EXPECT_EQ(back->GetValue(2), 10);
}

TEST(UserItem, CheckedLoadRefusesBadForms) {
  auto src = SampleItem();
  const std::string good = src->asstring(false);
  // Takes the form by value, so the good bytes stay as they are for the other cases.
  auto withBody = [](std::string b, std::int32_t body) {
    std::memcpy(b.data() + 2, &body, 4);
    return b;
  };
  std::string otherClass = good;
  otherClass[6] = 7;
  std::string shortBlock = good;
  std::int32_t n = 100;
  // The block count becomes 100 where 256 is expected; the head stays valid, so the refusal has to
  // come from reading the fields.
  std::memcpy(shortBlock.data() + 34, &n, 4);
  // The length cases fail on the head alone: the full size as body length is 8 too many, as it
  // counts the head twice. The last case has 40 bytes and a body of 32, which agree, so the head
  // passes and the read fails inside the block, two bytes after its count.
  struct Case {
    const char* what;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"empty", "", "no head"},
      {"cut in the middle", good.substr(0, good.size() / 2), "overruns"},
      {"length past the end", withBody(good, static_cast<std::int32_t>(good.size())), "overruns"},
      {"negative length", withBody(good, -5), "overruns"},
      {"other class", otherClass, "class number 7"},
      {"block of 100 bytes", shortBlock, "item form refused"},
      {"body cut short inside", withBody(good.substr(0, 40), 32), "item form refused"},
  };
  for (const auto& c : cases) {
    CaptureLog log;
    auto it = NewItem();
    // Marks the target before the load, so a refused form that had already written a field or
    // emptied a list would be noticed.
    it->SetValue(1, 1);
    it->SetwIndex(5);
    EXPECT_FALSE(it->LoadChecked(c.bytes)) << c.what;
    EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    EXPECT_EQ(it->GetwIndex(), 5) << c.what << ": nothing half-read is used";
    EXPECT_EQ(it->GetValue(1), 1) << c.what;
  }
  // The control: the unpatched form loads, so the refusals above come from the patches.
  auto ok = NewItem();
  ASSERT_TRUE(ok->LoadChecked(good));
  ExpectSameItem(*ok, *src);
}

TEST(UserItem, ItemsInsideListsAndNestedObjectsKeepTheirBlock) {
  auto src = SampleItem();
  TUpgradeInfo up;
  // Initiailize comes before the nested item is used, here and for the other owners below; Assign
  // then copies into an item that already exists.
  up.Initiailize();
  up.sUserName = "铁匠";
  up.UpdItemObj->Assign(*src);
  up.btDc = 3;
  up.nQuality = 500;
  ASSERT_TRUE(up.SetUpgTime("2024-02-29 13:45:10"));
  // Needs more than 32 bits, so a tick written or read as a 32-bit number would come back as 0.
  up.dwGetBackTick = 1ULL << 40;
  std::string bytes = up.asstring(false);
  TUpgradeInfo back;
  back.Initiailize();
  ASSERT_EQ(back.FromBuf(bytes.data(), bytes.size()), bytes.size());
  EXPECT_EQ(back.sUserName, "铁匠");
  EXPECT_EQ(back.GetUpgTime(), "2024-02-29 13:45:10");
  EXPECT_EQ(back.nQuality, 500);
  EXPECT_EQ(back.dwGetBackTick, 1ULL << 40);
  ExpectSameItem(*back.UpdItemObj, *src);

  TUpgradeInfo copy;
  copy.Initiailize();
  copy.Assign(back);
  EXPECT_EQ(copy.GetUpgTime(), "2024-02-29 13:45:10");
  ExpectSameItem(*copy.UpdItemObj, *src);

  TKuaFuPickItem pick;
  pick.Initiailize();
  pick.UserItem->Assign(*src);
  TKuaFuPickItem pickBack;
  pickBack.Initiailize();
  std::string pb = pick.asstring(true);
  pickBack.Fromstring(pb, true);
  ExpectSameItem(*pickBack.UserItem, *src);

  // a list of items (as in a bag) copied element by element
  TSDList bag, bag2;
  bag.Add(SampleItem());
  CopyListMsgObj(&bag, &bag2);
  ExpectSameItem(*bag2.At<TUserItem>(0), *src);
}

TEST(UpgradeInfo, TimeText) {
  TUpgradeInfo u;
  EXPECT_EQ(u.GetUpgTime(), "");
  EXPECT_TRUE(u.SetUpgTime("2009-07-06 00:00:00"));
  // The time is kept as a count of days from 1899-12-30, with the time of day as the fraction:
  // midnight of 2009-07-06 is 40000.0.
  EXPECT_DOUBLE_EQ(u.dtTime, 40000.0);
  EXPECT_FALSE(u.SetUpgTime("2023-02-30 00:00:00"));
  EXPECT_FALSE(u.SetUpgTime("soon"));
  // An impossible date and plain words are both refused without touching the time set before.
  EXPECT_DOUBLE_EQ(u.dtTime, 40000.0);
}

TEST(UserItem, RegistryAndTracedFree) {
  // The registries are shared by the process, so the test creates them only when none exist and
  // frees only what it created.
  const bool own = G_ItemIdent == nullptr;
  if (own) CreateObjIdents();
  {
    CaptureLog log;
    auto it = NewItem();
    // Copied out first, because the record holding the identity is gone once the item is freed.
    TObjNodeInfor id = it->FStru;
    EXPECT_EQ(G_ItemIdent->GetObj(id), it.get());
    it->DuraMax = 155;
    it->SetwIndex(42);
    it->SetsMakeIndex("1_2");
    it.reset();
    EXPECT_EQ(G_ItemIdent->GetObj(id), nullptr) << "a stale identity resolves to nothing";
    EXPECT_TRUE(log.Contains("UserItem free 42 1_2", TLogChannel::Data));
  }
  if (own) FreeObjIdents();
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

// The property walk's form of an item: what the class table gives for its
// layout, which the item's own writer must match byte for byte.
struct TItemByProps : TUserItem {
  // Assign carries over the normal fields; the three byte members it does not are then set by
  // hand. The block goes into Fpextdt here because that copy otherwise exists only during
  // serialisation.
  static std::string Form(const TUserItem& item) {
    TItemByProps walk;
    walk.Initiailize();
    walk.Assign(item);
    walk.FpbtAddVale = item.FpbtAddVale;  // a copy empties the two always-empty texts
    walk.FpIntValue = item.FpIntValue;
    walk.Fpextdt.assign(item.extdt.btExtendInfo, item.extdt.btExtendInfo + TUserItemExtData::kSize);
    TMsgBuffer buf;
    walk.WritePlain(buf);
    return std::string(reinterpret_cast<const char*>(buf.Data()), buf.DataLen());
  }
};

// An item writes the bytes the property walk writes, on every kind of
// item: empty, every field set (GBK texts, an extended ability with a
// UTF-16 title and attributes, block data), extreme numbers, the
// always-empty texts filled, many values; inside a list too.
TEST(UserItemForm, ItemsOwnWriterGivesThePropertyWalksBytes) {
  std::vector<std::pair<std::string, std::unique_ptr<TUserItem>>> items;
  items.emplace_back("empty", NewItem());
  items.emplace_back("sample", SampleItem());
  {
    auto it = NewItem();
    it->SetwIndex(INT32_MIN);
    it->SetMakeIndex(-1);
    it->SetDura(INT32_MAX);
    it->DuraMax = INT32_MIN;
    it->btWhere = INT8_MIN;
    it->SetnOverLap(-7);
    it->page = INT8_MAX;
    // Fills the block with bytes that make no sensible texts or numbers: the writer must pass them
    // through unread.
    std::memset(it->extdt.btExtendInfo, 0xFF, TUserItemExtData::kSize);
    items.emplace_back("extremes", std::move(it));
  }
  {
    auto it = SampleItem();
    it->FpbtAddVale = "加值";
    it->FpIntValue = "ascii";
    // k * 1000 - 5 is never zero, nor is -k - 1 below, so no element is dropped and the lists
    // really hold 120 and 40 entries.
    for (int k = 0; k < 120; ++k) it->SetValue(k, k * 1000 - 5);
    for (int k = 0; k < 40; ++k) it->SetAddValue(k, -k - 1);
    // The cast holds because SampleItem puts a TItemExtAbilObj in first place.
    auto* ab = static_cast<TItemExtAbilObj*>(it->FExtAbil.Items(0));
    for (int k = 0; k < 3; ++k) {
      auto rec = std::make_unique<TExAbilRecObj>();
      rec->ID = k;
      rec->nValue = -k;
      rec->nLine = static_cast<std::uint8_t>(k);
      ab->Attrs.Add(std::move(rec));
    }
    it->FsOwnerName = "主人的名字";
    it->FColorMask = "";
    items.emplace_back("everything", std::move(it));
  }
  for (const auto& [name, item] : items) {
    ThreadMsgBuffer().SetDataLen(0);
    // Compared as hex, so a mismatch prints readable bytes.
    EXPECT_EQ(StrEncodestring(item->ToBytes()), StrEncodestring(TItemByProps::Form(*item))) << name;
    auto back = NewItem();
    const std::string form = item->ToBytes();
    ASSERT_TRUE(back->Read(form.data(), form.size()).Ok()) << name;
    back->FpbtAddVale = item->FpbtAddVale;  // a read empties them
    back->FpIntValue = item->FpIntValue;
    EXPECT_EQ(StrEncodestring(back->ToBytes()), StrEncodestring(form)) << name << ": read back and written again";
  }
}

TEST(UserItemForm, EmptyItemLayout) {
  auto it = std::make_unique<TUserItem>();
  it->Initiailize();
  std::string b = it->asstring(false);
  // head 8, fixed fields 26, block 4+256, two empty texts 8, ExtAbil 4,
  // SGName 4, two lists 8, five texts 20
  ASSERT_EQ(b.size(), 338u);
  std::int32_t body;
  std::memcpy(&body, b.data() + 2, 4);
  // The 338 bytes less the 8-byte head.
  EXPECT_EQ(body, 330);
  it->SetValue(1, 5);
  EXPECT_EQ(it->asstring(false).size(), 338u + 16u) << "one value element of 16 bytes";
  std::string hex = it->asstring(true);
  // The value element has its own head: FFFF, a body length of 8, class number 7, then ID 1 and
  // value 5, all little-endian, which makes 8 + 8 = 16 bytes.
  EXPECT_NE(hex.find("FFFF0800000007000100000005000000"), std::string::npos);
}

TEST(UserItemForm, MutatedFormsNeverCrashOrHalfLoad) {
  auto src = std::make_unique<TUserItem>();
  src->Initiailize();
  src->SetwIndex(77);
  src->SetValue(3, 4);
  src->SetAddValue(2, 9);
  src->SetSGName("name");
  const std::string good = src->asstring(false);
  test::CaptureLog log;
  // A fixed seed makes the damaged forms the same in every run, so a failing round can be
  // repeated.
  std::uint32_t seed = 12345;
  // Steps a linear congruential generator, whose unsigned arithmetic wraps by definition, and
  // returns 15 of its upper bits, from 0 to 32767.
  auto rnd = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 400; ++round) {
    std::string b = good;
    int edits = 1 + static_cast<int>(rnd() % 4);
    for (int e = 0; e < edits; ++e) b[rnd() % b.size()] = static_cast<char>(rnd() & 0xFF);
    // About one round in three also cuts the form at a random place, possibly down to nothing.
    if (rnd() % 3 == 0) b.resize(rnd() % b.size());
    auto it = std::make_unique<TUserItem>();
    it->Initiailize();
    it->SetwIndex(1);
    // Only a refusal is checked: an edit may hit a plain value and leave a form that loads
    // properly. After a refusal the index must still be 1 and not the 77 of the form.
    if (!it->LoadChecked(b)) {
      EXPECT_EQ(it->GetwIndex(), 1);
    }
    auto raw = std::make_unique<TUserItem>();
    raw->Initiailize();
    // The unchecked reader may stop halfway and keep what it has read; its return value is
    // ignored, as only the agreement of list and hash matters.
    raw->FromBuf(b.data(), b.size());
    // whatever was read, the hash agrees with the list: the latest
    // element of an ID is the one found
    std::map<std::int32_t, std::int32_t> latest;
    // A damaged form can hold the same ID twice. Walking the list in order lets the later element
    // overwrite the earlier one in the map.
    for (int i = 0; i < raw->FExIntValueList.Count(); ++i) {
      if (auto* v = raw->FExIntValueList.At<TExIntValObj>(i)) latest[v->ID] = v->Value;
    }
    for (auto [id, value] : latest) {
      EXPECT_EQ(raw->GetValue(id), value);
    }
  }
}

}  // namespace
}  // namespace quarn
