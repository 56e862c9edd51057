#pragma once
// TSuit: the suit calculator of one body. It collects the bonuses of the
// suits the shown page completes (flat, percentage, special numbers) and
// runs "@GroupItemOn<id>" / "@GroupItemOff<id>" when a suit comes on or
// goes off. The bonus entries point into the suit tables it pinned.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/records/SharedRecords.h"

namespace quarn {

class TBody;
struct TSuitTables;

class TSuit {
 public:
  explicit TSuit(TBody* body) : m_BaseBody(body) {}
  ~TSuit();
  TSuit(const TSuit&) = delete;
  TSuit& operator=(const TSuit&) = delete;

  void CalAbil();
  void RecalcSuit();
  void ClearAbil();

  const std::vector<const TAddAbilInfo*>& AbilList() const { return m_AbilList; }
  const std::vector<const TAddAbilInfo*>& PerAbilList() const { return m_perAbilList; }
  const std::vector<std::int32_t>& SpeAbilList() const { return m_SpeAbilList; }
  // Suits on: id text and "1" (came on this pass), "2" (still on), "0".
  const std::vector<std::pair<std::string, std::string>>& SuitList() const { return m_SuitList; }

 private:
  void SuitOn(std::int32_t nId, const std::string& sPrompt);
  void OffPass();
  void ShowPrompt(const std::string& sPrompt);

  TBody* m_BaseBody;
  std::shared_ptr<const TSuitTables> m_Tables;  // keeps the bonus entries alive
  std::vector<const TAddAbilInfo*> m_AbilList;
  std::vector<const TAddAbilInfo*> m_perAbilList;
  std::vector<std::int32_t> m_SpeAbilList;
  std::vector<std::pair<std::string, std::string>> m_SuitList;
};

// Sets the owner's flags of suit special numbers (1 paralysis ... 14 no
// worn-item drop).
class TBaseObject;
struct TBodyPowers;
void ApplySuitSpecial(std::int32_t nSpecial, TBaseObject& owner, TBodyPowers& powers);

}  // namespace quarn
