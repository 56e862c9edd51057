#pragma once
// Skill power formulas: a short arithmetic text such as "<SKILLLV>*12+30",
// parsed once when the magic table loads and evaluated at every cast.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/records/MagicRecords.h"

namespace quarn {

class TBaseObject;

// Operator codes; the position in "=#(#)#+#-#*#/#%" split at "#".
enum : std::uint8_t { fopEnd = 0, fopOpen, fopClose, fopAdd, fopSub, fopMul, fopDiv, fopMod };
// Cell kinds.
enum : std::uint8_t { fcOperator = 0, fcNumber = 1, fcVariable = 2 };

// Expands an NPC text variable ("<$STR(...)>" and the like) for an actor,
// through the first world thread's function NPC. Installed by the script
// layer; without it such variables read 0 (logged once).
class IFormulaTextVars {
 public:
  virtual ~IFormulaTextVars() = default;
  virtual std::string GetVariableText(TBaseObject* actor, std::string_view sText) = 0;
};
void SetFormulaTextVars(IFormulaTextVars* vars);

class TFormulation {
 public:
  // One cell of the parsed text, in text order.
  struct TCell {
    std::uint8_t btType = fcOperator;  // fcOperator, fcNumber, fcVariable
    std::uint8_t btOpt = fopEnd;       // the operator code
    std::uint16_t nVar = 0;            // index into VarNames() for a variable
    double dValue = 0;                 // a number's value
    std::string sText;                 // operator code, number as written, or variable name
  };
  using TValues = std::unordered_map<std::string, double>;

  TFormulation() = default;
  virtual ~TFormulation() = default;

  // Parses the text, replacing any earlier cells. False on a parse error,
  // including a number that does not read as one (a lone ".", a trailing
  // "E"): such a formula is refused here rather than failing at every cast.
  bool LoadFormulation(std::string_view sStr);

  // Evaluates for a caster and a learnt skill (may be null): SKILLLV, RAN
  // and NPC text variables are filled, each distinct name once.
  bool Compute(TBaseObject* Hitter, const TUserMagic* UserMagic, std::int64_t& nRet) const;
  // Evaluates with given variable values (missing names read 0).
  bool Compute(const TValues& dctCellValue, std::int64_t& nRet) const;

  const std::vector<TCell>& Cells() const { return m_cells; }
  const std::vector<std::string>& VarNames() const { return m_varNames; }

 private:
  // Evaluates with one value per entry of m_varNames.
  bool Evaluate(const double* values, std::int64_t& nRet) const;
  double VarValue(std::size_t i, TBaseObject* Hitter, const TUserMagic* UserMagic) const;

  std::vector<TCell> m_cells;
  std::vector<std::string> m_varNames;  // distinct variable names in first-use order
  std::vector<std::uint8_t> m_varKind;  // 0 SKILLLV, 1 RAN, 2 text variable
};

// The formula object a magic definition owns.
class TMagicFormula final : public TFormulation {};

// For the magic table loader: the parsed formula of a row, or none when the
// text is empty or does not parse (then the main log names the text, the
// file and the row).
std::unique_ptr<TMagicFormula> LoadMagicFormula(std::string_view sText, std::string_view sFileName, int nRow);

// The spell power of a skill's formula: false (and 0) when the magic has no
// formula; else the computed power, 0 when not above 0, otherwise scaled by
// AddRate and rounded (halves to even).
bool GetFMPower(TBaseObject* Hiter, const TUserMagic* UserMagic, std::int64_t& nPower, double AddRate);

// A uniform draw in [0, 1) from the process's random numbers.
double GameRandomUnit();

}  // namespace quarn
