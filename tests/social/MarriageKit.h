#pragma once
// The wedding and divorce managers on the social kit's map: a man and a
// woman in one group standing at the wedding place (10, 10) with gold and
// level, the string store in memory, the hints and delayed hints recorded
// per player, rings and titles in the item table, a recording mail store.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "SocialKit.h"
#include "engine/kv/StrKeyValueStore.h"
#include "engine/mail/MailSender.h"
#include "social/marriage/DivorceMgr.h"
#include "social/marriage/MarrayKit.h"
#include "social/marriage/MarrayMgr.h"
#include "social/marriage/MarrayParts.h"

namespace quarn::test {

// The string store in memory: (app, obj, key) -> value and text.
class MemStrStore final : public IStrKeyValueStore {
 public:
  bool GetKValuePs(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t& v,
                   std::string& ps) override {
    auto it = rows.find({app, obj, key});
    if (it == rows.end()) return false;
    v = it->second.first;
    ps = it->second.second;
    return true;
  }
  void SetKValuePS(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t v, const std::string& ps,
                   bool save) override {
    rows[{app, obj, key}] = {v, ps};
    saves += save;
  }
  std::int64_t Value(std::int64_t obj, const std::string& key) {
    auto it = rows.find({kMarrayApp, obj, key});
    return it == rows.end() ? -1 : it->second.first;
  }
  std::string Text(std::int64_t obj, const std::string& key) {
    auto it = rows.find({kMarrayApp, obj, key});
    return it == rows.end() ? "<none>" : it->second.second;
  }
  std::map<std::tuple<std::int32_t, std::int64_t, std::string>, std::pair<std::int64_t, std::string>> rows;
  int saves = 0;
};

struct MarrayHintRec {
  std::string who;
  std::int32_t id = 0;
  std::string text;
  std::uint32_t delay = 0;
};
inline std::vector<MarrayHintRec>& MarrayHintLog() {
  static std::vector<MarrayHintRec> log;
  return log;
}
inline void RecordMarrayHint(TPlayObject& p, std::int32_t id, const std::string& text) {
  MarrayHintLog().push_back({p.m_sCharName, id, text, 0});
}
inline void RecordMarrayDelay(TPlayObject& p, std::int32_t id, const std::string& text, std::uint32_t delay) {
  MarrayHintLog().push_back({p.m_sCharName, id, text, delay});
}

class MarriageTest : public SocialTest {
 protected:
  static constexpr int kRingIdx = 4001, kJobRingIdx = 4002, kLongRingIdx = 4003, kSpareRingIdx = 4004;
  static constexpr int kTitleDayIdx = 5001, kTitleKeptIdx = 5002, kTitlePlainIdx = 5003;
  static constexpr std::int64_t kRich = 2'000'000;

  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kRingIdx, "GoldRing", 22, 0);
    def(kJobRingIdx, "MageRing", 22, 0).btJob = 2;
    // "结婚戒指-" (9 GBK bytes), one byte and 16 characters of 2 bytes: 42
    // bytes, one too many, so the last character goes.
    def(kLongRingIdx, "A情比金坚天长地久海枯石烂永不分离", 23, 0);
    def(kSpareRingIdx, "SilverRing", 22, 0);
    // Titles: each grants element attack (ids 101..103, all jobs).
    TItem& day = def(kTitleDayIdx, "DayTitle", 0, 0);
    day.DuraMax = 24;
    day.Shape = 7;
    day.ValueList.push_back({103, 3, 9, ""});
    TItem& kept = def(kTitleKeptIdx, "KeptTitle", 0, 0);
    kept.AniCount = 1;
    kept.ValueList.push_back({101, 3, 5, ""});
    def(kTitlePlainIdx, "PlainTitle", 0, 0).ValueList.push_back({102, 3, 7, ""});
  }
  void SetUp() override {
    SocialTest::SetUp();
    SetStrO2OStore(&store);
    MarrayHintLog().clear();
    SetMarrayHintSink(&RecordMarrayHint);
    SetMarrayDelaySink(&RecordMarrayDelay);
    TMailLinks links;
    links.NotifyOnline = [](const std::string&) { return false; };
    links.StoreMail = [this](std::unique_ptr<TMailInfo> m) { mails.push_back(*m); };
    links.KuafuServer = [] { return 0; };
    mailer = std::make_unique<TMailSender>(std::move(links));
    set.FWaitTime1 = 10;
    set.FWaitTime2 = 35;
    set.FWaitTime3 = 5;
    set.FHint_ManAgreeCD = 5;
    set.FHint_WomanAgreeCD = 5;
    set.FHint_TradeCD = 10;
    dset.FWaitTime1 = 10;
    dset.FWaitTime3 = 5;
    Remake();
  }
  void TearDown() override {
    G_MarrayMgr = nullptr;
    G_DivorceMgr = nullptr;
    marray.reset();
    divorce.reset();
    SetMarrayHintSink(nullptr);
    SetMarrayDelaySink(nullptr);
    SetStrO2OStore(nullptr);
    SocialTest::TearDown();
  }
  // The managers again with the settings as they are now.
  void Remake() {
    marray = std::make_unique<TMarrayMgr>(set, false);
    divorce = std::make_unique<TDivorceMgr>(dset, false);
    divorce->SetMailSender(mailer.get());
    marray->SetMailSender(mailer.get());
    G_MarrayMgr = marray.get();
    G_DivorceMgr = divorce.get();
    marray->MarrySendPos(10, 10, 1);
  }
  TPlayObject* Person(const std::string& name, int gender, int x, int y, std::int64_t gold = kRich) {
    TPlayObject* p = Member(name, 0, x, y);
    p->m_btGender = static_cast<std::uint8_t>(gender);
    p->Abil().m_Abil.Level = 50;
    p->Abil().m_WAbil.Level = 50;
    if (gold > 0) EXPECT_TRUE(p->IncGold(static_cast<std::uint64_t>(gold), "test"));
    return p;
  }
  // Adam (man) and Eve (woman) in Adam's group at the wedding place.
  void Couple(std::int64_t manGold = kRich, std::int64_t womanGold = kRich, const std::string& suffix = {}) {
    man = Person("Adam" + suffix, 0, 10, 10, manGold);
    woman = Person("Eve" + suffix, 1, 11, 10, womanGold);
    Team(man, {woman});
  }
  void Step(Tick ms) {
    clock.Advance(ms);
    marray->Execute(GetTickCount64());
  }
  void DivorceStep(Tick ms) {
    clock.Advance(ms);
    divorce->Execute(GetTickCount64());
  }
  // The hint ids a player got since the last call (all when `all`).
  std::vector<std::int32_t> HintsOf(const TPlayObject* p) {
    std::vector<std::int32_t> out;
    for (std::size_t i = seen[p->m_sCharName]; i < MarrayHintLog().size(); ++i)
      if (MarrayHintLog()[i].who == p->m_sCharName) out.push_back(MarrayHintLog()[i].id);
    seen[p->m_sCharName] = MarrayHintLog().size();
    return out;
  }
  // The text of the last hint with that id a player got; "<none>".
  std::string HintText(const TPlayObject* p, std::int32_t id) {
    std::string out = "<none>";
    for (const MarrayHintRec& h : MarrayHintLog())
      if (h.who == p->m_sCharName && h.id == id) out = h.text;
    return out;
  }
  std::string Spouse(const TPlayObject* p) { return dir.GetSpdByUserid(p->m_sUserID).MarryUserID; }
  bool Bound(const TPlayObject* p) { return dir.GetSpdByUserid(p->m_sUserID).MarryRingBind; }
  // The key of a bag item by its make index; empty when not in the bag.
  static std::string KeyOf(TPlayObject* p, std::int64_t makeIndex) {
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    for (const auto& it : p->Bagt().BagItemList())
      if (it && it->GetMakeIndex() == makeIndex) return it->GetsMakeIndex();
    return {};
  }
  // Binds a ring of that kind on the player (from its bag).
  void BindRing(TPlayObject* p, int idx, std::int64_t makeIndex) {
    Give(p, Item(idx, makeIndex));
    TUserItem* r = p->Bagt().GetItems(KeyOf(p, makeIndex));
    ASSERT_NE(r, nullptr);
    marray->TakeOnRing(*p, *r);
  }
  // Marries the couple directly and binds a ring on each.
  void MarriedWithRings() {
    Couple();
    ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
    BindRing(man, kRingIdx, 9001);
    BindRing(woman, kRingIdx, 9002);
  }

  MemStrStore store;
  TMarraySettings set;
  TDivorceSettings dset;
  std::unique_ptr<TMailSender> mailer;
  std::vector<TMailInfo> mails;
  std::unique_ptr<TMarrayMgr> marray;
  std::unique_ptr<TDivorceMgr> divorce;
  TPlayObject* man = nullptr;
  TPlayObject* woman = nullptr;
  std::map<std::string, std::size_t> seen;
};

}  // namespace quarn::test
