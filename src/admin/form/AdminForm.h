#pragma once
// One administrator's form as the console serves it: its model (controls,
// events, dialogs) and what opening and closing it do. Every handler runs
// on the admin strand (the main loop), one request at a time.
#include <string>

#include "admin/form/FormModel.h"

namespace quarn {

class IAdminForm {
 public:
  explicit IAdminForm(std::string id, std::string caption) : m_id(std::move(id)), m_form(std::move(caption)) {}
  virtual ~IAdminForm() = default;
  IAdminForm(const IAdminForm&) = delete;
  IAdminForm& operator=(const IAdminForm&) = delete;

  const std::string& Id() const { return m_id; }
  TForm& Form() { return m_form; }
  const TForm& Form() const { return m_form; }

  // The opening: what a fresh window shows. Never changes a live value.
  virtual void Open() = 0;
  // The lease ended (close, lapse, take-over, void). Writes nothing.
  virtual void Closed() {}
  // A form with a timer: the page asks for its state every TimerMs() and
  // each such request runs OnTimer first (0: no timer).
  virtual int TimerMs() const { return 0; }
  virtual void OnTimer() {}
  // True while the form holds edits that no Save has written yet (the
  // page warns before it is closed or reloaded). Asked after every request;
  // a form may read its controls back to tell.
  virtual bool Unsaved() { return false; }
  // Runs after each request's handlers, before the answer is built: a form
  // that enables its buttons from what it shows (a Save usable only while
  // something is unsaved) does it here.
  virtual void AfterRequest() {}

  // ---- the request being handled ----
  void BeginRequest(std::string who) {
    m_who = std::move(who);
    m_failStatus = 0;
    m_failText.clear();
    m_closeAsked = false;
    m_openAsked.clear();
    m_said.clear();
  }
  const std::string& Who() const { return m_who; }
  // A handler's failure: the request answers `status` (500 for a failed
  // write) with `why`; what it had not done stays undone.
  void Fail(int status, std::string why) {
    if (m_failStatus == 0) {
      m_failStatus = status;
      m_failText = std::move(why);
    }
  }
  int FailStatus() const { return m_failStatus; }
  const std::string& FailText() const { return m_failText; }
  // What the page tells the operator after the request, in the console's
  // language ("已保存": a save that was written). A failure says itself
  // through Fail.
  void Say(std::string text) { m_said = std::move(text); }
  const std::string& Said() const { return m_said; }
  // A closing button (OK, Cancel) ends the lease after its handler.
  void AskClose() { m_closeAsked = true; }
  bool CloseAsked() const { return m_closeAsked; }
  // A button that opens another registered form: the answer names it and
  // the page opens that form's page (which takes its own lease).
  void AskOpen(std::string formId) { m_openAsked = std::move(formId); }
  const std::string& OpenAsked() const { return m_openAsked; }

  // Logs one live write or save: form, control, old -> new, who, outcome.
  void LogWrite(const std::string& control, const std::string& oldValue, const std::string& newValue,
                const std::string& outcome) const;

 private:
  std::string m_id;
  TForm m_form;
  std::string m_who;
  int m_failStatus = 0;
  std::string m_failText;
  bool m_closeAsked = false;
  std::string m_openAsked;
  std::string m_said;
};

}  // namespace quarn
