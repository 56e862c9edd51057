// Extended item attributes: groups and lines, operators, the blessing
// group, the text form and its round trip, refused texts, the collector.
#include "BodyTestKit.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/exabil/ExAbil.h"
#include "items/exabil/ItemExAbil.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using ItemExAbil = BodyTest;

TEST_F(ItemExAbil, OperatorsCompareAndTheBlessingRange) {
  TItemExAbil& x = g_ItemExAbil();
  TUserItem it;
  x.ChangeValue(it, 2, '+', 5, 0);
  EXPECT_TRUE(x.CheckValue(&it, 2, 0, 4, 0));   // mode 0: stored greater
  // The comparison is strict: a stored 5 is not greater than 5.
  EXPECT_FALSE(x.CheckValue(&it, 2, 0, 5, 0));
  EXPECT_TRUE(x.CheckValue(&it, 2, 1, 6, 0));
  EXPECT_TRUE(x.CheckValue(&it, 2, 2, 5, 0));
  EXPECT_FALSE(x.CheckValue(&it, 2, 3, 5, 0));
  // A missing line fails even the equality test with 0, so callers can't treat "absent" and "zero"
  // as the same.
  EXPECT_FALSE(x.CheckValue(&it, 9, 2, 0, 0));  // no such line
  x.ChangeValue(it, 2, '-', 9, 0);
  EXPECT_TRUE(x.CheckValue(&it, 2, 2, 0, 0));   // never below 0
  // An unknown operator changes nothing but still makes group and line.
  x.ChangeValue(it, 7, '*', 3, 4);
  ASSERT_NE(x.GetItemExtAttrAbilByID(x.GetItemExtAbilByID(&it, 4), 7), nullptr);
  EXPECT_TRUE(x.CheckValue(&it, 7, 2, 0, 4));
  EXPECT_EQ(x.GetTitle(it, 4), "[附加属性]:");
  EXPECT_EQ(x.GetColor(it, 4), 250);
  // Field 0 is the colour, and 300 is held at 255, as checked further down. Field 3 set to 1 turns
  // the value into a percentage, so the 6 stored below comes back in pct and flat stays 0.
  x.ChangeAttr(it, 7, 0, 300, 4);
  x.ChangeAttr(it, 7, 3, 1, 4);
  // Starting from -1 shows that GetValueID really writes the 0 and does not leave the variable
  // alone.
  std::int32_t id = -1;
  x.GetValueID(&it, 7, 4, id);
  EXPECT_EQ(id, 0);
  std::int64_t flat = 0, pct = 0;
  x.ChangeValue(it, 7, '=', 6, 4);
  x.GetValue(&it, 7, 4, 0, flat, pct);
  EXPECT_EQ(flat, 0);
  EXPECT_EQ(pct, 6);
  EXPECT_EQ(x.GetItemExtAttrAbilByID(x.GetItemExtAbilByID(&it, 4), 7)->nColor, 255);

  TUserItem b;
  // With false the group is only looked up, with true it is created when absent.
  EXPECT_EQ(x.GetItemFragment(b, false), nullptr);
  ASSERT_NE(x.GetItemFragment(b, true), nullptr);
  x.ChangeFragmentValue(b, '+', 5, 9);  // an index outside 0..2 changes nothing
  x.ChangeFragmentValue(b, '+', 0, 150);
  x.ChangeFragmentValue(b, '+', 1, 150);
  TItemExtAbilObj* g = x.GetItemFragment(b, false);
  // The first line is capped, 150 becoming 100, while the second keeps its 150.
  EXPECT_EQ(g->Attrs.At<TExAbilRecObj>(0)->nValue, 100);
  EXPECT_EQ(g->Attrs.At<TExAbilRecObj>(1)->nValue, 150);
  EXPECT_EQ(g->Attrs.At<TExAbilRecObj>(2)->nID, 199);
  EXPECT_EQ(g->sTitle, "祝福值");
}

TEST_F(ItemExAbil, TheTextFormAndItsRoundTripRenumbersTheLines) {
  TItemExAbil& x = g_ItemExAbil();
  TUserItem named;
  x.AddCustomItemName(named, 0, "神剑");
  // A name alone is enough to produce text, with an empty group list; an item with neither name
  // nor groups gives the empty string.
  EXPECT_EQ(x.ExAbilToStr(named), "{\"abil\":[],\"name\":\"神剑\"}");
  EXPECT_EQ(x.ExAbilToStr(TUserItem()), "");

  TUserItem src;
  TItemExtAbilObj* g = x.ForceItemExtAbilByID(src, 3);
  x.ForceItemExtAttrAbilByID(*g, 9)->nValue = 11;
  x.ForceItemExtAttrAbilByID(*g, -1)->nValue = 22;  // not carried
  x.ForceItemExtAttrAbilByID(*g, 5)->nValue = 33;
  x.ChangeAttr(src, 5, 1, 44, 3);
  const std::string text = x.ExAbilToStr(src);
  // In each element the second number is the id, the third the value and the last the position in
  // the list. The line with key -1 is left out but still holds position 1, so the numbers run 0,
  // 2.
  EXPECT_EQ(text,
            "{\"abil\":[{\"i\":3,\"t\":\"[附加属性]:\",\"c\":250,\"v\":[[0,0,11,0,0,0,0],[0,44,33,0,0,0,2]]}],"
            "\"name\":\"\"}");
  TUserItem dst;
  ASSERT_TRUE(x.SetExAbilFrmStr(dst, text));
  TItemExtAbilObj* d = x.GetItemExtAbilByID(&dst, 3);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->Attrs.Count(), 2);
  EXPECT_EQ(d->Attrs.At<TExAbilRecObj>(0)->ID, 0);  // list positions, not the old keys
  EXPECT_EQ(d->Attrs.At<TExAbilRecObj>(1)->ID, 2);
  EXPECT_EQ(d->Attrs.At<TExAbilRecObj>(1)->nID, 44);

  // Six values reuse the previous element's key; eleven groups keep ten.
  std::string many = "{\"abil\":[";
  for (int i = 0; i < 11; ++i) many += std::string(i ? "," : "") + "{\"i\":" + std::to_string(20 + i) + "}";
  many += ",{\"i\":1,\"v\":[[1,2,3,4,5,6,8],[9,9,9,9,9,9]]}],\"name\":\"n\"}";
  TUserItem m;
  ASSERT_TRUE(x.SetExAbilFrmStr(m, many));
  // Groups 20 to 29 fill the ten places. Group 30 and the later group 1 are dropped without
  // failing the call, and the name after them is still read.
  EXPECT_EQ(m.FExtAbil.Count(), 10);
  EXPECT_EQ(x.GetItemExtAbilByID(&m, 30), nullptr);
  EXPECT_EQ(m.GetSGName(), "n");
  TUserItem m2;
  // Group 1 fell past the limit on the first item, so its lines are checked on a fresh one. The
  // second element has no seventh value, takes key 8 from the first and overwrites it: one line is
  // left, with value 9.
  ASSERT_TRUE(x.SetExAbilFrmStr(m2, "{\"abil\":[{\"i\":1,\"v\":[[1,2,3,4,5,6,8],[9,9,9,9,9,9]]}]}"));
  TItemExtAbilObj* g1 = x.GetItemExtAbilByID(&m2, 1);
  ASSERT_EQ(g1->Attrs.Count(), 1);
  EXPECT_EQ(g1->Attrs.At<TExAbilRecObj>(0)->ID, 8);
  EXPECT_EQ(g1->Attrs.At<TExAbilRecObj>(0)->nValue, 9);
}

TEST_F(ItemExAbil, TheSnapshotKeepsGroupsAndLinesZeroToNine) {
  TItemExAbil& x = g_ItemExAbil();
  TUserItem it;
  TItemExAbilRec rec;
  EXPECT_FALSE(x.GetItemExAbilRec(it, rec));
  std::string name;
  // Each of the 70 characters takes 3 bytes in UTF-8, 210 in all. The snapshot keeps 60 * 3 = 180
  // bytes, ending on a character boundary.
  for (int i = 0; i < 70; ++i) name += "龙";
  x.AddCustomItemName(it, 0, name);
  x.ChangeValue(it, 3, '=', 7, 2);
  x.ChangeValue(it, 12, '=', 8, 2);   // line key outside 0..9
  x.ChangeValue(it, 1, '=', 9, 11);   // group outside 0..9
  x.ChangeTitle(it, "标题", 2);
  ASSERT_TRUE(x.GetItemExAbilRec(it, rec));
  EXPECT_EQ(rec.sGName, name.substr(0, 60 * 3));  // sixty whole characters
  EXPECT_EQ(rec.Group[2].sTitle, "标题");
  EXPECT_EQ(rec.Group[2].Attrs[3].nValue, 7);
  // The 8 and the 9 stored under keys outside the range must turn up nowhere, not even wrapped
  // into another slot.
  for (const auto& g : rec.Group)
    for (const auto& a : g.Attrs) EXPECT_TRUE(a.nValue == 0 || a.nValue == 7);
}

TEST_F(ItemExAbil, AMalformedTextChangesNothing) {
  TItemExAbil& x = g_ItemExAbil();
  TUserItem it;
  x.AddCustomItemName(it, 0, "old");
  x.ChangeValue(it, 1, '=', 5, 2);
  const std::string before = x.ExAbilToStr(it);
  // The third text has a usable name next to a line that is too short. Its name must not be
  // applied either, so a text takes effect as a whole or not at all.
  for (const char* bad : {"not json", "[1,2]", "{\"abil\":[{\"i\":1,\"v\":[[1,2,3]]}],\"name\":\"new\"}",
                          "{\"abil\":[{\"i\":2,\"v\":[[1,2,\"x\",4,5,6]]}]}", "{\"abil\":5}",
                          "{\"abil\":[{\"i\":\"2\"}]}"}) {
    SCOPED_TRACE(bad);
    CaptureLog cap;
    EXPECT_FALSE(x.SetExAbilFrmStr(it, bad));
    EXPECT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(x.ExAbilToStr(it), before);
  }
  // Empty text counts as success and leaves the item alone; it is no way to clear the attributes.
  EXPECT_TRUE(x.SetExAbilFrmStr(it, ""));
  EXPECT_EQ(x.ExAbilToStr(it), before);
}

TEST_F(ItemExAbil, TheCollectorSumsShownItemsByClass) {
  TItemExAbil& x = g_ItemExAbil();
  TUserItem* a = owner->Wear(U_DRESS, kDress);
  a->SetAddValue(kAddHasExAbil, 1);
  // The tens of type give the class and an odd unit marks a percentage: 31 is a class 3
  // percentage, 20 a flat class 2 value. Classes 0 and 4 count for both jobs tried here, and the
  // line with id 0 is skipped.
  struct Line {
    int nID, value, type;
  } lines[] = {{10, 1, 0}, {10, 2, 20}, {11, 3, 40}, {12, 4, 1}, {13, 5, 31}, {0, 9, 0}};
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    auto k = static_cast<std::int32_t>(i);
    x.ChangeAttr(*a, k, 1, lines[i].nID, 0);
    x.ChangeValue(*a, k, '=', lines[i].value, 0);
    x.GetItemExtAttrAbilByID(x.GetItemExtAbilByID(a, 0), k)->nType = static_cast<std::uint8_t>(lines[i].type);
  }
  TUserItem* off = owner->Wear(U_HELMET, kHelmet);  // no flag 18: not counted
  x.ChangeValue(*off, 0, '=', 7, 0);
  x.ChangeAttr(*off, 0, 1, 10, 0);
  using P = TExAbil::TPairs;
  owner->m_btJob = 1;  // class 2 counts for job 1
  owner->body.ExAbil().CalAbil();
  // The two lines with id 10 stay separate pairs in line order; they are not merged into one
  // total.
  EXPECT_EQ(owner->body.ExAbil().AbilList(), (P{{10, 1}, {10, 2}, {11, 3}}));
  EXPECT_EQ(owner->body.ExAbil().PerAbilList(), (P{{12, 4}}));
  owner->m_btJob = 2;  // class 3 counts for job 2
  owner->body.ExAbil().CalAbil();
  // The pair {10, 2} from the first run has gone, so CalAbil rebuilds its lists instead of adding
  // to them.
  EXPECT_EQ(owner->body.ExAbil().AbilList(), (P{{10, 1}, {11, 3}}));
  EXPECT_EQ(owner->body.ExAbil().PerAbilList(), (P{{12, 4}, {13, 5}}));
  // The raw group finds by id and class.
  TUserItem r;
  // Both calls name id 50 and class 2, so they meet in one line, 3 + 4 = 7. A lookup with class 3
  // misses it, while class 0 matches whatever the class is.
  x.ChangeRawValue(r, '+', 50, 3, 2);
  x.ChangeRawValue(r, '+', 50, 4, 2);
  EXPECT_EQ(x.GetItemExtAttrAbilByAttID(r, 50, false, 2)->nValue, 7);
  EXPECT_EQ(x.GetItemExtAttrAbilByAttID(r, 50, false, 3), nullptr);
  EXPECT_NE(x.GetItemExtAttrAbilByAttID(r, 50, false, 0), nullptr);
}

}  // namespace
}  // namespace quarn::test
