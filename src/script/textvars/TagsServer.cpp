// Text variables of the server (identity, start, test, opening and merge
// times, offline players, the light phase), the cross servers, the
// companion platform's title settings and what the client reported about
// itself and its machine.
#include <sys/stat.h>

#include <mutex>

#include "config/ConfigStore.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProcessGlobals.h"
#include "player/PlayObject.h"
#include "script/textvars/TextVarRows.h"
#include "script/textvars/TextVars.h"

namespace quarn {

namespace tags_server {

constexpr char kLightNames[][8] = {"白天", "黑夜", "日出", "傍晚"};
constexpr int kKuafuCount = 5;

// One family of numbered tags: its codes and the tag the code formats.
struct NumberedFamily {
  int firstCode;
  const char* prefix;  // the tag up to the number
};
constexpr NumberedFamily kKuafuName{500, "<$KUAFUSERVERNAME"};
constexpr NumberedFamily kKuafuId{505, "<$KUAFUSERVERID"};
constexpr NumberedFamily kAdvId{383, "<$WENDRIXTILEADVID"};
constexpr NumberedFamily kAdvValue{388, "<$WENDRIXTILEADVVALUE"};
constexpr NumberedFamily kAdvDesc{393, "<$WENDRIXTILEADVDESC"};
constexpr NumberedFamily kAdvType{398, "<$WENDRIXTILEADVTYPE"};

// The family's own tag of slot n replaced, whatever name led to the code:
// names that share a code with the family leave their own tag.
void Numbered(TVarCtx& c, const NumberedFamily& f, int n, std::string_view value) {
  SpliceTag(c.text, std::string(f.prefix) + std::to_string(n) + ">", value, &c.changed);
}

template <const NumberedFamily& kFamily, class F>
void AddFamily(TVarRowTable& t) {
  static_assert(kKuafuCount == 5);
  t.Add(kFamily.firstCode + 0, [](TVarCtx& c) { Numbered(c, kFamily, 1, F{}(0)); });
  t.Add(kFamily.firstCode + 1, [](TVarCtx& c) { Numbered(c, kFamily, 2, F{}(1)); });
  t.Add(kFamily.firstCode + 2, [](TVarCtx& c) { Numbered(c, kFamily, 3, F{}(2)); });
  t.Add(kFamily.firstCode + 3, [](TVarCtx& c) { Numbered(c, kFamily, 4, F{}(3)); });
  t.Add(kFamily.firstCode + 4, [](TVarCtx& c) { Numbered(c, kFamily, 5, F{}(4)); });
}

const TGameConfig* SrvCfg() { return g_DataConfig.Get(); }

struct KuafuName {
  std::string operator()(int i) const {
    const TGameConfig* c = SrvCfg();
    return c ? c->Runtime().sKuafuSetverName[static_cast<std::size_t>(i)].Get() : std::string();
  }
};
struct KuafuId {
  std::string operator()(int i) const {
    const TGameConfig* c = SrvCfg();
    return Dec(c ? c->Runtime().sKuafuServerID[static_cast<std::size_t>(i)].load() : 0);
  }
};
struct AdvId {
  std::string operator()(int i) const {
    const TGameConfig* c = SrvCfg();
    return Dec(c ? c->Runtime().GetWendrixAdv().nAbil[i] : 0);
  }
};
struct AdvValue {
  std::string operator()(int i) const {
    const TGameConfig* c = SrvCfg();
    return Dec(c ? c->Runtime().GetWendrixAdv().nValue[i] : 0);
  }
};
struct AdvDesc {
  std::string operator()(int i) const {
    const TGameConfig* c = SrvCfg();
    return c ? c->Runtime().GetWendrixAdv().sDesc[i] : std::string();
  }
};
struct AdvType {
  std::string operator()(int i) const {
    const TGameConfig* c = SrvCfg();
    return Dec(c ? c->Runtime().GetWendrixAdv().nType[i] : 0);
  }
};

template <class F>
void SrvWithCfg(TVarCtx& c, F f) {
  if (const TGameConfig* cfg = SrvCfg()) Splice(c, f(*cfg));
}

// "OpenKuafu" of [Kuafu], read again only when the settings file's size or
// modification time changed since the last read. The file's path (found
// without regard to letter case) is kept while the program folder stays
// and the file is there.
class OpenKuafuCache {
 public:
  std::int32_t Get() {
    std::lock_guard<std::mutex> g(m_mu);
    const std::string dir = g_DataConfig.ProgramDir();
    if (dir != m_dir || m_path.empty()) {
      m_dir = dir;
      m_path = g_DataConfig.PathOf(TCfgFile::Setup);
    }
    Key key;
    if (!Stat(m_path, key)) {
      m_path = g_DataConfig.PathOf(TCfgFile::Setup);  // gone, or there in another letter case
      Stat(m_path, key);
    }
    if (!m_valid || !(key == m_key)) {
      m_value = g_DataConfig.GetOpenKuafu();
      m_key = key;
      m_valid = true;
    }
    return m_value;
  }

 private:
  struct Key {
    std::string path;
    std::int64_t size = -1;  // -1: no file
    std::int64_t mtimeNs = 0;
    bool operator==(const Key& o) const { return path == o.path && size == o.size && mtimeNs == o.mtimeNs; }
  };
  static bool Stat(const std::string& path, Key& key) {
    struct stat st{};
    key = Key{path, -1, 0};
    if (::stat(path.c_str(), &st) != 0) return false;
    key.size = static_cast<std::int64_t>(st.st_size);
    key.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return true;
  }
  std::mutex m_mu;
  std::string m_dir, m_path;
  Key m_key;
  std::int32_t m_value = -1;
  bool m_valid = false;
};
OpenKuafuCache g_openKuafu;

}  // namespace tags_server

// The engine's start as "YYYY-M-D hh:nn:ss" (empty while unknown).
std::string ServerStartText(std::int64_t unixSec) {
  return unixSec == 0 ? std::string() : FormatDatePattern("yyyy-m-d hh:nn:ss", DatePartsOfUnix(unixSec));
}

void AddServerTags(TVarRowTable& t) {
  using namespace tags_server;
  // ---- server ----
  t.Add(369, [](TVarCtx& c) { Splice(c, Dec(g_GameId.load())); });
  t.Add(491, [](TVarCtx& c) { SrvWithCfg(c, [](const TGameConfig& g) { return Dec(g.nServerId); }); });
  t.Add(753, [](TVarCtx& c) { SrvWithCfg(c, [](const TGameConfig& g) { return g.Runtime().sMergeServeID.Get(); }); });
  t.Add(483, [](TVarCtx& c) { Splice(c, ServerStartText(TextVarServerStartTime())); });
  t.Add(743, [](TVarCtx& c) { SrvWithCfg(c, [](const TGameConfig& g) { return Dec(g.Runtime().nCreateServerTime.load()); }); });
  t.Add(741, [](TVarCtx& c) { SrvWithCfg(c, [](const TGameConfig& g) { return Dec(g.Runtime().nTestServerTime.load()); }); });
  t.Add(742, [](TVarCtx& c) { SrvWithCfg(c, [](const TGameConfig& g) { return Dec(g.Runtime().nStartServerTime.load()); }); });
  t.Add(379, [](TVarCtx& c) { SrvWithCfg(c, [](const TGameConfig& g) { return Dec(g.Gethfday()); }); });
  t.Add(372, [](TVarCtx& c) { Splice(c, Dec(TextVarOffLineCount())); });
  t.Add(646, [](TVarCtx& c) {
    const unsigned phase = g_nGameTime.load();
    Splice(c, kLightNames[phase < std::size(kLightNames) ? phase : 0]);
  });

  // ---- cross servers ----
  AddFamily<kKuafuName, KuafuName>(t);
  AddFamily<kKuafuId, KuafuId>(t);
  t.Add(752, [](TVarCtx& c) { Splice(c, Dec(g_openKuafu.Get())); });

  // ---- companion platform ----
  t.Add(380, [](TVarCtx& c) { Splice(c, Flag10(c.play.m_boWendrixLogin)); });
  t.Add(493, [](TVarCtx& c) { SpliceClient(c, c.play.m_sWendrixVer); });
  t.Add(381, [](TVarCtx& c) { SrvWithCfg(c, [](const TGameConfig& g) { return std::string(Flag10(g.Runtime().boOpenWendrixTile.load())); }); });
  t.Add(382, [](TVarCtx& c) { SrvWithCfg(c, [](const TGameConfig& g) { return Dec(g.Runtime().WendrixTileId.load()); }); });
  AddFamily<kAdvId, AdvId>(t);
  AddFamily<kAdvValue, AdvValue>(t);
  AddFamily<kAdvDesc, AdvDesc>(t);
  AddFamily<kAdvType, AdvType>(t);

  // ---- client and machine (as the client sent them) ----
  t.Add(370, [](TVarCtx& c) { SpliceClient(c, c.play.m_sClientVer); });
  t.Add(371, [](TVarCtx& c) { SpliceClient(c, c.play.m_sClientVer1); });
  t.Add(373, [](TVarCtx& c) { SpliceClient(c, c.play.m_sSDKUID); });
  t.Add(403, [](TVarCtx& c) { Splice(c, Dec(c.play.m_btClientTypeH5)); });
  t.Add(404, [](TVarCtx& c) { Splice(c, Flag10(c.play.m_boOpenCharge)); });
  t.Add(494, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nYunPhone)); });
  t.Add(492, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nModeType)); });
  t.Add(496, [](TVarCtx& c) { SpliceClient(c, c.play.m_nMACID); });
  t.Add(497, [](TVarCtx& c) { SpliceClient(c, c.play.m_nCPUID); });
  t.Add(498, [](TVarCtx& c) { SpliceClient(c, c.play.m_nHDDID); });
}

}  // namespace quarn
