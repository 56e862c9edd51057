/*
 * Flattens the static key tables into one list of keys in load order and one list per save group
 * in save order. The constructor expands arrays and interleaved runs into single keys, drops
 * repeats and collects table problems as text instead of stopping. Instance builds the shared
 * registry on first use and logs those problems. Entries point into the descriptor arrays, which
 * must outlive the registry.
 */
#include "config/ConfigRegistry.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"

namespace quarn {

std::string CfgKeyName(const TCfgKey& k, int i) {
  if (!k.IsArray()) return k.key;
  // The number follows the key range, not the array: with keyFirst 1, i = 2 of "Stem" is "Stem3".
  return std::string(k.key) + std::to_string(k.keyFirst + i);
}

TConfigRegistry::TConfigRegistry(const std::vector<TCfgKeyTable>& tables) {
  // file/section/key -> field address tag, to find one key bound to two fields.
  std::map<std::tuple<int, std::string, std::string>, std::pair<const TCfgKey*, int>> seen;
  for (const TCfgKeyTable& t : tables) {
    for (size_t n = 0; n < t.fixupCount; ++n) {
      const TCfgGroupFixup& f = t.fixups[n];
      if (f.group < kConfigTypeCount && f.fn) m_fixups[f.group].push_back(f.fn);
      else m_problems.push_back(std::string(t.name) + ": bad save fixup");
    }
    auto add = [&](const TCfgKey& k, int i) {
      TCfgKeyRef ref{&k, i, CfgKeyName(k, i)};
      // Upper case makes names that differ only in letter case collide, as they do in the reader's
      // look-ups.
      auto id = std::make_tuple(static_cast<int>(k.file), UpperAscii(k.section), UpperAscii(ref.name));
      auto [it, fresh] = seen.emplace(id, std::make_pair(&k, i));
      if (!fresh) {
        // A key read at two places must name the same field.
        const TCfgKey& o = *it->second.first;
        // Compares array elements, not positions: under Range(0, 3) and Range(2, 2, 2), "Stem2" is
        // element 0 + 2 and 2 + 0, the same one.
        int oe = o.IsArray() ? o.elemFirst + it->second.second : 0;
        int ke = k.IsArray() ? k.elemFirst + i : 0;
        if (o.field != k.field || oe != ke)
          m_problems.push_back(std::string(t.name) + ": [" + k.section + "] " + ref.name +
                               ": registered twice for different fields");
        // The repeat's save entries are dropped with it, so only those of the first registration
        // count.
        return;  // read once, in the order of its first registration
      }
      m_all.push_back(ref);
      for (int s = 0; s < k.saveCount; ++s) {
        const TCfgSave& sv = k.saves[s];
        if (sv.group >= kConfigTypeCount) {
          m_problems.push_back(std::string(t.name) + ": " + ref.name + ": bad save group");
          continue;
        }
        m_groups[sv.group].push_back(TCfgSaveRef{ref, &sv});
      }
    };
    auto check = [&](const TCfgKey& k) {
      if (k.IsArray() && (k.elemFirst < 0 || k.elemFirst + k.count > k.extent))
        m_problems.push_back(std::string(t.name) + ": " + k.key + ": range outside the array");
      if (k.rule == TCfgRule::Custom && !k.customRead)
        m_problems.push_back(std::string(t.name) + ": " + k.key + ": custom rule without a read function");
    };
    for (size_t n = 0; n < t.count;) {
      const TCfgKey& k = t.keys[n];
      // A run of interleaved descriptors: element by element.
      size_t end = n + 1;
      if (k.interleaved)
        while (end < t.count && t.keys[end].interleaved == k.interleaved) {
          if (t.keys[end].Keys() != k.Keys()) {
            m_problems.push_back(std::string(t.name) + ": " + t.keys[end].key +
                                 ": interleaved with keys of another count");
            // The descriptor that does not match starts a run of its own on the next pass.
            break;
          }
          ++end;
        }
      for (size_t d = n; d < end; ++d) check(t.keys[d]);
      // Two descriptors A and B of one run come out as A1, B1, A2, B2.
      for (int i = 0; i < k.Keys(); ++i)
        for (size_t d = n; d < end; ++d) add(t.keys[d], i);
      n = end;
    }
  }
  // The sort is stable, so keys with equal order stay as registered; an interleaved run relies on
  // this.
  for (auto& g : m_groups)
    std::stable_sort(g.begin(), g.end(), [](const TCfgSaveRef& a, const TCfgSaveRef& b) {
      return a.save->order < b.save->order;
    });
}

const TConfigRegistry& TConfigRegistry::Instance() {
  static const TConfigRegistry reg = [] {
    TConfigRegistry r(ConfigKeyTables());
    for (auto& p : r.Problems()) OutErrorLog("settings table: " + p);
    return r;
  }();
  return reg;
}

}  // namespace quarn
