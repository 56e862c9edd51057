/*
 * Stands in for a travelling player by keeping what the services set or post in public fields,
 * which tests read back or preset.
 */
#pragma once
// A player double that also answers what the cross-server services ask.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/user/KuafuServices.h"
#include "PlayerDouble.h"

namespace quarn::test {

struct PostedMsg {
  std::uint32_t nIdent;
  std::uint64_t lParam2;
  void* pParam;
};

class KuafuPlayerDouble : public PlayerDouble, public IKuafuPlayer {
 public:
  using PlayerDouble::PlayerDouble;
  // Messages are posted as untyped pointers, so the ident decides the type to delete. Only 4021 is
  // freed here; a test that posts another ident with a heap object must free it itself.
  ~KuafuPlayerDouble() override {
    for (auto& m : posted)
      if (m.nIdent == 4021) delete static_cast<TTongVarMsg*>(m.pParam);
  }
  bool IsKuafu() const override { return kuafu; }
  void SetGoHome() override { goHome = true; }
  void KuafuEnd() override {
    ++kuafuEnds;
    kuafu = false;
  }
  void PostToOwnWorld(std::uint32_t nIdent, std::uint64_t lParam2, void* pParam) override {
    posted.push_back({nIdent, lParam2, pParam});
  }
  bool kuafu = false;
  bool goHome = false;
  int kuafuEnds = 0;
  std::vector<PostedMsg> posted;
};

}  // namespace quarn::test
