// The suit calculator: name-based and tiered suits of the shown page.
#include "items/suit/Suit.h"

#include <algorithm>
#include <set>

#include "config/ConfigStore.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameEnums.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/suit/SuitTables.h"
#include "world/creature/BaseObject.h"

namespace quarn {

TSuit::~TSuit() = default;

// Suits are marked "0" and kept, so the pass that follows can tell a suit that stays on from a new
// one. SuitOn raises the mark, and OffPass drops what is still "0".
void TSuit::ClearAbil() {
  for (auto& e : m_SuitList) e.second = "0";
  m_AbilList.clear();
  m_perAbilList.clear();
  m_SpeAbilList.clear();
}

// A prompt of the form "a/b|text" sends the text with the two numbers a and b. Without a second
// number the first part itself is sent as a red hint.
void TSuit::ShowPrompt(const std::string& sPrompt) {
  if (sPrompt.empty() || !m_BaseBody->OwnerValid()) return;
  std::string head, first;
  std::string msg = GetValidStr3(sPrompt, head, "|");
  std::string second = GetValidStr3(head, first, "/");
  IBodyOwner* o = m_BaseBody->Owner();
  if (!first.empty() && !second.empty()) {
    o->SysMsgColor(msg, Str_ToInt(first, 0), Str_ToInt(second, 0));
  } else if (!first.empty()) {
    o->SysMsg(first, c_Red, t_Hint);
  }
}

void TSuit::SuitOn(std::int32_t nId, const std::string& sPrompt) {
  const std::string key = std::to_string(nId);
  auto it = std::find_if(m_SuitList.begin(), m_SuitList.end(), [&](const auto& e) { return e.first == key; });
  if (it != m_SuitList.end()) {
    // The suit was already listed, so neither the prompt nor the script runs again.
    it->second = "2";
    return;
  }
  // The entry is stored before the script runs, so a recalculation started from that script would
  // find the suit already on.
  m_SuitList.emplace_back(key, "1");
  ShowPrompt(sPrompt);
  if (m_BaseBody->OwnerValid()) m_BaseBody->Owner()->FuncNpcCall("@GroupItemOn" + key, {});
}

void TSuit::OffPass() {
  // Walks backwards so that an erase does not shift entries still to be visited. The bound is
  // tested again because the script called below could change the list.
  for (std::size_t i = m_SuitList.size(); i-- > 0;) {
    if (i >= m_SuitList.size() || m_SuitList[i].second != "0") continue;
    // The key is copied since the erase destroys the entry it comes from.
    const std::string key = m_SuitList[i].first;
    m_SuitList.erase(m_SuitList.begin() + static_cast<std::ptrdiff_t>(i));
    if (m_BaseBody->OwnerValid()) m_BaseBody->Owner()->FuncNpcCall("@GroupItemOff" + key, {});
  }
}

void TSuit::CalAbil() {
  ClearAbil();
  // Pinned only after ClearAbil: the old table may lose its last owner here, and the bonus lists
  // must not point into it then.
  m_Tables = GetSuitTables();
  if (g_DataConfig->nSuitCalType == 1) {
    RecalcSuit();
    return;
  }
  TBody::TPageView page = m_BaseBody->Getpm_UseItems();
  std::vector<const std::string*> kit;
  for (const suitrec::TSuit& s : m_Tables->g_SuitList) {
    kit.clear();
    // Each worn item uses up one kit name, so a name listed twice needs two items. With Number 3
    // and the kit A, B, B, wearing A and one B leaves need at 1 and the suit stays off.
    for (const std::string& n : s.itemsList) kit.push_back(&n);
    std::int32_t need = s.Number;
    for (int slot = 0; slot <= U_MAXITEMCOUNT && need != 0; ++slot) {
      const TUserItem* it = page[slot].get();
      if (!it || it->GetwIndex() <= 0) continue;
      const TItem* std = TBody::StdOf(it);
      if (!std) continue;
      auto k = std::find_if(kit.begin(), kit.end(), [&](const std::string* n) { return *n == std->Name; });
      if (k == kit.end()) continue;
      kit.erase(k);
      --need;
    }
    if (need != 0) continue;
    for (const TAddAbilInfo& a : s.Attribute) m_AbilList.push_back(&a);
    for (const TAddAbilInfo& a : s.Percent) m_perAbilList.push_back(&a);
    m_SpeAbilList.insert(m_SpeAbilList.end(), s.Special.begin(), s.Special.end());
    SuitOn(s.Idx, s.Prompt);
  }
  OffPass();
}

// Counts worn pieces per suit id, then walks the tiers from the last table record to the first and
// grants at most one per suit type. It adds to the bonus lists and relies on the marks, so
// ClearAbil must have run before it.
void TSuit::RecalcSuit() {
  if (!m_BaseBody->OwnerValid() || m_BaseBody->Owner()->OwnerObject()->m_boGhost) return;
  if (!m_Tables) m_Tables = GetSuitTables();
  struct TWork {
    const TSuitinfo* rec;
    std::string counted;  // ",idx,idx"
    std::int32_t count;
  };
  std::vector<TWork> arr;
  arr.reserve(m_Tables->g_SuitEXList.size());
  for (auto r = m_Tables->g_SuitEXList.rbegin(); r != m_Tables->g_SuitEXList.rend(); ++r)
    arr.push_back({&*r, std::string(), 0});

  TBody::TPageView page = m_BaseBody->Getpm_UseItems();
  for (int slot = 0; slot <= U_MAXITEMCOUNT; ++slot) {
    const TUserItem* it = page[slot].get();
    if (!it || it->GetwIndex() <= 0) continue;
    const TItem* std = TBody::StdOf(it);
    if (!std) continue;
    const std::string idx = std::to_string(it->GetwIndex());
    for (const std::string& sid : std->sSuitID) {
      const std::int32_t id = IsStringNumber(sid) ? Str_ToInt(sid, -1) : -1;
      auto w = std::find_if(arr.begin(), arr.end(), [id](const TWork& x) { return x.rec->nSuitID == id; });
      if (w == arr.end()) continue;
      // The commas on both sides make this a whole-number match, so 12 is not found in ",112". A
      // distinct suit counts items of the same index once.
      if (w->rec->bDistinct && ("," + w->counted + ",").find("," + idx + ",") != std::string::npos) continue;
      w->counted += "," + idx;
      ++w->count;
    }
  }

  const int job = m_BaseBody->Owner()->OwnerObject()->m_btJob;
  std::int32_t carried = 0, lastId = 0;
  std::set<std::uint8_t> granted;
  for (const TWork& w : arr) {
    const TSuitinfo& r = *w.rec;
    // Pieces of an unfinished tier carry over to the next lower id of the same type, the type
    // being the id divided by 1000. Say 2003 needs 5 and has 2, and 2002 needs 3 and has 1: 2003
    // fails and carries 2, then 2002 reaches 1 + 2 = 3 and is granted. A higher id or another type
    // starts again from 0.
    if (lastId / 1000 != r.btSuitType || r.nSuitID > lastId) carried = 0;
    if (granted.count(r.btSuitType)) continue;
    if (w.count + carried < r.nSuitNum) {
      carried += w.count;
      lastId = r.nSuitID;
      continue;
    }
    // An entry with btJob 3 applies to every job.
    for (const TAddAbilInfo& a : r.AttList)
      if (a.btJob == 3 || a.btJob == job) m_AbilList.push_back(&a);
    for (const TAddAbilInfo& a : r.AttPencentList)
      if (a.btJob == 3 || a.btJob == job) m_perAbilList.push_back(&a);
    m_SpeAbilList.insert(m_SpeAbilList.end(), r.Special.begin(), r.Special.end());
    carried = 0;
    lastId = 0;
    SuitOn(r.nSuitID, r.Prompt);
    granted.insert(r.btSuitType);
  }
  OffPass();
}

// Turns flags on and never off, so repeated numbers do no harm, but the caller has to reset the
// flags before a new calculation. Number 8 calls BodyHide instead of setting a flag here.
void ApplySuitSpecial(std::int32_t nSpecial, TBaseObject& owner, TBodyPowers& powers) {
  switch (nSpecial) {
    case 1: owner.m_boParalysis = true; break;
    case 2: owner.m_boMagicShield = true; break;
    case 3: powers.m_boTeleport = true; break;
    case 4: owner.m_boRevival = true; break;
    case 5: powers.m_boMuscleRing = true; break;
    case 6: powers.m_boFastTrain = true; break;
    case 7: powers.m_boProbeNecklace = true; break;
    case 8: BodyHide(owner); break;
    case 9: owner.m_boUnParalysis = true; break;
    case 11: owner.m_boUnRevival = true; break;
    case 12: owner.m_boUnMagicShield = true; break;
    case 13: powers.m_boNoDropItem = true; break;
    case 14: powers.m_boNoDropUseItem = true; break;
    default: break;  // 10 and unknown numbers grant nothing here
  }
}

}  // namespace quarn
