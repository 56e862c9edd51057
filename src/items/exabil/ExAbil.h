#pragma once
// TExAbil: the extended-attribute totals of one body: (attribute id, value)
// pairs of the shown items that carry extended attributes, flat and
// percentage, for the owner's ability recalculation.
#include <cstdint>
#include <utility>
#include <vector>

namespace quarn {

class TBody;

class TExAbil {
 public:
  using TPairs = std::vector<std::pair<std::int32_t, std::int64_t>>;
  explicit TExAbil(TBody* body) : m_BaseBody(body) {}

  void CalAbil();
  void ClearAbil() {
    m_AbilList.clear();
    m_perAbilList.clear();
  }
  const TPairs& AbilList() const { return m_AbilList; }
  const TPairs& PerAbilList() const { return m_perAbilList; }

 private:
  TBody* m_BaseBody;
  TPairs m_AbilList;
  TPairs m_perAbilList;
};

}  // namespace quarn
