#include "foundation/globals/Formula.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/globals/NumberText.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"

namespace quarn {
namespace {

// Operator codes and their texts and precedences (aOpt, aOptOrder).
enum TOpt : int { OptEq = 0, OptOpen, OptClose, OptAdd, OptSub, OptMul, OptDiv, OptMod };
constexpr char aOpt[] = {'=', '(', ')', '+', '-', '*', '/', '%'};
constexpr int aOptOrder[] = {0, 255, 0, 1, 1, 2, 2, 2};

struct TEval {
  std::string_view text;
  std::vector<double> nums;
  std::vector<int> opts;
  bool error = false;
  const char* why = nullptr;  // the first failure, for a debugger

  void Fail(const char* reason) {
    if (!error) why = reason;
    error = true;
  }

  // A number from the front; the taken text is removed even when it does not
  // convert.
  bool GetNumber(double& d) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool dot = false, expSign = false;
    while (i < text.size()) {
      char c = text[i];
      if (c >= '0' && c <= '9') {
        ++i;
      } else if (c == '.' && !dot) {
        dot = true;
        ++i;
      } else if (c == 'E' && !expSign) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
          expSign = true;
          ++i;
        }
      } else {
        break;
      }
    }
    if (i == 0) return false;
    std::string_view tok = text.substr(0, i);
    text.remove_prefix(i);
    if (!tok.empty() && tok.front() == '+') tok.remove_prefix(1);
    if (tok.empty()) return false;
    double v = 0;
    auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (ec != std::errc() || p != tok.data() + tok.size() || !std::isfinite(v)) return false;
    d = v;
    return true;
  }

  bool GetOpt(int& code) {
    if (text.empty()) return false;
    for (int k = 0; k < 8; ++k)
      if (text.front() == aOpt[k]) {
        text.remove_prefix(1);
        code = k;
        return true;
      }
    return false;
  }

  void Apply(int op) {
    if (nums.size() < 2) return Fail("missing operand");
    double b = nums.back();
    nums.pop_back();
    double a = nums.back();
    double r = 0;
    switch (op) {
      case OptAdd: r = a + b; break;
      case OptSub: r = a - b; break;
      case OptMul: r = a * b; break;
      case OptDiv:
        if (b == 0) return Fail("division by zero");
        r = a / b;
        break;
      case OptMod: {
        double ta = std::trunc(a), tb = std::trunc(b);
        if (std::fabs(ta) >= 9.2e18 || std::fabs(tb) >= 9.2e18) return Fail("number too large");
        auto ia = static_cast<std::int64_t>(ta), ib = static_cast<std::int64_t>(tb);
        if (ib == 0) return Fail("division by zero");
        r = ib == -1 ? 0.0 : static_cast<double>(ia % ib);
        break;
      }
      default:
        return Fail("misplaced operator");
    }
    if (!std::isfinite(r)) return Fail("overflow");
    nums.back() = r;
  }
};

// Comma list: only commas separate; double quotes group.
std::vector<std::string> SplitStrict(std::string_view s) {
  std::vector<std::string> items;
  if (s.empty()) return items;
  std::string cur;
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
        cur += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      items.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  items.push_back(std::move(cur));
  return items;
}

std::mutex g_custMu;
std::shared_ptr<const TCustMacConfig> g_custMac;

}  // namespace

bool ComputeFormulation(std::string_view sFormulation, double& dResult) {
  dResult = 0;
  std::string full(sFormulation);
  full += '=';
  TEval e;
  e.text = full;
  bool expectNum = true;
  while (!e.text.empty() && !e.error) {
    if (expectNum) {
      double d;
      if (e.GetNumber(d)) {
        e.nums.push_back(d);
        expectNum = false;
        continue;
      }
      int op;
      if (e.GetOpt(op) && op == OptOpen)
        e.opts.push_back(op);
      else
        e.Fail("number expected");
      continue;
    }
    int op;
    if (!e.GetOpt(op)) {
      e.Fail("operator expected");
      break;
    }
    if (e.opts.empty()) {
      e.opts.push_back(op);
      expectNum = true;
      continue;
    }
    while (!e.opts.empty() && e.opts.back() != OptOpen && aOptOrder[e.opts.back()] >= aOptOrder[op]) {
      int top = e.opts.back();
      e.opts.pop_back();
      e.Apply(top);
      if (e.error) break;
    }
    if (e.error) break;
    if (!e.opts.empty() && e.opts.back() == OptOpen && op == OptClose) {
      e.opts.pop_back();
      expectNum = false;
    } else {
      e.opts.push_back(op);
      expectNum = true;
    }
  }
  if (!e.error && !(e.nums.size() == 1 && e.opts.size() == 1 && e.opts[0] == OptEq))
    e.Fail("unbalanced formula");
  // A failed evaluation is an answer (false, 0), not an event: scripts
  // test formulas built from player input, so nothing is logged.
  if (e.error) return false;
  dResult = e.nums.front();
  return true;
}

bool CalcEquaFormula(std::string_view sFormula, IVarActor* Player, bool bClear) {
  std::vector<std::string> names;
  for (const std::string& item : SplitStrict(sFormula)) {
    std::string left, right;
    std::string rest = GetValidStr3(item, left, "<>=");
    GetValidStr3(rest, right, "<>=");
    std::string leftName(TrimCtl(left));
    std::string rightText(TrimCtl(right));
    std::string leftText = GetValueOfName(leftName, Player);
    // An unknown variable compares its own name text.
    names.push_back(leftName);
    const std::int32_t l = Str_ToInt(leftText, 0), r = Str_ToInt(rightText, 0);
    bool ok;
    if (item.find("<=") != std::string::npos) ok = l <= r;
    else if (item.find(">=") != std::string::npos) ok = l >= r;
    else if (item.find("<>") != std::string::npos) ok = leftText != rightText;
    else if (item.find('>') != std::string::npos) ok = l > r;
    else if (item.find('<') != std::string::npos) ok = l < r;
    else if (item.find('=') != std::string::npos) ok = leftText == rightText;
    else ok = false;  // no comparison: the item does not hold
    if (!ok) return false;
  }
  if (bClear)
    for (const std::string& n : names) SetValueOfName(n, "", Player);
  return true;
}

std::int64_t RoundEx(double aReal) {
  if (std::isnan(aReal)) return 0;
  if (aReal >= 9.2e18) return INT64_MAX;
  if (aReal <= -9.2e18) return INT64_MIN;
  double r = std::nearbyint(aReal);  // halves to the even neighbour
  double t = std::trunc(aReal);
  if (std::fmod(t, 2.0) == 0 && aReal - t == 0.5) r = t + 1;
  return static_cast<std::int64_t>(r);
}

void SetCustMacConfig(std::shared_ptr<const TCustMacConfig> cfg) {
  std::lock_guard<std::mutex> g(g_custMu);
  g_custMac = std::move(cfg);
}

double GetCustMacValue(std::int32_t nMacLv, std::int32_t nType) {
  std::shared_ptr<const TCustMacConfig> cfg;
  {
    std::lock_guard<std::mutex> g(g_custMu);
    cfg = g_custMac;
  }
  if (!cfg) return 0;
  if (cfg->boNewCustMagValue) {
    if (nType < 0 || nType > 2) return 0;
    const auto& table = nMacLv > 0 ? cfg->strong[nType] : cfg->weak[nType];
    auto it = table.find(nMacLv);
    return it == table.end() ? 0 : it->second;
  }
  std::int32_t lv = nMacLv < -5 ? -5 : (nMacLv > 5 ? 5 : nMacLv);
  int kind = (nType == 1 || nType == 2) ? nType : 0;
  return cfg->arr[kind][lv + 7];
}

std::int32_t CalCulateDmgNum(std::int64_t nDamage, const TDmgNumConfig& c) {
  if (c.nPower1 <= 0) return 1;
  if (nDamage >= c.nPower3) return c.nPowerID3;
  if (nDamage >= c.nPower2) return c.nPowerID2;
  if (nDamage >= c.nPower1) return c.nPowerID1;
  return 1;
}

}  // namespace quarn
