// The magic sheet ("cfg_magic.xls") into the magic records, and the gate
// cool-down texts.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/gate/RunSocket.h"
#include "engine/user/EngineRegistries.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/HUtil32.h"
#include "items/sheet/KRExcel.h"
#include "magic/custom/CustomMagic.h"
#include "magic/formula/Formulation.h"
#include "script/loaders/FrmDB.h"
#include "script/loaders/SheetCells.h"
#include "script/loaders/SideLoaders.h"

namespace quarn {

namespace {

// Guards g_MagicTextsNow, which MagicTexts and SetMagicTextsAndSend reach from whatever thread
// calls them. It is held only while the texts are copied.
std::mutex g_MagicTextMu;
TMagicTexts g_MagicTextsNow;

// The defaults of a magic that the sheet names for the first time.
std::unique_ptr<TMagic> NewMagicDefaults() {
  auto m = std::make_unique<TMagic>();
  // The same values LoadMagicDB falls back to when the delay cell holds no numbers.
  m->nDelayDefault = 400;
  m->nDelayCell = 0;
  return m;
}

void FillMagicLevelUp(TMagic& m, const std::string& text) {
  // The record may be a copy of the published magic or come from an earlier row of the same id, so
  // the old steps have to go first.
  m.iLevelUp.clear();
  for (const std::string& item : SplitPieces(text, "|")) {
    TLevelUpItem it;
    std::string rest, f;
    // Fields count by position, so an empty one keeps its place and takes its own default: level
    // 0, value 1, icon 0.
    f = PlaceField(item, rest);
    it.LevelUpLevel = IntOr(f, 0);
    f = PlaceField(rest, rest);
    it.LevelUpValue = IntOr(f, 1);
    it.LevelUpIcon = IntOr(rest, 0);
    m.iLevelUp.push_back(it);
  }
  // Equal levels keep their text order.
  std::stable_sort(m.iLevelUp.begin(), m.iLevelUp.end(),
                   [](const TLevelUpItem& a, const TLevelUpItem& b) { return a.LevelUpLevel < b.LevelUpLevel; });
}

// Cap of special-effect slots a row may ask for (the effects are numbered
// in the low hundreds; a larger number is a typo that would allocate).
constexpr std::int32_t kMaxSpEffectSlot = 4096;

// Returns the effect numbers above the cap (ignored).
std::vector<std::int32_t> FillMagicSpEffects(TMagic& m, const std::string& text) {
  // The rejected numbers are returned instead of logged because the row and sheet needed for the
  // message are known only to the caller.
  std::vector<std::int32_t> tooLarge;
  m.aSpEffectCount.clear();
  for (const std::string& item : SplitPieces(text, "|")) {
    std::string rest, ignored;
    const std::int32_t n = IntOr(PlaceField(item, rest), 0);
    if (n <= 0) continue;
    if (n > kMaxSpEffectSlot) {
      tooLarge.push_back(n);
      continue;
    }
    const std::string v = PlaceField(rest, ignored);  // further fields are ignored
    // Effect n lives in slot n - 1, and the list grows only as far as the largest number needs.
    // Effects 2 and 5 with values 7 and 9 give {-1, 7, -1, -1, 9}; -1 marks a slot without a
    // value. A repeated effect overwrites its slot.
    if (m.aSpEffectCount.size() < static_cast<std::size_t>(n)) m.aSpEffectCount.resize(static_cast<std::size_t>(n), -1);
    m.aSpEffectCount[static_cast<std::size_t>(n - 1)] = IntOr(v, -1);
  }
  return tooLarge;
}

// "type=power": the type plus 1; leading "=" are skipped by the split.
void FillMagicRate(TMagic& m, const std::string& text) {
  // An empty cell gives type 0. As other cells store their type plus 1, a written type 0 can be
  // told from no entry: "0=50" gives type 1, and "2=150" gives type 3 with power 150.
  if (text.empty()) {
    m.btRateType = 0;
    m.nRatePower = 0;
    return;
  }
  std::string rest;
  const std::string first = FirstField(text, rest, "=");
  m.btRateType = static_cast<std::uint8_t>(IntOr(first, 0) + 1);
  m.nRatePower = IntOr(rest, 0);
}

}  // namespace

int TFrmDB::LoadMagicDB() {
  std::lock_guard<std::recursive_mutex> g(m_loadMu);
  TEngineRegistries* regs = MagicRegistries();
  TSheetTable t;
  if (!OpenDataTable("cfg_magic.xls", t, false)) {
    DataFilePath("cfg_magic.xls", t.sPath);
    throw std::runtime_error("---> 文件：" + t.sPath + " 不存在！");
  }
  // The registry belongs to the engine's services, so this load can run only once they exist.
  if (!regs) throw std::runtime_error("LoadMagicDB: the user engine does not exist");
  TMagicRegistry& magics = regs->Magics();
  const TXlsSheet& s = t.Sheet();
  // New records are prepared here and published together after the scan. The map finds a repeated
  // id again, while order keeps the sequence in which ids first appeared.
  std::map<std::uint16_t, std::unique_ptr<TMagic>> work;
  std::vector<std::uint16_t> order;
  std::string sCDGroup;
  ScanTableRows(s, [&](int r) {
    const std::int64_t id = s.GetAsInt64(0, r);
    // The id is checked in 64 bits before it is narrowed; 65537 would otherwise wrap to 1 and
    // overwrite another magic.
    if (id <= 0 || id > 0xFFFF) {
      OutErrorLog("[FrmDB] " + t.Where(r, "magic id " + std::to_string(id) + " is not 1 to 65535; row skipped"));
      return;
    }
    const auto wId = static_cast<std::uint16_t>(id);
    std::unique_ptr<TMagic>& m = work[wId];
    if (!m) {
      order.push_back(wId);
      const TMagic* cur = magics.FindMagic(wId);
      // A known magic starts as a copy of its published record, so fields the sheet does not set
      // survive a reload. A second row of the same id finds m filled and writes over the first.
      m = cur ? std::make_unique<TMagic>(*cur) : NewMagicDefaults();
    }
    TMagic& d = *m;
    auto i64 = [&](int c) { return s.GetAsInt64(c, r); };
    d.wMagicID = wId;
    d.sMagicName = std::string(CutGbk(s.GetAsString(1, r), 50));
    d.btEffectType = static_cast<std::uint8_t>(i64(2));
    d.btEffect = static_cast<std::uint8_t>(i64(3));
    d.wSpell = static_cast<std::uint16_t>(i64(4));
    d.wPower = static_cast<std::uint16_t>(i64(5));
    d.wMaxPower = static_cast<std::uint16_t>(i64(6));
    d.btDefSpell = static_cast<std::uint8_t>(i64(7));
    d.btDefPower = static_cast<std::uint8_t>(i64(8));
    d.btDefMaxPower = static_cast<std::uint8_t>(i64(9));
    d.btJob = static_cast<std::uint8_t>(i64(10));
    // Training levels and their limits alternate: k = 0 reads columns 11 and 12, k = 9 reads 29
    // and 30.
    for (int k = 0; k < 10; ++k) {
      d.TrainLevel[k] = static_cast<std::int32_t>(i64(11 + 2 * k));
      d.MaxTrain[k] = static_cast<std::int32_t>(i64(12 + 2 * k));
    }
    d.btTrainLv = 3;
    d.iSkillCD = static_cast<std::uint32_t>(i64(32));
    const std::string sLevelUp = s.GetAsString(33, r);
    d.sActRange = std::string(CutGbk(s.GetAsString(34, r), 50));
    d.boIsHero = i64(36) == 1;
    d.btMcType = static_cast<std::uint8_t>(i64(37));
    d.btMaxTrainLv = static_cast<std::uint8_t>(i64(38));
    d.nAddRatio = 1;
    for (std::int32_t n : FillMagicSpEffects(d, s.GetAsString(39, r)))
      OutErrorLog("[FrmDB] " + t.Where(r, "special effect " + std::to_string(n) + " is above " +
                                             std::to_string(kMaxSpEffectSlot) + "; ignored"));
    // The raw texts are kept beside the number because the gate list passes them on as written,
    // with "0" for an empty cell: magic 12 with group "3" and an empty column 44 adds "12,3,0;".
    const std::string c43 = s.GetAsString(43, r), c44 = s.GetAsString(44, r);
    d.CDGroup = static_cast<std::int32_t>(i64(43));
    d.DoCDGroup = std::string(CutGbk(c44, 255));
    sCDGroup += std::to_string(wId) + "," + (c43.empty() ? "0" : c43) + "," + (c44.empty() ? "0" : c44) + ";";
    FillMagicRate(d, s.GetAsString(35, r));
    FillMagicLevelUp(d, sLevelUp);
    const std::string sFormula = s.GetAsString(41, r);
    if (!sFormula.empty()) {
      if (std::unique_ptr<TMagicFormula> f = LoadMagicFormula(sFormula, t.sPath, r)) {
        std::shared_ptr<TMagicFormula> hold(std::move(f));
        // d.formula is a bare pointer that FormulaHold keeps alive. It must be taken before the
        // move, which leaves hold empty.
        d.formula = hold.get();
        d.FormulaHold = std::move(hold);
      }
    }
    std::string rest;
    const std::string first = PlaceField(s.GetAsString(42, r), rest);
    d.nDelayDefault = IntOr(first, 400);
    d.nDelayCell = IntOr(rest, 0);
  });
  std::vector<std::unique_ptr<TMagic>> defs;
  defs.reserve(order.size());
  // An id enters order only when its record is created, so each record is moved out of work
  // exactly once.
  for (std::uint16_t id : order) defs.push_back(std::move(work[id]));
  // Has to come before the cool-down text is built, since BuildMagicCDText reads the registry and
  // not the records prepared above.
  magics.Publish(std::move(defs));
  SetProcessMagicRegistry(&magics);
  // One form of the cool-down list reaches the gates: the custom magic one.
  const std::string sCD = BuildMagicCDText(magics, CustomMagicManager());
  SetMagicTextsAndSend(&sCD, &sCDGroup, true);
  // The start's line counts the skills the list holds.
  return static_cast<int>(magics.Count());
}

TEngineRegistries* TFrmDB::MagicRegistries() const {
  // A registry source set on the loader goes before the engine's services. Null means neither is
  // there, which LoadMagicDB turns into an exception.
  if (m_registries) return m_registries();
  TUserEngineServices* s = m_links.Services ? m_links.Services() : nullptr;
  return s ? &s->Registries : nullptr;
}

// ---- gate texts ----

TMagicTexts MagicTexts() {
  // Returns a copy taken under the lock, so the two texts belong together even while another
  // thread sets new ones.
  std::lock_guard<std::mutex> g(g_MagicTextMu);
  return g_MagicTextsNow;
}

std::string BuildMagicCDText(const TMagicRegistry& magics, const TCustomMagicManager& custom) {
  std::string out;
  magics.ForEach([&](const TMagic& m) {
    // Magics without a cool-down and those with a non-zero skill type are left out.
    if (m.iSkillCD == 0 || m.nSkillType != 0) return;
    // The divider goes in front of each entry but the first, so there is no trailing ";":
    // cool-downs of 800 for magic 12 and 300 for magic 15 give "12=800;15=300" when visited in
    // that order.
    if (!out.empty()) out += ';';
    out += std::to_string(m.wMagicID) + "=" + std::to_string(m.iSkillCD);
    if (m.wMagicID > CUSTOMMAGIC_BASEID && custom.IsWarriorMagic(m.wMagicID)) out += "#1";
  });
  return out;
}

void SetMagicTextsAndSend(const std::string* sMagicCD, const std::string* sMagicCDGroup, bool resend) {
  TMagicTexts now;
  {
    std::lock_guard<std::mutex> g(g_MagicTextMu);
    // A null pointer leaves that text as it is, so a caller can replace one of the two; the gates
    // still get both.
    if (sMagicCD) g_MagicTextsNow.sMagicCD = *sMagicCD;
    if (sMagicCDGroup) g_MagicTextsNow.sMagicCDGroup = *sMagicCDGroup;
    // The copy lets the gate calls below run without the lock.
    now = g_MagicTextsNow;
  }
  // Without a gate socket the texts are only stored, and MagicTexts can still hand them out later.
  if (const std::shared_ptr<TRunSocket> gates = g_RuntSocket.load()) {
    gates->SetMagicTexts(now.sMagicCD, now.sMagicCDGroup);
    // The new texts must be in place before the gates are told to reload.
    if (resend) gates->ReloadMagicInfo();
  }
}

// ---- cell splitting ----

std::vector<std::string> SplitPieces(std::string_view s, std::string_view dividers) {
  // Splits at any character of dividers and drops empty pieces, so "a||b" gives two entries. Use
  // PlacePieces where an empty entry has to keep its position.
  std::vector<std::string> out;
  std::string rest(s), piece;
  while (!rest.empty()) {
    rest = GetValidStr3(rest, piece, dividers);
    if (!piece.empty()) out.push_back(piece);
  }
  return out;
}

std::string FirstField(std::string_view s, std::string& rest, std::string_view divider) {
  std::string field;
  // The remainder is assigned after the split is done; callers rely on this when they pass the
  // same string as s and rest.
  rest = GetValidStr3(s, field, divider);
  return field;
}

std::string PlaceField(std::string_view s, std::string& rest, char divider) {
  const auto p = s.find(divider);
  // The field is copied before rest changes, because s may be a view of rest itself. Unlike
  // FirstField, a divider at the front gives an empty field.
  std::string field(s.substr(0, p));
  rest = p == std::string_view::npos ? std::string() : std::string(s.substr(p + 1));
  return field;
}

std::vector<std::string> PlacePieces(std::string_view s, char divider) {
  std::vector<std::string> out;
  std::string rest(s);
  while (!rest.empty()) {
    // Has to be asked before the split, because rest is empty afterwards both for a last piece and
    // for a trailing divider. "a|b|" gives "a", "b" and an empty entry, while "a|b" gives two; an
    // empty text gives none.
    const bool last = rest.find(divider) == std::string::npos;
    out.push_back(PlaceField(rest, rest, divider));
    if (!last && rest.empty()) out.emplace_back();  // a trailing divider ends with an empty entry
  }
  return out;
}

}  // namespace quarn
