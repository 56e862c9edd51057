#pragma once
// The administrator's forms of the local web console. A form registers
// once (before the console starts): its menu entry opens the generic form
// page, GET /form?form=<id>, which draws any form from its state; the
// JSON endpoints POST /api/form/{open,state,alive,page,change,press,dblclick,answer,close}
// run its model on the main loop behind the console's checks.
#include <functional>
#include <memory>
#include <string>

#include "admin/form/AdminForm.h"

namespace quarn {

struct TServiceParts;

struct TAdminFormDef {
  std::string id;       // "skill": the menu entry is "form:skill"
  std::string caption;  // "技能设置"
  std::string menu;     // "选项"; "" for a form that another form's button opens (no menu entry)
  std::function<std::unique_ptr<IAdminForm>()> factory;
  // One model for the process (made at the first opening, kept across
  // openings); otherwise a new model at every opening.
  bool keep = true;
};

// Adds the form and its menu entry (a form with that id is replaced).
void RegisterAdminForm(TAdminFormDef def);

// The endpoints, the generic page, the lease voider of the settings
// reload, and the forms of the program. Called once by the start-up.
void RegisterAdminConsole(TServiceParts& parts);

// Answers of the endpoints for one request (tests call them directly;
// the console's routes call them on the main loop).
struct TAdminReply {
  int status = 200;
  std::string body;
};
TAdminReply AdminFormRequest(const std::string& op, const std::string& body, const std::string& who);
// The model of a registered form (nullptr before its first opening).
IAdminForm* AdminFormModel(const std::string& id);
// Voids every held lease of every form (`why` is told at the next request).
void VoidAdminLeases(const std::string& why);
// The generic page, and the script of its heartbeat worker (GET
// /form/beat.js), which keeps the lease of an open page alive.
const std::string& AdminFormPageHtml();
const char* AdminFormBeatJs();

}  // namespace quarn
