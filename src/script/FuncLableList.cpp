/*
 * Builds a table of upper-case trigger labels and keeps a mark of 1 or 2 beside each key position.
 * The constructor lists the keys family by family, indexes them by name and sets the marks to 1;
 * after that only the marks change. A table is finished before it is published through
 * g_FuncLableList, so FuncLableProbe and MarkFuncLable load that pointer once per call and need no
 * lock. A new table starts with its marks at 1: those set in an earlier one do not carry over.
 */
#include "script/FuncLableList.h"

#include <set>

#include "script/Published.h"

namespace quarn {

namespace {

constexpr int kWornSlotCount = 151;  // slot numbers 0 to 150

// Fixed labels raised by the engine, before the slot and magic families.
constexpr std::string_view kFirstLabels[] = {
    "@NextDie", "@Revival", "@LeaveMap", "@EnterMap", "@PlayLevelUp", "@StartGroup", "@GroupCreate",
    "@GroupAddMember", "@GroupDelMember", "@LeaveGroup", "@AddBag", "@TakeOffEx", "@TakeOnEx", "@Slavebb",
    "@AttackDamage", "@AttackDamageBB", "@StruckDamage", "@StruckDamageBB", "@SlaveDamage", "@HitSlave",
    "@JoinGuild", "@UpdateGuildNotice", "@GetExp", "@PickUpItemEx", "@SelfKillSlave", "@KillSlave", "@KillMon",
    "@GroupKillMon", "@Slaveupgrade", "@ScatterBagItems", "@OnKillMob", "@KillPlay", "@PlayDie",
    "@CanPaimaiItem", "@BuyPaimaiItem", "@BiddingPaimaiItem", "@CanGetBackPaimaiItem", "@FindPathBegin",
    "@FindPathStop", "@FindPathEnd", "@StartAutoPlayGame", "@StopAutoPlayGame", "@PlayReconnection",
    "@PlayOffLine", "@Triggerchat", "@DummyLogin", "@DummyStart", "@DummyStop", "@DummyWait", "@ReadMail",
    "@GetMailItem", "@StartMyShop", "@StopMyShop", "@MagicAttack", "@Attack", "@MagicStruckPet", "@StruckPet",
    "@MagicStruck", "@Struck", "@MagicAttackPet", "@AttackPet", "@Walk", "@Run", "@OnYYBreak",
    "@CheckUserNameOk", "@CheckUserNameNO", "@HeroNameFilter", "@HeroNameExists", "@HeroOverChrCount",
    "@CreateHeroOK", "@DeleteHeroOK", "@HeroLevelUp", "@HeroLogin", "@HeroStruckDamage", "@HeroStruckDamageBB",
    "@HeroMagicAttack", "@HeroAttack", "@HeroMagicAttackPet", "@HeroAttackPet", "@HeroMagicStruck",
    "@HeroStruck", "@HeroMagicStruckPet", "@HeroStruckPet", "@CritTrigger", "@PickTask", "@ClickNewTask",
    "@ChangeTask", "@CompleteTask", "@DeleteTask"};

// Fixed labels after the magic families.
constexpr std::string_view kLastLabels[] = {
    "@KUAFUEND", "@KFLOGIN", "@REFWENDRIXTILE", "@WENDRIXTILECLOSE", "@ClickNPC", "@SpRingRelive",
    "@MonDropItemEx", "@enter_ok", "@enter_fail", "@calllua", "@SETMAGICSKILLEFFT", "@SAVEGUILDVAR",
    "@REVGGUILDVAR", "@CHECKCOLORMASK", "@GETCOLORMASK", "@SETCOLORMASK", "@FORMULATION", "@HAIRCOLORSTYLE",
    "@SETWEATHEREFFECT", "@DELWEATHEREFFECT", "@GETMAPGUILDNUMBER", "@GETMAPGUILDNAME",
    "@GETCUSTOMITEMPROGRESSBARVALUE", "@MOVENPC"};

constexpr std::string_view kWornSlotPrefixes[] = {"@TakeOn", "@TakeOff", "@HeroTakeOn", "@HeroTakeOff"};
constexpr std::string_view kMagicPrefixes[] = {"@MagSelfFunc", "@MagTagFunc", "@MagTagFuncEx", "@MagMonFunc"};

std::string Upper(std::string_view s) {
  std::string r(s);
  AsciiUpperInPlace(r);
  return r;
}

}  // namespace

std::atomic<TFuncLableList*> g_FuncLableList{nullptr};

namespace {
TPublished<TFuncLableList> g_lableTables(g_FuncLableList);
}  // namespace

void TFuncLableList::Add(std::string key) { m_keys.push_back(std::move(key)); }

TFuncLableList::TFuncLableList(const TFuncLableSource& src) {
  // The slot labels alone take 4 * 151 = 604 places. The sum is an upper bound, as repeated magic
  // ids are dropped below.
  m_keys.reserve(std::size(kFirstLabels) + std::size(kLastLabels) + 4 * kWornSlotCount +
                 4 * src.MagicIds.size() + src.ItemIdxs.size());
  for (std::string_view l : kFirstLabels) Add(Upper(l));
  for (int i = 0; i < kWornSlotCount; ++i)
    for (std::string_view p : kWornSlotPrefixes) Add(Upper(p) + std::to_string(i));
  // Magic families: definitions sharing an id give one set of four.
  std::set<int> ids;
  for (int id : src.MagicIds) {
    // Ids 5, 7, 5 give eight keys, not twelve: the second 5 is skipped.
    if (!ids.insert(id).second) continue;
    for (std::string_view p : kMagicPrefixes) Add(Upper(p) + std::to_string(id));
  }
  for (std::string_view l : kLastLabels) Add(Upper(l));
  // Last index first: 3, 8 gives @MONDROPITEM8, then @MONDROPITEM3. A repeated index adds a second
  // key, which Count includes but Find never answers.
  for (auto it = src.ItemIdxs.rbegin(); it != src.ItemIdxs.rend(); ++it) Add("@MONDROPITEM" + std::to_string(*it));
  // The index keeps views into these strings, so m_keys must not change from here on; a
  // reallocation could leave the views dangling.
  std::vector<std::string_view> keys(m_keys.begin(), m_keys.end());
  m_index.Build(keys);
  m_marks = std::make_unique<std::atomic<std::uint8_t>[]>(m_keys.size());
  // Relaxed stores are enough because no other thread sees the table yet; the release store in
  // Publish makes them visible to readers that load the pointer with acquire.
  for (std::size_t i = 0; i < m_keys.size(); ++i) m_marks[i].store(1, std::memory_order_relaxed);
}

int TFuncLableList::Probe(std::string_view label) const {
  int i = m_index.Find(label);
  return i < 0 ? 0 : m_marks[static_cast<std::size_t>(i)].load(std::memory_order_acquire);
}

bool TFuncLableList::Mark(std::string_view label) {
  int i = m_index.Find(label);
  if (i < 0) return false;
  std::uint8_t expect = 1;
  // Only the step from 1 to 2 succeeds, so when several threads mark one label, a single call gets
  // true.
  return m_marks[static_cast<std::size_t>(i)].compare_exchange_strong(expect, 2, std::memory_order_acq_rel);
}

void InitFuncLableList(const TFuncLableSource& src) { g_lableTables.Publish(std::make_unique<TFuncLableList>(src)); }

// Destroys all tables published so far, so no thread may still be inside a probe or a mark.
void FreeFuncLableList() { g_lableTables.Free(); }

int FuncLableProbe(std::string_view label) {
  const TFuncLableList* t = g_FuncLableList.load(std::memory_order_acquire);
  return t ? t->Probe(label) : 0;
}

// Without a table the mark is lost, so InitFuncLableList has to come before the function script
// compiles.
void MarkFuncLable(std::string_view label) {
  if (TFuncLableList* t = g_FuncLableList.load(std::memory_order_acquire)) t->Mark(label);
}

}  // namespace quarn
