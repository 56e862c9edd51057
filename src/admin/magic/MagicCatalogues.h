#pragma once
// The custom magic editor's read-only pick lists: the buffs of
// Data\cfg_buff.xls (id A, name B, description K) and the attributes of
// Data\cfg_att_score.xls (id A below 100, name B). The editor pages ask
// them for entry lists: "id.name" entries joined by ",".
//   TBuffDataManager& b = *BuffData();  if (b.BuffList.empty()) b.LoadBuffData();
//   b.LoadBuffList("", true)       every buff but the NPC ones
//   b.LoadBuffListById("5#3")      buffs 5 and 3, in that order
//   TAttrDataManager& a = *AttrData();  a.LoadAttrData();
//   a.LoadAttrList("2,7", ',')     attributes 2 and 7 in list order
// Main loop only; never written back. Messages as the model's.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admin/magic/MagicDataManager.h"

namespace quarn::magicedit {

struct TBuffData {
  std::int32_t iBuffID = 0;
  std::string sBuffName;
  std::string sBuffDesc;
  bool bNPC = false;  // the name holds "光柱" or "NPC" (any case)
};

class TBuffDataManager {
 public:
  std::vector<std::unique_ptr<TBuffData>> BuffList;  // ascending id after a load

  void Clear() { BuffList.clear(); }
  // The first entry with the id; null for an id of 0 or below or none.
  TBuffData* GetBuff(std::int32_t iID) const;
  // The id of the first entry named exactly so; 0 when none.
  std::int32_t GetBuffId(std::string_view sBuffName) const;
  // Replaces the list from the sheet (the first row of an id wins), sorted
  // by id. A missing file: message, false, the list left as it was.
  bool LoadBuffData();
  // The entries whose name holds sKey (every entry for an empty key),
  // without the NPC ones when bHideNPC, in list order.
  std::vector<const TBuffData*> FindBuffs(std::string_view sKey, bool bHideNPC) const;
  // The same as an entry list.
  std::string LoadBuffList(std::string_view sKey, bool bHideNPC) const;
  // The entries named by the ids separated by "#", in their order.
  std::string LoadBuffListById(std::string_view sId) const;
  static int CompareBuff(const TBuffData& a, const TBuffData& b);

  const std::vector<TMagicDataMessage>& Messages() const { return m_messages; }

 private:
  std::vector<TMagicDataMessage> m_messages;
};

struct TAttrData {
  std::int32_t iAttrID = 0;
  std::string sAttrName;
};

class TAttrDataManager {
 public:
  std::vector<std::unique_ptr<TAttrData>> AttrList;  // sheet order
  bool m_boNoData = false;  // the sheet was missing at a load (stays set)
  // Attribute ids from this up are not taken.
  static constexpr std::int32_t kAttrIdLimit = 100;

  void Clear() { AttrList.clear(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(AttrList.size()); }
  TAttrData* GetAttr(std::int32_t iID) const;
  // Adds the sheet's ids not yet listed (the list is not emptied). A
  // missing file sets m_boNoData silently and answers true.
  bool LoadAttrData();
  // The entries whose id, wrapped in c, occurs in c + sId + c (every entry
  // for an empty sId), in list order; sId itself once m_boNoData is set.
  std::string LoadAttrList(std::string_view sId, char c) const;

  const std::vector<TMagicDataMessage>& Messages() const { return m_messages; }

 private:
  std::vector<TMagicDataMessage> m_messages;
};

// The program's catalogues, made at process start (null before and after).
TBuffDataManager* BuffData();
TAttrDataManager* AttrData();
void CreateMagicCatalogues();
void FreeMagicCatalogues();

inline constexpr const char* kBuffSheet = "cfg_buff.xls";
inline constexpr const char* kAttrSheet = "cfg_att_score.xls";

}  // namespace quarn::magicedit
