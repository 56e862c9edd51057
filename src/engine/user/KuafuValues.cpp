// The value side of the cross-server arrangement: the server-wide values by
// variable number and the cross server's answers to value requests.
#include <string>

#include "engine/user/KuafuServices.h"
#include "foundation/Log.h"
#include "foundation/globals/SysVarList.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"

namespace quarn {

namespace {

// Both ends of each range count: 199 is served, 200 is not.
bool IntVarNo(int n) { return (n >= 100 && n <= 199) || (n >= 1600 && n <= 1999); }
bool TextVarNo(int n) { return (n >= 700 && n <= 799) || (n >= 2000 && n <= 2399); }

}  // namespace

// Looks up the requested value by nType and sends it back to the asking link. A request that
// cannot be served returns without any reply, so the asker must not count on one.
void TKuafuServices::GetKFVal(int nSocketIndex, const TKfSynVar* KfSynVar) {
  // Only link slots 0 to 31 are accepted.
  if (!KfSynVar || nSocketIndex < 0 || nSocketIndex > 31) return;
  const std::string sKfVar = KfSynVar->sKfVar.Get();
  std::int32_t replyType = 0;
  std::string value;
  switch (KfSynVar->nType) {
    case 1: {
      int n = GetValNameNo(sKfVar);
      if (!IntVarNo(n)) return;
      // The whole 64-bit value travels as decimal text.
      value = std::to_string(GetGlobalValByNo(n));
      replyType = 1;
      break;
    }
    case 2: {
      int n = GetValNameNo(sKfVar);
      if (!TextVarNo(n)) return;
      value = GetGlobalAValByNo(n);
      replyType = 2;
      break;
    }
    case 3: {
      auto v = GetSysvar(sKfVar);
      if (!v) {
        MainOutMessage("未找到 " + sKfVar);
        return;
      }
      // Unlike types 1 and 2, the reply type here comes from the variable itself.
      replyType = v->btType;
      value = v->sValue;
      break;
    }
    case 4: {
      std::string guild;
      // The name has the form guild/variable, and both parts must be present. Guild Abc asked for
      // by server 3 is looked up as k3_Abc, which keeps equal guild names of different servers
      // apart.
      std::string var = GetValidStr3(sKfVar, guild, "/");
      if (guild.empty() || var.empty() || !m_Links.FindGuildFromName) return;
      IGuildVarStore* g =
          m_Links.FindGuildFromName("k" + std::to_string(KfSynVar->nServerId) + "_" + guild);
      if (!g) return;
      auto v = g->Getvar(var);
      if (!v) return;
      replyType = v->btType;
      value = v->sValue;
      break;
    }
    default:
      return;
  }
  TKfSynInfo info;
  info.nType = static_cast<std::uint8_t>(replyType);
  info.sValue.Set(value);  // cut to 255 bytes
  // Echoed unchanged, since SetKfValToServer finds its pending request by this number.
  info.nIdx = KfSynVar->nIdx;
  const std::string raw = info.ToBytes();
  // The head carries the requested type, while the record carries the type of the value found; for
  // cases 3 and 4 they can differ.
  if (m_Links.SendSysMsg)
    m_Links.SendSysMsg(nSocketIndex, GM_KUAFU_SYNKFVAL, KfSynVar->nType, 0, 0, 0,
                       EncodeBuffer(raw.data(), raw.size()));
}

}  // namespace quarn
