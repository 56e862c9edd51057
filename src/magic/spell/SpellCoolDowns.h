#pragma once
// The cool-down records of a player's directory entry: the special rings'
// (RingCDStru) and the skills' (CDStru). Until the player directory answers
// them, the built-in table keeps them by the player's m_sUserID for the
// process's life. Reads hand out copies and writes replace the list under
// the table's lock, so a player that changes world threads is safe.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/directory/PlayerDirectory.h"  // TRingCDStru, TCDStru

namespace quarn {

class ISpellCoolDowns {
 public:
  virtual ~ISpellCoolDowns() = default;
  // False when the account has no directory entry (an empty id has none).
  virtual bool HasEntry(const std::string& sUserID) = 0;
  virtual std::vector<TRingCDStru> GetRingCD(const std::string& sUserID) = 0;
  virtual void SetRingCD(const std::string& sUserID, std::vector<TRingCDStru> list) = 0;
  virtual std::vector<TCDStru> GetCD(const std::string& sUserID) = 0;
  virtual void SetCD(const std::string& sUserID, std::vector<TCDStru> list) = 0;
};

// The installed store, else the built-in table.
ISpellCoolDowns& SpellCoolDowns();
void SetSpellCoolDowns(ISpellCoolDowns* store);  // nullptr: the built-in table

}  // namespace quarn
