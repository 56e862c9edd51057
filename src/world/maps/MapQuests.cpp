// A map's small services: membership forwarders to the world thread's
// managers, map quests, confinement points and the map-wide queries.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"

namespace quarn {

namespace {

// Quest names are kept as the game stores them: 14 bytes of its code page.
constexpr std::size_t kQuestNameBytes = 14;

// Turns the "*" wildcard into an empty name, which the quest list uses for "no condition"; other
// names are cut to the stored length. CreateQuest and QuestsFor both go through here, so stored
// and queried names stay comparable.
std::string QuestName(const std::string& s) {
  if (s == "*") return {};
  return std::string(CutGbk(s, kQuestNameBytes));
}

// The size test comes first because std::equal reads as many bytes from b as a has. The unsigned
// char casts are needed since tolower is undefined for negative values, which bytes of the game's
// code page can be.
bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Like the other forwarders, this calls a function slot of EnvirServices and does nothing while
// that slot is unset, so a map can be used before its managers are installed.
void TEnvirnoment::AddPlayer(TCellCreature* player, bool btOtherThr) {
  if (auto& f = EnvirServices().AddPlayer) f(this, player, btOtherThr);
}

void TEnvirnoment::AddMon(TCellCreature* mon, bool btOtherThr) {
  if (auto& f = EnvirServices().AddMon) f(this, mon, btOtherThr);
}

void TEnvirnoment::DelPlayer(TCellCreature* player) {
  if (auto& f = EnvirServices().DelPlayer) f(this, player);
}

void TEnvirnoment::DelMon(TCellCreature* mon) {
  if (auto& f = EnvirServices().DelMon) f(this, mon);
}

void TEnvirnoment::addMerchant(TCellCreature* npc) {
  if (auto& f = EnvirServices().AddMerchant) f(this, npc);
}

void TEnvirnoment::DelMerchant(TCellCreature* npc) {
  if (auto& f = EnvirServices().DelMerchant) f(this, npc);
}

// Returns false only for a negative flag, before anything is stored. Repeated calls with the same
// names add separate quests, and their order in the list later decides which one wins.
bool TEnvirnoment::CreateQuest(std::int32_t nFlag, std::int32_t nValue, const std::string& sMonName,
                               const std::string& sItem, const std::string& sQuest, bool boGrouped) {
  if (nFlag < 0) return false;
  TMapQuestInfo q;
  q.nFlag = nFlag;
  // Values above 1 become 1, while 0 and negatives stay as given: 5 is stored as 1, -3 as -3.
  // QuestNPCOf compares this with the player's flag for equality.
  q.nValue = nValue > 1 ? 1 : nValue;
  q.sMonName = QuestName(sMonName);
  q.sItemName = QuestName(sItem);
  q.boGrouped = boGrouped;
  const std::string script = sQuest == "*" ? std::string() : sQuest;
  if (auto& f = EnvirServices().CreateQuestNpc) {
    q.NPC = f(this, script);
  } else {
    // The flag is static, so the line is logged once per process and not once per map or quest.
    // The quest is still stored and counted.
    static std::once_flag once;
    std::call_once(once, [] { OutErrorLog("NPC scripts (map quest NPC): not present"); });
  }
  m_QuestList.push_back(std::move(q));
  ++m_nQuestCount;
  return true;
}

// Two steps: QuestsFor selects by names alone, then QuestNPCOf applies the player's flags and the
// group condition to that selection.
TCellCreature* TEnvirnoment::GetQuestNPC(TCellCreature* BaseObject, const std::string& sCharName,
                                         const std::string& sItem, bool boFlag) {
  return QuestNPCOf(QuestsFor(sCharName, sItem), BaseObject, boFlag);
}

// Returns copies in list order, so the result does not depend on m_QuestList afterwards. For both
// arguments "*" and an empty string mean "none".
std::vector<TMapQuestInfo> TEnvirnoment::QuestsFor(const std::string& sCharName, const std::string& sItem) const {
  // Names compare as they are stored: cut to the stored length, so a long
  // monster name still finds its quest.
  const std::string sMon = QuestName(sCharName == "*" ? std::string() : sCharName);
  const std::string sIt = QuestName(sItem == "*" ? std::string() : sItem);
  std::vector<TMapQuestInfo> out;
  for (const TMapQuestInfo& q : m_QuestList) {
    // A quest naming only a monster needs a query without an item, whereas one naming only an item
    // accepts whatever monster is given. So monster "A" with item "B" finds the quests (A, B) and
    // (none, B), but not (A, none). A quest with neither name matches nothing.
    bool match;
    if (!q.sMonName.empty() && !q.sItemName.empty())
      match = sMon == q.sMonName && sIt == q.sItemName;
    else if (!q.sMonName.empty())
      match = sMon == q.sMonName && sIt.empty();
    else if (!q.sItemName.empty())
      match = sIt == q.sItemName;
    else
      match = false;
    if (match) out.push_back(q);
  }
  return out;
}

TCellCreature* TEnvirnoment::QuestNPCOf(const std::vector<TMapQuestInfo>& quests, TCellCreature* BaseObject,
                                        bool boFlag) {
  if (!Valid(BaseObject) || !BaseObject->CheckPlayer()) return nullptr;
  // The first quest that passes both tests decides; later ones are not tried. With boFlag set only
  // grouped quests qualify, without it grouped and ungrouped ones do.
  for (const TMapQuestInfo& q : quests) {
    if (BaseObject->QuestFlagStatus(q.nFlag) != q.nValue) continue;
    if (boFlag && !q.boGrouped) continue;
    return q.NPC;
  }
  return nullptr;
}

// nTickCount is the moment the point ends, on the GetUnixTime clock, not a duration. Overlap is
// not tested here; CheckCanAddDurancePoint answers that.
void TEnvirnoment::AddDurancePoint(std::int32_t nx, std::int32_t ny, std::int32_t nRange, std::int64_t nTickCount) {
  std::lock_guard<std::mutex> g(m_DuranceLock);
  // Points whose time has passed are ignored by every test: drop them here.
  const std::int64_t now = GetUnixTime();
  m_DurancePointList.erase(std::remove_if(m_DurancePointList.begin(), m_DurancePointList.end(),
                                          [now](const TDurancePoint& p) { return now >= p.nTickCount; }),
                           m_DurancePointList.end());
  m_DurancePointList.push_back({nx, ny, nRange, nTickCount});
}

// Returns 1 when the point may be placed, -1 for a safe zone and -2 for an overlap with a live
// point. The safe zone answer comes first and is skipped on maps with a fight flag or when the
// service is unset.
std::int32_t TEnvirnoment::CheckCanAddDurancePoint(std::int32_t nx, std::int32_t ny, std::int32_t nRange) {
  auto& safe = EnvirServices().InSafeZoneEX;
  if (safe && safe(sMapName, nx, ny, nRange) && !Flag.boFightZone && !Flag.boFight2Zone && !Flag.boFight3Zone &&
      !Flag.boFight4Zone)
    return -1;
  std::lock_guard<std::mutex> g(m_DuranceLock);
  const std::int64_t now = GetUnixTime();
  for (const TDurancePoint& p : m_DurancePointList) {
    if (now >= p.nTickCount) continue;
    // Two squares collide only if they are close on both axes, and the limit itself is free: with
    // ranges 3 and 5, centres 7 apart on both axes give -2, but 8 apart on either axis does not.
    if (std::abs(p.CenterX - nx) < nRange + p.nRange && std::abs(p.CenterY - ny) < nRange + p.nRange) return -2;
  }
  return 1;
}

bool TEnvirnoment::CheckInDurancePoint(std::int32_t nx, std::int32_t ny) {
  std::lock_guard<std::mutex> g(m_DuranceLock);
  const std::int64_t now = GetUnixTime();
  for (const TDurancePoint& p : m_DurancePointList) {
    if (now >= p.nTickCount) continue;
    // The range is exclusive: a centre at 10 with range 3 holds 8 to 12. A range of 0 holds no
    // cell.
    if (std::abs(p.CenterX - nx) < p.nRange && std::abs(p.CenterY - ny) < p.nRange) return true;
  }
  return false;
}

// Counts expired points too, until the next AddDurancePoint drops them.
std::size_t TEnvirnoment::DurancePointCount() {
  std::lock_guard<std::mutex> g(m_DuranceLock);
  return m_DurancePointList.size();
}

namespace {

// Keeps the first spelling of each guild and the order in which the service gives the names. An
// unset service yields an empty list.
std::vector<std::string> DistinctGuilds(TEnvirnoment* e) {
  std::vector<std::string> out;
  auto& f = EnvirServices().PlayerGuildNames;
  if (!f) return out;
  for (const std::string& n : f(e))
    if (std::none_of(out.begin(), out.end(), [&](const std::string& o) { return SameNoCase(o, n); }))
      out.push_back(n);
  return out;
}

}  // namespace

// Joins the names with '#' and no trailing separator: "Alpha", "Beta", "ALPHA" give "Alpha#Beta".
std::string TEnvirnoment::GetMapTopGuildName() {
  std::string out;
  for (const std::string& n : DistinctGuilds(this)) {
    if (!out.empty()) out += '#';
    out += n;
  }
  return out;
}

void TEnvirnoment::CryCry(std::uint16_t wIdent, std::int32_t nX, std::int32_t nY, std::int32_t nWide,
                          std::uint8_t btFColor, std::uint8_t btBColor, const std::string& sMsg,
                          const std::string& sMt, TCellCreature* sender) {
  if (auto& f = EnvirServices().CryCry) f(this, wIdent, nX, nY, nWide, btFColor, btBColor, sMsg, sMt, sender);
}

}  // namespace quarn
