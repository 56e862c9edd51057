#pragma once
// The process-wide tables a monster reads for its speech and for the growth
// of a summoned slave: the speech lines by monster name (MonSayMsg.txt) and
// the slave level table (cfg_slavelvupatts.xls). The data loaders build each
// table aside and publish it whole; creatures keep the copy they took.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/records/SharedRecords.h"  // TAddAbilInfo
#include "foundation/wire/idents/GameEnums.h"  // TMonStatus, TMsgColor

namespace quarn {

// One speech line of a monster.
struct TMonSayMsg {
  TMonStatus State = s_UnderFire;
  TMsgColor Color = c_White;  // c_White: spoken to the surroundings
  std::int32_t nRate = 0;     // said with a chance of one in nRate (0 and 1: always)
  std::string sSayMsg;
};
using TMonSayMsgList = std::vector<TMonSayMsg>;

// Monster names with their lines, in file order.
class TMonSayMsgTable {
 public:
  void Add(std::string sName, TMonSayMsgList lines);
  // The lines of the first name equal to sName ignoring letter case; null when none.
  std::shared_ptr<const TMonSayMsgList> Find(std::string_view sName) const;
  std::size_t Count() const { return m_Names.size(); }

 private:
  std::vector<std::pair<std::string, std::shared_ptr<const TMonSayMsgList>>> m_Names;
  std::unordered_map<std::string, std::size_t> m_ByLower;  // first index by lower-case name
};

// Slave level rows by key: monster name, "_", slave level in decimal.
class TSlaveUpLvAtts {
 public:
  void Add(std::string sKey, std::vector<TAddAbilInfo> list);
  // Null when the key is absent.
  const std::vector<TAddAbilInfo>* Find(std::string_view sKey) const;

 private:
  std::unordered_map<std::string, std::vector<TAddAbilInfo>> m_Rows;
};

// Where creatures find monster definitions (the user engine's registries);
// the start-up installs a source, tests their own table. Null: none.
class TEngineRegistries;
struct TMonInfo;
void SetCreatureRegistriesSource(std::function<const TEngineRegistries*()> source);
const TMonInfo* CreatureMonInfo(std::string_view sName);

void SetMonSayMsgTable(std::shared_ptr<const TMonSayMsgTable> table);
std::shared_ptr<const TMonSayMsgTable> GetMonSayMsgTable();
void SetSlaveUpLvAtts(std::shared_ptr<const TSlaveUpLvAtts> table);
std::shared_ptr<const TSlaveUpLvAtts> GetSlaveUpLvAtts();

}  // namespace quarn
