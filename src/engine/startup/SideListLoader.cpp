/*
 * Wraps a data loader and diverts six load ids in RunLoad to the side lists; other ids and the
 * remaining operations reach the wrapped loader.
 */
#include "engine/startup/SideListLoader.h"

#include "foundation/files/SideLists.h"

namespace quarn {

namespace {

class TSideListLoader final : public IDataLoader {
 public:
  TSideListLoader(IDataLoader& inner, TSideLists& lists) : m_inner(inner), m_lists(lists) {}
  int RunLoad(TLoadId id) override {
    switch (id) {
      // False becomes 0, which is not negative, so by the interface's rule it does not count as a
      // failure.
      case TLoadId::LoadDenyChrNameList: return m_lists.LoadDenyChrNameList() ? 1 : 0;
      case TLoadId::LoadUnMasterList: return m_lists.LoadUnMasterList() ? 1 : 0;
      case TLoadId::LoadUnForceMasterList: return m_lists.LoadUnForceMasterList() ? 1 : 0;
      case TLoadId::LoadMonDropLimitList: return m_lists.LoadMonDropLimitList() ? 1 : 0;
      case TLoadId::LoadDisableTakeOffList: return m_lists.LoadDisableTakeOffList() ? 1 : 0;
      case TLoadId::LoadDummyName: return m_lists.LoadDummyName();
      default: return m_inner.RunLoad(id);
    }
  }
  // Side-list ids go to the inner loader here too, with their RunLoad result in code.
  int LoadedCount(TLoadId id, int code) override { return m_inner.LoadedCount(id, code); }
  int ReloadExcle(int n) override { return m_inner.ReloadExcle(n); }
  int LoadLuaList(bool cond, std::vector<std::string>& list) override { return m_inner.LoadLuaList(cond, list); }
  void SwapLuaList(bool cond, std::vector<std::string> list) override { m_inner.SwapLuaList(cond, std::move(list)); }

 private:
  // Both references are borrowed, so their objects must outlive this loader.
  IDataLoader& m_inner;
  TSideLists& m_lists;
};

}  // namespace

std::unique_ptr<IDataLoader> MakeSideListLoader(IDataLoader& inner, TSideLists& lists) {
  return std::make_unique<TSideListLoader>(inner, lists);
}

}  // namespace quarn
