// The task panel: a task's entry as the client shows it, and the label of
// its state on the function script.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

// The state's format text filled with the texts in order: each "%s" takes
// the next text, "%%" is a percent sign. False when the format asks for
// more texts than given or for anything but texts.
bool FillTaskFormat(const std::string& fmt, const std::vector<std::string>& texts, std::string& out) {
  out.clear();
  std::size_t next = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    if (i + 1 >= fmt.size()) return false;
    const char c = fmt[++i];
    if (c == '%') {
      out += '%';
    } else if (c == 's' || c == 'S') {
      if (next >= texts.size()) return false;
      out += texts[next++];
    } else {
      return false;
    }
  }
  return true;
}

const char* TaskStateLabel(std::int32_t nState) {
  switch (nState) {
    case 0: return "@PickTask";
    case 1: return "@ChangeTask";
    case 2: return "@CompleteTask";
    case 3: return "@DeleteTask";
    default: return nullptr;
  }
}

}  // namespace

void TPlayObject::SendNewTaskInfo(std::int32_t nTaskID, std::int32_t nState, const std::vector<std::string>& texts) {
  SendNewTaskInfoEX(nTaskID, nState, texts, {});
}

void TPlayObject::SendNewTaskInfoEX(std::int32_t nTaskID, std::int32_t nState, const std::vector<std::string>& texts,
                                    const std::vector<std::string>& effects) {
  TNewTaskInfo task;
  if (!GetNewTaskInfo(nTaskID, task)) return;
  const std::string* fmt = nState == 0   ? &task.pickinfo
                           : nState == 1 ? &task.haveinfo
                           : nState == 2 ? &task.Completeinfo
                                         : nullptr;
  std::string content;
  if (fmt && !fmt->empty() && !FillTaskFormat(*fmt, texts, content)) {
    OutErrorLog("[Exception] TPlayObject::SendNewTaskInfo:ID " + std::to_string(nTaskID));
    content.clear();
  }
  nlohmann::ordered_json j;
  j["type"] = task.ID;
  if (nState != 3) j["head"] = {{"content", task.TaskTitle}, {"color", 1}};
  nlohmann::ordered_json body;
  body["content"] = content;
  if (!effects.empty()) body["effect"] = effects;
  j["body"] = body;
  j["flag"] = nState;
  j["taskid"] = task.ID;
  for (const TTaskEffect& e : task.TaskEffect)
    if (e.Effect_Status == nState) {
      j["animID"] = e.Effect_Id;
      j["offsetX"] = e.Effect_X;
      j["offsetY"] = e.Effect_Y;
    }
  j["order"] = task.ShowOrder;
  SendDefMessage(SM_MISSINFO, 0, 0, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (const char* label = TaskStateLabel(nState)) FuncNpcCallEx(label, {std::to_string(nTaskID)});
}

}  // namespace quarn
