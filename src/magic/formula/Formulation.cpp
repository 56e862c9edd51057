/*
 * Turns a power formula's text into a flat list of operand and operator cells once, then evaluates
 * that list with two stacks, one of numbers and one of operators. Variables are numbered at load
 * time; computing first fills an array of values by those numbers, from the cast or from a given
 * map, and evaluation reads only that array. LoadFormulation therefore has to succeed before
 * Compute can give a result. GetFMPower applies a magic's formula and scales the outcome.
 */
#include "magic/formula/Formulation.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "engine/startup/Placeholders.h"
#include "foundation/globals/CombatHelpers.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

constexpr char kOptText[] = "=()+-*/%";
// Indexed by the position in kOptText. Higher binds tighter: * / % are 2, + - are 1, and the 0 of
// = and ) makes them apply everything pending back to an open parenthesis.
constexpr std::uint8_t aOptOrder[8] = {0, 255, 0, 1, 1, 2, 2, 2};
// Formulas are short; evaluation keeps its stacks on the stack up to this.
constexpr std::size_t kInlineCells = 64;
constexpr std::size_t kInlineVars = 16;

std::atomic<IFormulaTextVars*> g_textVars{nullptr};

// Reads a decimal number written with an optional sign, digits, one "."
// and an optional exponent. False when the text is not such a number.
bool ReadDecimal(std::string_view s, double& out) {
  std::string_view body = s;
  bool neg = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    neg = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || body.front() == '+' || body.front() == '-') return false;
  double v = 0;
  auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (ec != std::errc() || p != body.data() + body.size()) return false;
  out = neg ? -v : v;
  return true;
}

// The operand at the start of `s`: a variable "<name>" or a number. Returns
// the characters consumed, 0 when there is no operand.
std::size_t GetNumberCell(std::string_view s, TFormulation::TCell& cell) {
  if (s.empty()) return 0;
  if (s.front() == '<') {
    std::size_t e = s.find('>');
    if (e == std::string_view::npos) return 0;
    cell.btType = fcVariable;
    cell.sText = std::string(s.substr(1, e - 1));
    return e + 1;
  }
  std::size_t i = 0;
  // A sign belongs to the number only where an operand is due, so 3*-5 is 3, * and -5, while 3-5
  // is 3, - and 5.
  if (s[0] == '+' || s[0] == '-') i = 1;
  std::size_t start = i;
  bool dot = false, signedExp = false;
  while (i < s.size()) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      ++i;
    } else if (c == '.' && !dot) {
      dot = true;
      ++i;
    } else if (c == 'E' && !signedExp) {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        signedExp = true;
        ++i;
      }
    } else {
      break;
    }
  }
  if (i == start) return 0;
  cell.btType = fcNumber;
  cell.sText = std::string(s.substr(0, i));
  return i;
}

int GetOptCode(char c) {
  for (int i = 0; i < 8; ++i)
    if (kOptText[i] == c) return i;
  return -1;
}

// Applies one operator to the number stack.
bool Apply(std::uint8_t op, double* nums, std::size_t& n) {
  if (op == fopEnd || op == fopClose || op == fopOpen || n < 2) return false;
  double a = nums[n - 2], b = nums[n - 1];
  double r = 0;
  switch (op) {
    case fopAdd: r = a + b; break;
    case fopSub: r = a - b; break;
    case fopMul: r = a * b; break;
    case fopDiv:
      if (b == 0) return false;
      r = a / b;
      break;
    case fopMod: {
      // The remainder works on whole numbers cut toward zero: 7.9 % 3.5 is 7 % 3 = 1. The range
      // test comes first because converting a double outside the int64 range is undefined. A
      // divisor such as 0.5 becomes 0 and fails.
      if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) >= 9.2e18 || std::fabs(b) >= 9.2e18) return false;
      auto ia = static_cast<std::int64_t>(a), ib = static_cast<std::int64_t>(b);
      if (ib == 0) return false;
      r = ib == -1 ? 0.0 : static_cast<double>(ia % ib);
      break;
    }
    default: return false;
  }
  nums[n - 2] = r;
  --n;
  return true;
}

}  // namespace

void SetFormulaTextVars(IFormulaTextVars* vars) { g_textVars.store(vars); }

double GameRandomUnit() {
  constexpr std::int32_t kSpan = 1 << 30;
  return static_cast<double>(GameRandom(kSpan)) / kSpan;
}

bool TFormulation::LoadFormulation(std::string_view sStr) {
  m_cells.clear();
  m_varNames.clear();
  m_varKind.clear();
  std::string_view rest = sStr;
  bool operand = true;
  auto addOpt = [this](int code) {
    TCell c;
    c.btType = fcOperator;
    c.btOpt = static_cast<std::uint8_t>(code);
    c.sText = std::to_string(code);
    m_cells.push_back(std::move(c));
  };
  while (!rest.empty()) {
    if (operand) {
      TCell cell;
      std::size_t used = GetNumberCell(rest, cell);
      if (used > 0) {
        if (cell.btType == fcNumber && !ReadDecimal(cell.sText, cell.dValue)) return false;
        if (cell.btType == fcVariable) {
          // One slot per spelling: <RAN> written twice shares one slot and so one draw per
          // computation, while <ran> gets its own.
          std::size_t k = 0;
          while (k < m_varNames.size() && m_varNames[k] != cell.sText) ++k;
          if (k == m_varNames.size()) {
            if (k >= 0xFFFF) return false;
            m_varNames.push_back(cell.sText);
            std::string up = UpperAscii(cell.sText);
            m_varKind.push_back(up == "SKILLLV" ? 0 : up == "RAN" ? 1 : 2);
          }
          cell.nVar = static_cast<std::uint16_t>(k);
        }
        m_cells.push_back(std::move(cell));
        rest.remove_prefix(used);
        operand = false;
        continue;
      }
      if (GetOptCode(rest.front()) != fopOpen) return false;
      addOpt(fopOpen);
      rest.remove_prefix(1);
      continue;
    }
    int code = GetOptCode(rest.front());
    if (code < 0) return false;
    addOpt(code);
    rest.remove_prefix(1);
    operand = code == fopClose ? false : true;
  }
  // The end mark has the lowest order, which makes Evaluate apply all operators still waiting.
  addOpt(fopEnd);
  return true;
}

// Operators wait on their stack until one of equal or lower order arrives. For 2+3*4, * outranks +
// and is stacked on it; the end mark then applies 3*4 = 12 and 2+12 = 14. nRet is 0 whenever the
// result is false. An unbalanced parenthesis passes loading and is refused here.
bool TFormulation::Evaluate(const double* values, std::int64_t& nRet) const {
  nRet = 0;
  const std::size_t count = m_cells.size();
  std::array<double, kInlineCells> numBuf;
  std::array<std::uint8_t, kInlineCells> optBuf;
  std::vector<double> numHeap;
  std::vector<std::uint8_t> optHeap;
  double* nums = numBuf.data();
  std::uint8_t* opts = optBuf.data();
  if (count > kInlineCells) {
    numHeap.resize(count);
    optHeap.resize(count);
    nums = numHeap.data();
    opts = optHeap.data();
  }
  std::size_t nn = 0, no = 0;
  bool operand = true;
  for (const TCell& c : m_cells) {
    if (operand) {
      if (c.btType == fcNumber) {
        nums[nn++] = c.dValue;
        operand = false;
      } else if (c.btType == fcVariable) {
        nums[nn++] = values ? values[c.nVar] : 0.0;
        operand = false;
      } else if (c.btOpt == fopOpen) {
        opts[no++] = fopOpen;
      } else {
        return false;
      }
      continue;
    }
    if (c.btType != fcOperator) return false;
    const std::uint8_t o = c.btOpt;
    if (no == 0) {
      opts[no++] = o;
      operand = true;
      continue;
    }
    // Equal order is applied too, which keeps the work left to right: 8-3-2 is 5-2 = 3, not 8-1 =
    // 7.
    while (no > 0 && opts[no - 1] != fopOpen && aOptOrder[o] <= aOptOrder[opts[no - 1]]) {
      if (!Apply(opts[no - 1], nums, nn)) return false;
      --no;
    }
    if (no > 0 && opts[no - 1] == fopOpen && o == fopClose) {
      --no;
    } else {
      opts[no++] = o;
      operand = true;
    }
  }
  if (nn != 1 || no != 1 || opts[0] != fopEnd) return false;
  // Adding 0.5 and cutting rounds positive values to the nearest, halves up: 2.5 becomes 3. A
  // negative value such as -2.7 becomes -2.2 and then -2.
  double v = nums[0] + 0.5;
  if (std::isnan(v)) return false;
  // This is 2^63, the first double past the int64 range; the cast is undefined from there on, so
  // such values are clamped.
  constexpr double kMax = 9.2233720368547748e18;
  if (v >= kMax) {
    nRet = std::numeric_limits<std::int64_t>::max();
  } else if (v <= -kMax) {
    nRet = std::numeric_limits<std::int64_t>::min();
  } else {
    nRet = static_cast<std::int64_t>(v);  // toward zero
  }
  return true;
}

double TFormulation::VarValue(std::size_t i, TBaseObject* Hitter, const TUserMagic* UserMagic) const {
  switch (m_varKind[i]) {
    case 0: return UserMagic ? UserMagic->btLevel : 0;
    case 1: {
      // Luck shifts the draw toward one end: luck 3 returns 1 in three of nine cases, -3 returns 0
      // in three of nine, and 9 or more returns 1 every time. Otherwise the draw is uniform.
      std::int32_t luck = (Hitter && Hitter->uAbil) ? Hitter->uAbil->m_nLuck : 0;
      if (luck >= 0) {
        if (GameRandom(9) < luck) return 1;
      } else if (GameRandom(9) < -static_cast<std::int64_t>(luck)) {
        return 0;
      }
      return GameRandomUnit();
    }
    default: break;
  }
  const std::string& name = m_varNames[i];
  std::string text;
  if (IFormulaTextVars* tv = g_textVars.load()) {
    // The brackets were stripped at loading and are put back for the lookup.
    text = tv->GetVariableText(Hitter, "<" + name + ">");
  } else {
    NotPresent("NPC text variables", "power formulas read them as 0");
  }
  double v = 0;
  if (!ReadDecimal(text, v)) return 0;
  return v;
}

bool TFormulation::Compute(TBaseObject* Hitter, const TUserMagic* UserMagic, std::int64_t& nRet) const {
  const std::size_t nv = m_varNames.size();
  std::array<double, kInlineVars> buf;
  std::vector<double> heap;
  double* values = buf.data();
  if (nv > kInlineVars) {
    heap.resize(nv);
    values = heap.data();
  }
  for (std::size_t i = 0; i < nv; ++i) values[i] = VarValue(i, Hitter, UserMagic);
  return Evaluate(values, nRet);
}

// Names are matched exactly and without brackets; a missing one counts as 0. Here SKILLLV and RAN
// come from the map too, not from the cast.
bool TFormulation::Compute(const TValues& dctCellValue, std::int64_t& nRet) const {
  std::vector<double> values(m_varNames.size(), 0.0);
  for (std::size_t i = 0; i < m_varNames.size(); ++i) {
    auto it = dctCellValue.find(m_varNames[i]);
    if (it != dctCellValue.end()) values[i] = it->second;
  }
  return Evaluate(values.data(), nRet);
}

std::unique_ptr<TMagicFormula> LoadMagicFormula(std::string_view sText, std::string_view sFileName, int nRow) {
  if (sText.empty()) return nullptr;
  auto f = std::make_unique<TMagicFormula>();
  if (f->LoadFormulation(sText)) return f;
  MainOutMessage(StrFormat("技能威力计算公式错误：%.*s %.*s第%d行", static_cast<int>(sText.size()), sText.data(),
                           static_cast<int>(sFileName.size()), sFileName.data(), nRow));
  return nullptr;
}

// False means there is no formula to apply. A formula that fails or gives 0 or less returns true
// with nPower 0, because Evaluate clears its result first.
bool GetFMPower(TBaseObject* Hiter, const TUserMagic* UserMagic, std::int64_t& nPower, double AddRate) {
  nPower = 0;
  const TMagic* magic = UserMagic ? UserMagic->MagicInfo : nullptr;
  if (!magic || !magic->formula) return false;
  std::int64_t v = 0;
  static_cast<const TFormulation*>(magic->formula)->Compute(Hiter, UserMagic, v);
  if (v <= 0) return true;
  // nearbyint rounds halves to even in the default mode: 5 at rate 0.5 is 2.5 and gives 2.
  nPower = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(v) * AddRate));
  return true;
}

}  // namespace quarn
