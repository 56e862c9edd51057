#pragma once
// The power formula tester "威力公式配置" (form id "formula"): the
// administrator writes a magic's power formula with insert buttons, parses
// it to list its variables, types trial values and computes a trial
// result. Another form opens it for one formula:
//   OpenPowerFormula(d->Magic.Formula, [d](const std::string& f) { d->Magic.Formula = f; });
//   AskOpen(kPowerFormulaFormId);
// The callback runs only when 确定公式 closes the tester; any other close
// leaves the caller's text alone. Runs on the admin strand.
#include <functional>
#include <memory>
#include <string>

#include "admin/form/AdminForm.h"

namespace quarn {

inline constexpr const char* kPowerFormulaFormId = "formula";

// The text and the taker of the next opening of the tester (replaces an
// earlier request not yet opened).
void OpenPowerFormula(std::string formula, std::function<void(const std::string&)> onOK);

// A new tester model (registered with a new model at every opening).
std::unique_ptr<IAdminForm> MakePowerFormulaForm();
// Adds the tester to the console's forms (no menu entry).
void RegisterPowerFormulaForm();

}  // namespace quarn
