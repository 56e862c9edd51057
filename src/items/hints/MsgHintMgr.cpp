/*
 * Loads numbered texts from a sheet and sends one to the player, the surroundings, a map or the
 * world. LoadConfig builds a fresh map and swaps m_cur to it; the look-ups read through m_cur
 * without a lock. SendMsgHint chooses the route from the row's reach and position and leaves
 * delivery to the IHintRoutes it is given.
 */
#include "items/hints/MsgHintMgr.h"

#include <filesystem>

#include "foundation/globals/DelayFree.h"
#include "foundation/wire/HUtil32.h"
#include "items/client/JsonText.h"
#include "items/sheet/KRExcel.h"

namespace quarn {

namespace {
std::atomic<TMsgHintMgr*> g_MsgHint{nullptr};
constexpr const char* kHintFile = "cfg_MsgHint.xls";
constexpr int kHintReleaseSeconds = 30;
}  // namespace

TMsgHintMgr* MsgHint() { return g_MsgHint.load(std::memory_order_acquire); }
void SetMsgHint(TMsgHintMgr* m) { g_MsgHint.store(m, std::memory_order_release); }

TMsgHintMgr::TMsgHintMgr() {
  m_own = std::make_unique<TTable>();
  m_cur.store(m_own.get());
}
TMsgHintMgr::~TMsgHintMgr() {
  if (MsgHint() == this) SetMsgHint(nullptr);
}

int TMsgHintMgr::LoadConfig() {
  TKRExcel& x = SharedWorkbook();
  auto lock = x.Guard();
  std::string path;
  if (!ReadDataTable(x, kHintFile, path)) return -1;
  auto t = std::make_unique<TTable>();
  const TXlsSheet& s = x.Sheets(0);
  int rows = ScanTableRows(s, [&](int r) {
    TMsgHintRec h;
    h.FID = s.GetAsInteger(0, r);
    h.FLocaltion = s.GetAsInteger(1, r);
    h.FColor = s.GetAsInteger(2, r);
    h.FBlackColor = s.GetAsInteger(3, r);
    h.FBoardcast = s.GetAsInteger(4, r);
    h.FType = s.GetAsInteger(5, r);
    h.FContent = s.GetAsString(6, r);
    std::string pos = s.GetAsString(9, r), xs, ys;
    // A cell of "120#80" gives xs "120" and ys "80". With "120" alone ys stays empty, so FCustom
    // stays 0 and the hint has no fixed position.
    std::string rest = GetValidStr3(pos, xs, "#");
    GetValidStr3(rest, ys, "#");
    if (!xs.empty() && !ys.empty()) {
      h.FCustom = 1;
      h.FCustomX = Str_ToInt(xs, 0);
      h.FCustomY = Str_ToInt(ys, 0);
    }
    (*t)[h.FID] = std::move(h);
  });
  x.Clear(1);
  // Held just for the swap, since the sheet is already parsed into t. The old table is released
  // later, as readers may still be inside it.
  std::lock_guard<std::mutex> g(m_writeMu);
  m_cur.store(t.get(), std::memory_order_release);
  std::unique_ptr<TTable> old = std::move(m_own);
  m_own = std::move(t);
  if (old) AddDelayFreeObject(std::move(old), kHintReleaseSeconds);
  return rows;
}

bool TMsgHintMgr::GetRec(std::int32_t id, TMsgHintRec& out) const {
  const TTable* t = m_cur.load(std::memory_order_acquire);
  auto it = t->find(id);
  if (it == t->end()) return false;
  out = it->second;
  return true;
}

std::string TMsgHintMgr::GetMsgHint(std::int32_t id) const {
  const TTable* t = m_cur.load(std::memory_order_acquire);
  auto it = t->find(id);
  if (it == t->end()) return {};
  std::string s = it->second.FContent;
  static const std::string kVar = "[%VAR%]";
  // The search resumes two characters on, past the "%s" just written: "Lv [%VAR%]" matches at 3,
  // becomes "Lv %s", and the next search starts at 5.
  for (std::size_t p = s.find(kVar); p != std::string::npos; p = s.find(kVar, p + 2)) s.replace(p, kVar.size(), "%s");
  return s;
}

std::string TMsgHintMgr::HintJson(const TMsgHintRec& r, const std::string& text) {
  TJsonObjText j;
  j.Str("Msg", text);
  j.Int("FColor", r.FColor);
  j.Int("BColor", r.FBlackColor);
  j.Int("Type", r.FType);
  if (r.FType == 5) {
    j.Int("Count", 1);
    j.Int("Y", r.FCustomY);
  }
  return j.Take();
}

void TMsgHintMgr::SendMsgHint(IHintRoutes& who, std::int32_t id, const std::string& avMsg) const {
  const TTable* t = m_cur.load(std::memory_order_acquire);
  auto it = t->find(id);
  if (it == t->end() || it->second.FLocaltion == 0) return;
  // A reference into the table, not a copy; it relies on the delayed release to keep a replaced
  // table alive during this call.
  const TMsgHintRec& r = it->second;
  const std::string text = avMsg.empty() ? r.FContent : avMsg;
  if (text.empty()) return;
  const bool positioned = r.FCustom == 1;
  if (r.FBoardcast == 1) {
    // A positioned hint passes its coordinates as arguments, an unpositioned one goes as the
    // HintJson body. The empty map name means no limit to one map.
    if (positioned)
      who.WorldCustomMsg(text, r.FColor, r.FBlackColor, r.FCustomX, r.FCustomY, "");
    else
      who.WorldBroadcast(kHintSysMessage, HintJson(r, text));
  } else if (r.FBoardcast == 2) {
    std::string map;
    // Reach 2 means the players who see the creature when unpositioned, but its map when
    // positioned; a creature on no map then sends nothing.
    if (!positioned)
      who.AreaRefMsg(kHintHearRef, HintJson(r, text));
    else if (who.MapName(map))
      who.WorldCustomMsg(text, r.FColor, r.FBlackColor, r.FCustomX, r.FCustomY, map);
  } else if (positioned) {
    who.OwnCustomMsg(text, r.FColor, r.FBlackColor, r.FCustomX, r.FCustomY);
  } else {
    who.OwnDefMessage(kHintSysMessage, HintJson(r, text));
  }
}

std::size_t TMsgHintMgr::Count() const { return m_cur.load(std::memory_order_acquire)->size(); }

}  // namespace quarn
