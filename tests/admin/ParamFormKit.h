#pragma once
// Writes every settings group of a parameter form's Save buttons: what the
// edits before put in force is then saved, and the next opening of a form
// that writes those groups starts unmarked.
#include <string>

#include "admin/paramform/ParamForm.h"

namespace quarn::test {

inline void SaveEveryGroup(TParamForm& form) {
  for (const std::string& b : form.SaveButtonNames()) form.Save(b);
}

}  // namespace quarn::test
