/*
 * Lets the operator build a magic's power formula from buttons, parse it, try it with sample
 * values and hand the text back to the form that asked for it. The caller leaves a formula and a
 * callback in a shared slot, and the form takes both when it opens. Parsing fills the grid with
 * the formula's variables; the trial then computes that parsed formula with the grid's values, not
 * the text now in the box. Confirming passes the box's text to the callback and closes the form.
 */
#include "admin/magic/PowerFormulaForm.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <unordered_map>

#include "admin/console/AdminConsole.h"
#include "foundation/Log.h"
#include "magic/formula/Formulation.h"

namespace quarn {

namespace {


constexpr const char* kResultHead = "试算结果：";
constexpr const char* kGrid = "vlValue";

// The one slot between OpenPowerFormula and the form's Open. It holds a single request, so a
// second one made before the form opens replaces the first.
struct TPending {
  std::string formula;
  std::function<void(const std::string&)> onOK;
};
TPending& Pending() {
  static TPending p;
  return p;
}

// Changes a to z only. Bytes outside ASCII pass through unchanged, so Chinese names in a formula
// are not damaged.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool SameNoCase(const std::string& a, const std::string& b) { return UpperAscii(a) == UpperAscii(b); }

// A trial value: a decimal number with "." whatever the locale.
bool TrialNumber(const std::string& text, double& out) {
  std::string_view v = text;
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  // std::from_chars takes a minus sign but no plus sign, so a leading plus is removed here.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  // The number must use up the whole text: "1.5" passes, "1.5x" does not.
  return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

class TPowerFormulaForm final : public IAdminForm {
 public:
  // The handlers find the controls again by these names, so a renamed control must be renamed in
  // them too. Row 0 of the grid is its heading, and the values start at row 1.
  TPowerFormulaForm() : IAdminForm(kPowerFormulaFormId, "威力公式配置") {
    TForm& f = Form();
    f.Add({.name = "lbl1", .kind = TCtlKind::Label, .caption = "公式配置："});
    f.Add({.name = "mmFormula", .kind = TCtlKind::Edit});
    // The text the 常量 and 变量 buttons insert (their input box).
    f.Add({.name = "edtInput", .kind = TCtlKind::Edit, .caption = "常量/变量："});
    AddButton("btnSkillLevel", "技能等级", [this] { Append("<SKILLLV>"); });
    AddButton("btnSkillLevelUp", "随机小数", [this] { Append("<RAN>"); });
    AddButton("btnConst", "常量", [this] { btnConstClick(); });
    AddButton("btnVar", "变量", [this] { btnVarClick(); });
    f.Add({.name = "lbl2", .kind = TCtlKind::Label,
           .caption = "技能自定义威力计算公式：\n支持加减乘除（/）运算符\n支持小括号及括号嵌套\n支持取余运算（%）\n\n"
                      "变量、常量均按照脚本格式书写，即用<>包围\n<SKILLLV>——技能等级\n"
                      "<RAN>——0-1之间的随机小数，幸运越大，=1的几率越大"});
    f.Add({.name = kGrid, .kind = TCtlKind::Grid, .cells = {{"变量、常量等", "试算值"}}});
    AddButton("btnExact", "解析公式", [this] { btnExactClick(); });
    AddButton("btnCompute", "试算", [this] { btnComputeClick(); });
    f.Add({.name = "lblResult", .kind = TCtlKind::Label, .caption = kResultHead});
    AddButton("btnOK", "确定公式", [this] { btnOKClick(); });
  }

  // Empties the slot after taking it, so a request serves one opening. Opening again without a new
  // OpenPowerFormula call shows an empty formula and has no callback.
  void Open() override {
    TPending& p = Pending();
    Form().SetText("mmFormula", p.formula);
    m_onOK = std::move(p.onOK);
    p = TPending{};
  }

 private:
  void AddButton(const char* name, const char* caption, std::function<void()> click) {
    Form().Add({.name = name, .kind = TCtlKind::Button, .caption = caption, .onClick = std::move(click)});
  }

  void Append(const std::string& text) {
    TForm& f = Form();
    f.SetText("mmFormula", f.At("mmFormula").text + text);
    f.MarkChanged("mmFormula");
  }

  // The input box's text, taken (an empty box is a cancelled input).
  std::string TakeInput() {
    TForm& f = Form();
    std::string t = f.At("edtInput").text;
    f.SetText("edtInput", "");
    f.MarkChanged("edtInput");
    return t;
  }

  // Completes the brackets and the dollar sign in this order, then puts the text in upper case:
  // "abc" becomes "$abc", "<$abc", "<$abc>" and is appended as "<$ABC>". Text that already starts
  // with "<" gets no dollar sign.
  void btnConstClick() {
    std::string s = TakeInput();
    if (s.empty()) return;
    if (s.front() != '<' && s.front() != '$') s.insert(0, "$");
    if (s.front() != '<') s.insert(0, "<");
    if (s.back() != '>') s += '>';
    Append(UpperAscii(s));
  }

  void btnVarClick() {
    std::string s = TakeInput();
    if (s.empty()) return;
    // A bare name is wrapped whole: "s1" becomes "<$Str(s1)>" and is appended as "<$STR(S1)>".
    if (s.rfind("<$Str(", 0) != 0) s = "<$Str(" + s + ")>";
    Append(UpperAscii(s));
  }

  void btnExactClick() {
    TForm& f = Form();
    TControl& grid = f.At(kGrid);
    // Keeps only the heading, so values typed for an earlier parse are lost.
    grid.cells.resize(1);
    f.MarkChanged(kGrid);
    // Cleared before the parse, so after a failed one m_parsed is empty and the trial can tell the
    // operator that nothing is parsed.
    m_parsed.reset();
    if (!m_formula.LoadFormulation(f.At("mmFormula").text)) {
      f.ShowError("公式解析失败，请检查公式内容！");
      return;
    }
    m_parsed = f.At("mmFormula").text;
    for (const auto& c : m_formula.Cells()) {
      if (c.btType != fcVariable) continue;
      bool listed = false;
      for (std::size_t r = 1; r < grid.cells.size(); ++r) listed = listed || SameNoCase(grid.cells[r][0], c.sText);
      // A variable used several times gets one row, compared without regard to case, since the
      // trial refuses a repeated key. The "0" is a valid number, so a trial can run before
      // anything is typed.
      if (!listed) grid.cells.push_back({c.sText, "0"});
    }
  }

  void btnComputeClick() {
    TForm& f = Form();
    const TControl& grid = f.At(kGrid);
    TFormulation::TValues values;
    for (std::size_t r = 1; r < grid.cells.size(); ++r) {
      const auto& row = grid.cells[r];
      // A row may have fewer than two cells. A missing value reads as empty text, which
      // TrialNumber refuses, and the trial stops there.
      const std::string key = row.empty() ? std::string() : row[0];
      const std::string text = row.size() > 1 ? row[1] : std::string();
      if (values.count(key)) {
        f.ShowError("Key重复");
        return;
      }
      double v = 0;
      if (!TrialNumber(text, v)) {
        f.ShowError("'" + text + "' 不是有效的数值");
        return;
      }
      values[key] = v;
    }
    std::int64_t result = 0;
    TControl& label = f.At("lblResult");
    // The trial computes the formula as last parsed; the operator is told
    // when that is none, or not the text in the box.
    const bool stale = m_parsed && *m_parsed != f.At("mmFormula").text;
    if (m_formula.Compute(values, result)) {
      label.caption = kResultHead + std::to_string(result);
      if (stale) Say("按上次解析的公式试算: 公式已修改, 请点击“解析公式”后再试算");
    } else {
      label.caption = std::string(kResultHead) + "计算错误";
      f.ShowError(std::string(kResultHead) + "计算错误！" +
                  (!m_parsed ? "\n公式还没有解析: 请先点击“解析公式”, 再填写试算值并试算."
                   : stale   ? "\n公式已修改: 试算的是上次解析的公式, 请先点击“解析公式”."
                             : "\n公式无法用这些试算值计算: 请检查公式是否完整, 除数或取余的数是否为 0."));
    }
    f.MarkChanged("lblResult");
  }

  void btnOKClick() {
    const std::string text = Form().At("mmFormula").text;
    // Runs before AskClose, while the form is still open. The text goes out as it stands in the
    // box, parsed or not, and without a callback it is only logged that the formula was confirmed.
    if (m_onOK) m_onOK(text);
    MainOutMessage("[Form] 威力公式配置 (formula): " + Who() + " 确定了公式");
    AskClose();
  }

  TFormulation m_formula;
  std::optional<std::string> m_parsed;  // the text 解析公式 last parsed
  std::function<void(const std::string&)> m_onOK;
};

}  // namespace

// Only stores the request and shows nothing itself; the form reads it in Open, so this call has to
// come first.
void OpenPowerFormula(std::string formula, std::function<void(const std::string&)> onOK) {
  Pending() = TPending{std::move(formula), std::move(onOK)};
}

std::unique_ptr<IAdminForm> MakePowerFormulaForm() { return std::make_unique<TPowerFormulaForm>(); }

void RegisterPowerFormulaForm() {
  RegisterAdminForm({kPowerFormulaFormId, "威力公式配置", "", [] { return MakePowerFormulaForm(); }, false});
}

}  // namespace quarn
