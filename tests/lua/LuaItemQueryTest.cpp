// Bag queries, item-box slots, storage, item values, custom abilities,
// blessing, sockets, state bits, shapes and progress bars from Lua, on the
// real player of the item fixture.
#include <nlohmann/json.hpp>

#include "LuaItemKit.h"
#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/exabil/ItemExAbil.h"
#include "player/PlayObject.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using LuaBag = LuaItemTest;
using LuaValues = LuaItemTest;

// Call puts the number of results before the values, so a function that returns nothing ("0:") can
// be told from one that returns a zero ("1:0"). Many checks below rest on that difference.
TEST_F(LuaBag, ListsCountsAndSizes) {
  TPlayObject* p = Hero();
  Give(p, Item(kActSingle, 8000001));
  Give(p, Item(kActStack10, 8000002, 4));
  Give(p, Item(kActSingle, 8000003));
  // The bag now holds an unbound single, a stack of 4 and a bound single. In the queries below a
  // third argument of 1 keeps unbound items, 2 keeps bound ones, and an empty name matches both
  // kinds of item.
  p->Bagt().BagItemList()[2]->SetAddValue(1, 1);  // bound
  const auto& b = p->Bagt().BagItemList();
  Lua("local t = getbagitems(P) all = #t .. ':' .. t[1] .. ',' .. t[2] .. ',' .. t[3] "
      "local u = getbagitems(P, 'Single', 1) unbound = #u .. ':' .. u[1] "
      "local v = getbagitems(P, '', 2) bound = #v .. ':' .. v[1]");
  // The script's list runs from the last bag entry to the first: t[1] is entry 2 and t[3] is entry
  // 0.
  EXPECT_EQ(G("all"), "3:" + Ident(b[2].get()) + "," + Ident(b[1].get()) + "," + Ident(b[0].get()));
  EXPECT_EQ(G("unbound"), "1:" + Ident(b[0].get()));
  EXPECT_EQ(G("bound"), "1:" + Ident(b[2].get()));
  // A stack counts by its units, so the one Stack10 entry gives 4.
  EXPECT_EQ(Call("getbagitemcount(P, 'Stack10')"), "1:4");
  // An empty name is no wildcard here, unlike in getbagitems: the count answers -1.
  EXPECT_EQ(Call("getbagitemcount(P, '')"), "1:-1");
  // Free places are counted per entry, not per unit: the three entries take 3 places although one
  // of them is a stack of 4.
  EXPECT_EQ(Call("getbagblank(P)"), "1:" + std::to_string(p->BagSize() - 3));
  Lua("r = type(getbagblank('999'))");
  EXPECT_EQ(G("r"), "string") << "no player: the text \"0\"";
  // The size is clamped to 46 at the low end and 224 at the high end; 100 lies between and is
  // taken as asked.
  for (auto [ask, got] : {std::pair{10, 46}, std::pair{500, 224}, std::pair{100, 100}}) {
    Lua("setbagcount(P, " + std::to_string(ask) + ")");
    EXPECT_EQ(p->BagSize(), got) << ask;
  }
  // Finding items.
  EXPECT_EQ(Call("getitembymakeindex(P, '0_8000002')"), "1:" + Ident(b[1].get()));
  // The make index search covers worn items as well as the bag, so the sword at position 1 is
  // found though it is not in the bag list.
  Wear(p, 1, kActSword, 8000009);
  EXPECT_EQ(Call("getitembymakeindex(P, '0_8000009')"), "1:" + Ident(p->Bodyt().UseItem(1)));
  EXPECT_EQ(Call("getitembymakeindex(P, '0_1')"), "1:0");
  // The index counts from 0 in bag order, not in the reversed order of getbagitems. Index 3 is one
  // past the last entry and gives no result, where an unknown make index above gives the text 0.
  EXPECT_EQ(Call("getiteminfobyindex(P, 0)"), "1:" + Ident(b[0].get()));
  EXPECT_EQ(Call("getiteminfobyindex(P, 3)"), "0:");
  SetGlobal("I", Ident(b[1].get()));
  // Each row pairs a field code with the answer for the stack of 4: code 1 is the make index text,
  // 2 the definition's index, 5 the units and 7 the name. Codes 0 and 8 lie outside the known
  // fields and still give one result, 0.
  struct Code {
    int code;
    const char* want;
  } codes[] = {{1, "1:0_8000002"}, {2, "1:5001"}, {3, "1:1000"}, {4, "1:1000"}, {5, "1:4"},
               {6, "1:0"},         {7, "1:Stack10"}, {0, "1:0"},  {8, "1:0"}};
  for (const Code& c : codes) EXPECT_EQ(Call("getiteminfo(P, I, " + std::to_string(c.code) + ")"), c.want) << c.code;
  // An unknown item gives no result at all, unlike an unknown code on a real item.
  EXPECT_EQ(Call("getiteminfo(P, 'nosuch', 1)"), "0:");
}

TEST_F(LuaBag, DefinitionFields) {
  Hero();
  // The first argument picks the definition by number, by numeric text or by name; the second
  // picks the field, where 0 is the index and 1 the name.
  EXPECT_EQ(Call("getstditeminfo(5001, 1)"), "1:Stack10");
  EXPECT_EQ(Call("getstditeminfo('5002', 0)"), "1:5002") << "a numeric text is an index";
  EXPECT_EQ(Call("getstditeminfo('ActSword', 8)"), "1:3000");
  // An unknown field of a known definition gives 0, while an unknown definition gives no result.
  EXPECT_EQ(Call("getstditeminfo('ActSword', 99)"), "1:0");
  EXPECT_EQ(Call("getstditeminfo('NoSuch', 0)"), "0:");
  // Field names are matched without regard to letter case: this one is in lower case, the next in
  // upper case.
  EXPECT_EQ(Call("getdbitemfieldvalue('ActSword', 'weight')"), "1:1");
  EXPECT_EQ(Call("getdbitemfieldvalue('5008', 'UPGRADELV')"), "1:5");
  EXPECT_EQ(Call("getdbitemfieldvalue('ActSword', 'RESERVE')"), Call("getdbitemfieldvalue('ActSword', 'RESERVED')"));
  EXPECT_EQ(Call("getdbitemfieldvalue('ActSword', 'NOSUCHKEY')"), "0:");
  EXPECT_EQ(Call("getstditematt(5008, 3)"), "1:0");
}

TEST_F(LuaBag, BoxSlots) {
  TPlayObject* p = Hero();
  Give(p, Item(kActSingle, 8100001));
  Give(p, Item(kActSingle, 8100002));
  Give(p, Item(kActStack10, 8100003, 2));
  // Clearing the sent messages and the label runs here keeps those of the Give calls out of the
  // counts below.
  gate.Clear();
  host.gotos.clear();
  Lua("bagitemintobox(P, 'Single', 3)");
  // A placed item stays in the bag list; btWhere holds its slot number, and -1 means it is loose.
  // The label that runs carries the slot number at its end.
  EXPECT_EQ(p->Bagt().BagItemList()[0]->btWhere, 3);
  EXPECT_EQ(Ran("@ItemIntoBox3"), 1);
  EXPECT_EQ(Call("getboxitem(P, 3)"), "1:" + Ident(p->Bagt().BagItemList()[0].get()));
  // A name never picks a placed item; the old item comes back to the bag first.
  gate.Clear();
  // Entry 0 already lies in slot 3, so the name picks entry 1. Since the slot is taken, entry 0
  // has to be freed before entry 1 goes in.
  Lua("bagitemintobox(P, 'Single', 3)");
  EXPECT_EQ(p->Bagt().BagItemList()[0]->btWhere, -1);
  EXPECT_EQ(p->Bagt().BagItemList()[1]->btWhere, 3);
  // Only these three kinds of message are collected, so other traffic cannot disturb the order
  // check. The old item's return must reach the client before the new item leaves the bag and
  // enters the slot.
  std::vector<std::int32_t> order;
  for (const TSentMsg& m : gate.Sent())
    if (m.head.Ident == SM_ADDITEM || m.head.Ident == SM_DELITEM_NEW || m.head.Ident == SM_ADDBOXITEM)
      order.push_back(m.head.Ident);
  EXPECT_EQ(order, (std::vector<std::int32_t>{SM_ADDITEM, SM_DELITEM_NEW, SM_ADDBOXITEM}));
  // By make index; slots 100 and -1 do nothing.
  Lua("bagitemintobox(P, '0_8100003', 5) bagitemintobox(P, 'Single', 100) bagitemintobox(P, 'Single', -1)");
  EXPECT_EQ(p->Bagt().BagItemList()[2]->btWhere, 5);
  // Entry 0 is the loose single that both calls with a bad slot could have taken, so its -1 shows
  // that neither placed it.
  EXPECT_EQ(p->Bagt().BagItemList()[0]->btWhere, -1);
  EXPECT_EQ(Call("getboxitem(P, 7)"), "0:");
  // Returned: loose again, the slot empty; a slot whose item moved on changes nothing.
  gate.Clear();
  Lua("returnboxitem(P, 5)");
  EXPECT_EQ(p->Bagt().BagItemList()[2]->btWhere, -1);
  EXPECT_EQ(p->m_BoxItemArr[5], nullptr);
  ASSERT_NE(LastSent(SM_BOXITEMTOBAG), nullptr);
  // Recog carries the number of the slot that was emptied.
  EXPECT_EQ(LastSent(SM_BOXITEMTOBAG)->head.Recog, 5);
  // Returning checks that the item's btWhere still names the slot. With 6 in the item and 3 in the
  // call, both the item and the slot's entry stay as they are.
  p->Bagt().BagItemList()[1]->btWhere = 6;  // slot 3's item placed elsewhere meanwhile
  Lua("returnboxitem(P, 3)");
  EXPECT_EQ(p->Bagt().BagItemList()[1]->btWhere, 6);
  EXPECT_NE(p->m_BoxItemArr[3], nullptr);
  Lua("setquavitembox(P, 1)");
  // Only the values 1 and 2 are tried: 1 opens the box and 2 closes it, and the client is told of
  // the closed state with a Recog of 0.
  EXPECT_TRUE(p->m_boQuavItemBoxOpened);
  Lua("setquavitembox(P, 2)");
  EXPECT_FALSE(p->m_boQuavItemBoxOpened);
  ASSERT_NE(LastSent(SM_OPENQUAVITEMBOX), nullptr);
  EXPECT_EQ(LastSent(SM_OPENQUAVITEMBOX)->head.Recog, 0);
}

TEST_F(LuaBag, StorageSizeAndItems) {
  // With a base of 40 and a maximum of 120, system value 25, which holds the extra places, can
  // reach 80. So 70 + 10 is accepted, and a further 20 is refused whole instead of being cut to
  // fit.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nStorageOrgSize = 40;
    c.nMaxStorage = 120;
  });
  TPlayObject* p = Hero();
  p->ChangeSysVar(25, 70);
  Lua("changestorage(P, 10)");
  EXPECT_EQ(p->GetSysVal(25), 80);
  gate.Clear();
  Lua("changestorage(P, 20)");
  EXPECT_EQ(p->GetSysVal(25), 80);
  EXPECT_NE(LastSent(SM_SYSMESSAGE), nullptr);
  EXPECT_EQ(Lines().back(), "[失败]:仓库格子最大剩余20格,上限120格");
  Lua("changestorage(P, -500)");
  EXPECT_EQ(p->GetSysVal(25), 0) << "never below 0";
  Lua("t = #getstorageitems(P)");
  EXPECT_EQ(G("t"), "0");
  p->m_StorageItemList.push_back(Item(kActSingle, 8200001));
  p->m_StorageItemList.push_back(Item(kActStack10, 8200002, 3));
  p->m_StorageItemList.push_back(Item(kActSingle, 8200003));
  Lua("local t = getstorageitems(P) first = t[1]");
  // Storage is listed from the back like the bag, so t[1] is the item stored last.
  EXPECT_EQ(G("first"), Ident(p->m_StorageItemList[2].get()));
  Lua("delstorageitembyidx(P, '5002', 1)");
  EXPECT_EQ(p->m_StorageItemList.size(), 3u) << "kind 1 reads make indexes";
  // Kind 0 reads definition indexes and removes both singles with one call, leaving the stack. It
  // is then deleted by its make index.
  Lua("delstorageitembyidx(P, '5002', 0)");
  EXPECT_EQ(p->m_StorageItemList.size(), 1u);
  Lua("delstorageitem(P, '0_8200002')");
  EXPECT_TRUE(p->m_StorageItemList.empty());
}

// ---- values and custom abilities ----------------------------------------------------

TEST_F(LuaValues, ValueTablesBitsAndPackedValues) {
  TPlayObject* p = Hero();
  Give(p, Item(kActGroup, 8300001));
  TUserItem* it = p->Bagt().BagItemList()[0].get();
  SetGlobal("I", Ident(it));
  // Kind 1 writes the item's value of the given key, and the call answers that key when it
  // succeeds.
  EXPECT_EQ(Call("setitemaddvalue(P, I, 1, 40, 9)"), "1:40");
  EXPECT_EQ(it->GetValue(40), 9);
  EXPECT_EQ(Call("setitemaddvalue(P, I, 3, 32, 1)"), "0:") << "bit keys 0 to 31 only";
  EXPECT_EQ(Call("setitemaddvalue(P, I, 3, 4, 3)"), "1:4");
  // Kind 3 keeps its bits in added value 19: key 4 is bit 4, hence 16. Writing 3 sets the bit,
  // which reads back as 1, and writing 2 clears it.
  EXPECT_EQ(it->GetAddValue(19), 16);
  EXPECT_EQ(Call("getitemaddvalue(P, I, 3, 4)"), "1:1");
  Lua("setitemaddvalue(P, I, 3, 4, 2)");
  EXPECT_EQ(it->GetAddValue(19), 0);
  // Three failures answer differently: -1 for an unknown item, no result for an unknown kind, and
  // 0 for an unknown player.
  EXPECT_EQ(Call("getitemaddvalue(P, 'nosuch', 1, 1)"), "1:-1");
  EXPECT_EQ(Call("getitemaddvalue(P, I, 4, 1)"), "0:");
  EXPECT_EQ(Call("getitemaddvalue('999', I, 1, 1)"), "1:0");
  // Value 17: amount 10 of kind 4; position 15 "+" 5 gives 15 of kind 2.
  it->SetValue(17, (10 << 16) | 4);
  Lua("changeitemaddvalue(P, I, 15, '+', 5)");
  // The amount lies in the upper 16 bits and the kind in the lower 16. The change adds to the
  // amount and also replaces the kind with the one that belongs to the position.
  EXPECT_EQ(it->GetValue(17), (15 << 16) | 2);
  Lua("changeitemaddvalue(P, I, 22, '=', 200)");
  // Position 22 is the second byte of value 38 and is signed. It stops at its limits instead of
  // wrapping: 200 becomes 127, and 127 - 300 becomes -128.
  EXPECT_EQ(static_cast<std::int8_t>((it->GetValue(38) >> 8) & 0xFF), 127);
  Lua("changeitemaddvalue(P, I, 22, '-', 300)");
  EXPECT_EQ(static_cast<std::int8_t>((it->GetValue(38) >> 8) & 0xFF), -128);
  Lua("changeitemaddvalue(P, I, 3, '=', 7)");
  EXPECT_EQ(it->GetValue(4), 7) << "3 and 4 are a pair for ability groups";
  // Worn values by place; "<=" reads as "<".
  TUserItem* w = Wear(p, 1, kActSword, 8300002);
  Lua("setnewitemvalue(P, 1, 2, '+', 6)");
  // Number 2 of a worn item's new values is stored under value key 20.
  EXPECT_EQ(w->GetValue(20), 6);
  // Read as "<", the test is 6 < 6 and fails. An empty operator gives no result, and an empty
  // position is false even though 0 = 0 would hold.
  EXPECT_EQ(Call("checknewitemvalue(P, 1, 2, '<=', 6)"), "1:false");
  EXPECT_EQ(Call("checknewitemvalue(P, 1, 2, '=', 6)"), "1:true");
  EXPECT_EQ(Call("checknewitemvalue(P, 1, 2, '', 6)"), "0:");
  EXPECT_EQ(Call("checknewitemvalue(P, 9, 2, '=', 0)"), "1:false") << "an empty position";
}

TEST_F(LuaValues, AttributeIdsAndTopGradeStripping) {
  TPlayObject* p = Hero();
  p->m_btJob = 1;
  TUserItem* w = Wear(p, 1, kActSword, 8350001);
  SetGlobal("W", Ident(w));
  EXPECT_EQ(Call("getitemattidvalue(P, 1, 5, 3)"), "1:0") << "no item at position 3";
  // Position -2 means that the item is named by the fifth argument; an unknown one gives 0.
  EXPECT_EQ(Call("getitemattidvalue(P, 2, 5, -2, 'nosuch')"), "1:0");
  // Kind 2: the raw group's record of that id for class 4 or the job plus 1.
  g_ItemExAbil().ChangeRawValue(*w, '=', 5, 40, 2);
  g_ItemExAbil().ChangeRawValue(*w, '=', 6, 70, 3);
  EXPECT_EQ(Call("getitemattidvalue(P, 2, 5, 1)"), "1:40");
  EXPECT_EQ(Call("getitemattidvalue(P, 2, 6, -2, W)"), "1:0") << "class 3 is another job's";
  // Stripping keeps keys 15, 19, 33, 36, 37 and 39 and drops the top-grade marks.
  for (int k : {1, 15, 19, 39, 50}) w->SetValue(k, 9);
  w->SetAddValue(4, 1);
  Lua("addequipjpatt(P, W, 1, 0)");
  EXPECT_EQ((std::vector<std::int32_t>{w->GetValue(1), w->GetValue(15), w->GetValue(19), w->GetValue(39),
                                       w->GetValue(50), w->GetAddValue(4)}),
            (std::vector<std::int32_t>{0, 9, 9, 9, 0, 0}));
  Lua("addequipjpatt(P, W, 0, 0)");  // both 0: nothing
}

TEST_F(LuaValues, CustomAbilityGroups) {
  TPlayObject* p = Hero();
  TUserItem* w = Wear(p, 1, kActSword, 8400001);
  SetGlobal("I", Ident(w));
  EXPECT_EQ(Call("getcustomitemtext(P, 1, 7)"), "1:[附加属性]:") << "group 7 made on read";
  EXPECT_EQ(Call("getcustomitemtextcolor(P, 1, 7)"), "1:250");
  // One character over the limit: the title is refused, not cut, so group 2 shows the default
  // title.
  const std::string t101(101, 'x');
  Lua("changecustomitemtext(P, I, '" + t101 + "', 2)");
  EXPECT_EQ(Call("getcustomitemtext(P, 1, 2)"), "1:[附加属性]:") << "a title over 100 characters is refused";
  Lua("changecustomitemtext(P, I, 'Title', 2) changecustomitemtextcolor(P, I, 300, 2)");
  EXPECT_EQ(Call("getcustomitemtext(P, 1, 2)"), "1:Title");
  // The colour is kept in one byte: 300 - 256 = 44.
  EXPECT_EQ(Call("getcustomitemtextcolor(P, 1, 2)"), "1:44");
  EXPECT_EQ(w->GetAddValue(18), 1);
  // 20 - 50 would be -30, but the value stops at 0, which the parsed text shows below.
  Lua("changecustomitemvalue(P, I, 0, '=', 20, 2) changecustomitemvalue(P, I, 0, '-', 50, 2)");
  Lua("changecustomitemabil(P, I, 0, 1, 33, 2)");
  // The text: golden form, and it reads back the same.
  const std::string text = Call("getitemcustomabil(P, I)").substr(2);
  const nlohmann::json j = nlohmann::json::parse(text);
  ASSERT_TRUE(j.contains("abil"));
  // Other groups may stand in the list, so only group 2 is compared. The flag makes the test fail
  // if that group is missing, since the loop would then check nothing.
  bool seen = false;
  for (const auto& g : j["abil"])
    if (g["i"] == 2) {
      EXPECT_EQ(g["t"], "Title");
      EXPECT_EQ(g["c"], 44);
      EXPECT_EQ(g["v"][0], nlohmann::json::parse("[0,33,0,0,0,0,0]")) << "colour, id, value 0 (20 - 50), type, pos, line, index";
      seen = true;
    }
  EXPECT_TRUE(seen) << text;
  Give(p, Item(kActSingle, 8400002));
  SetGlobal("J", Ident(p->Bagt().BagItemList()[0].get()));
  // The text goes in as a global, which avoids quoting it inside Lua code, and in GBK, since
  // SetGlobal passes bytes on unchanged.
  SetGlobal("T", Utf8ToGbk(text));
  Lua("setitemcustomabil(P, J, T) back = getitemcustomabil(P, J)");
  EXPECT_EQ(G("back"), text);
  // Six numbers take the index of the array before; fewer than six are refused.
  Lua("setitemcustomabil(P, J, '{\"abil\":[{\"i\":4,\"t\":\"A\",\"c\":1,\"v\":[[1,2,3,4,5,6,3],[7,8,9,10,11,12]]}]}')");
  TItemExtAbilObj* g4 = g_ItemExAbil().GetItemExtAbilByID(p->Bagt().BagItemList()[0].get(), 4);
  ASSERT_NE(g4, nullptr);
  // The first array gives index 3 the value 3. The second has no index of its own, takes 3 as well
  // and overwrites the value with 9.
  EXPECT_EQ(g_ItemExAbil().GetItemExtAttrAbilByID(g4, 3)->nValue, 9);
  CaptureLog log;
  Lua("setitemcustomabil(P, J, '{\"abil\":[{\"i\":5,\"t\":\"B\",\"c\":1,\"v\":[[1,2,3]]}]}')");
  EXPECT_EQ(g_ItemExAbil().GetItemExtAbilByID(p->Bagt().BagItemList()[0].get(), 5), nullptr);
  // Group number -1 clears the groups of the item together.
  Lua("clearitemcustomabil(P, J, -1)");
  EXPECT_EQ(Call("getitemcustomabil(P, J)"), "1:") << "no groups and no set name: empty";
}

TEST_F(LuaValues, BlessingSocketsStatesShapesAndBars) {
  TPlayObject* p = Hero();
  Give(p, Item(kActSword, 8500001));
  TUserItem* it = p->Bagt().BagItemList()[0].get();
  SetGlobal("I", Ident(it));
  EXPECT_EQ(Call("getblessed(P, I)"), "1:0");
  Lua("setblessed(P, I, 'Single', 3, 5)");
  EXPECT_EQ(Call("getblessed(P, I)"), "1:1");
  EXPECT_EQ(Call("getblessnum(P, I)"), "1:100");
  TItemExtAbilObj* g = g_ItemExAbil().GetItemFragment(*it, false);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Attrs.At<TExAbilRecObj>(1)->nValue, kActSingle);
  // Both numbers share one record: 5 * 100 + 3 = 503. When the second is smaller than the first,
  // as in the next call, the record holds just the 5.
  EXPECT_EQ(g->Attrs.At<TExAbilRecObj>(2)->nValue, 503);
  Lua("setblessed(P, I, 'Single', 5, 3)");
  EXPECT_EQ(g_ItemExAbil().GetItemFragment(*it, false)->Attrs.At<TExAbilRecObj>(2)->nValue, 5);
  // The number moves from 100 to 90 and then stops at 100 instead of 120; the later -200 stops at
  // 0.
  Lua("fixblessed(P, I, -10) fixblessed(P, I, 30)");
  EXPECT_EQ(Call("getblessnum(P, I)"), "1:100");
  Lua("fixblessed(P, I, -200)");
  EXPECT_EQ(Call("getblessnum(P, I)"), "1:0");
  gate.Clear();
  Lua("delblessed(P, I)");
  EXPECT_EQ(Call("getblessed(P, I)"), "1:0");
  EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
  gate.Clear();
  Lua("fixblessed(P, I, 5)");
  EXPECT_EQ(Sent(SM_UPDATEITEM), 0) << "not blessed: nothing changes, nothing sent";
  // Sockets.
  Lua("drillhole(P, I, '{\"hole3\":1,\"hole4\":1}')");
  EXPECT_EQ(Call("getdrillhole(P, I)"),
            "1:{\"hole0\":0,\"hole1\":0,\"hole2\":0,\"hole3\":1,\"hole4\":1,\"hole5\":0,\"hole6\":0,\"hole7\":0,"
            "\"hole8\":0,\"hole9\":0}");
  host.gotos.clear();
  // A stone needs a drilled hole. Slot 3 has one and slot 5 does not, so the latter gives false;
  // slot 10 is past the last slot, 9, and gives no result.
  EXPECT_EQ(Call("socketableitem(P, I, 3, 5002)"), "1:true");
  EXPECT_EQ(Ran("@BagUseStoneItemOK"), 1);
  EXPECT_EQ(Call("socketableitem(P, I, 5, 5002)"), "1:false");
  EXPECT_EQ(Ran("@BagUseStoneItemOK"), 1) << "no hole: no label";
  EXPECT_EQ(Call("socketableitem(P, I, 10, 5002)"), "0:");
  // The first 57 characters end right after socket 3, the only filled one; -1 stands for no stone.
  EXPECT_EQ(Call("getsocketableitem(P, I)").substr(0, 57),
            "1:{\"socket0\":-1,\"socket1\":-1,\"socket2\":-1,\"socket3\":5002,");
  Lua("drillhole(P, I, '{\"hole3\":1}')");
  // One number per socket holds both states: 0 for no hole, 1 for an empty hole. Setting 1
  // therefore also removes the stone.
  EXPECT_EQ(it->extdt.Socket(3), 1) << "1 on a stone: an empty hole";
  Lua("drillhole(P, I, '{\"hole3\":2}')");
  EXPECT_EQ(it->extdt.Socket(3), 0) << "2: no hole";
  // State bits.
  Lua("setitemstate(I, 21, 1) setitemstate(I, 2, 1) setitemstate(I, 12, 1)");
  // State 21 is stored as bit 17, state 2 as bit 2, and state 12 changes nothing. Checking does
  // not accept 21 and gives no result for it.
  EXPECT_EQ(it->GetAddValue(1), (1 << 17) | (1 << 2));
  EXPECT_EQ(Call("checkitemstate(I, 21)"), "0:");
  EXPECT_EQ(Call("checkitemstate(I, 2)"), "1:true");
  Lua("setitemstate(I, 2, 0)");
  EXPECT_EQ(Call("checkitemstate(I, 2)"), "1:false");
  // Bars.
  Lua("r = setcustomitemprogressbar(P, I, 1, '{\"open\":1,\"show\":2,\"name\":\"Bar\",\"imgcount\":1,\"cur\":70000}')");
  EXPECT_EQ(G("r"), "true");
  // Both values are out of range, so the bar keeps show 2 and imgcount 1. The 70000 from the first
  // call is kept in 16 bits: 70000 - 65536 = 4464.
  Lua("setcustomitemprogressbar(P, I, 1, '{\"show\":5,\"imgcount\":2}')");
  EXPECT_EQ(Call("getcustomitemprogressbar(P, I, 1)"),
            "1:{\"open\":1,\"show\":2,\"name\":\"Bar\",\"color\":0,\"imgcount\":1,\"cur\":4464,\"max\":0,\"level\":0}");
  EXPECT_EQ(Call("getcustomitemprogressbar(P, I, 3)"), "0:");
  // Shape 0 restores the definition's shape; the viewers are told.
  TUserItem* w = Wear(p, 1, kActSword, 8500002);
  SetGlobal("W", Ident(w));
  Lua("changeitemshape(P, W, 77)");
  ASSERT_EQ(p->m_ChgFeartureList.size(), 1u);
  EXPECT_EQ(p->m_ChgFeartureList[0].nShape, 77);
  Lua("changeitemshape(P, W, 0)");
  EXPECT_EQ(p->m_ChgFeartureList[0].nShape, 0) << "the definition's shape";
}

}  // namespace
}  // namespace quarn::test
