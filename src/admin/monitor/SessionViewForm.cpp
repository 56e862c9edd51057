// "查看全局会话": the session list of the session-server link, copied under
// its lock. The session id is masked: with the account and the address it
// would admit a login.
#include "admin/monitor/MonitorForms.h"
#include "engine/session/SessionList.h"

namespace quarn {

namespace {

constexpr const char* kMaskedSessionId = "******";

class TSessionViewForm final : public IAdminForm {
 public:
  explicit TSessionViewForm(TMonitorSeams seams) : IAdminForm("sessions", "查看全局会话"), m_seams(std::move(seams)) {
    TForm& f = Form();
    // The panel behind the grid: its text shows only while the grid is
    // hidden, which on the page it never is (the grid is drawn at once).
    f.Add({.name = "PanelStatus", .kind = TCtlKind::Label}).visible = false;
    TControl g{.name = "GridSession", .kind = TCtlKind::Grid};
    g.cells = {{"序号", "登录帐号", "登录地址", "会话ID号", "充值", "充值模式"}, std::vector<std::string>(6)};
    g.value = 1;
    f.Add(std::move(g));
    f.Add({.name = "ButtonRefGrid", .kind = TCtlKind::Button, .caption = "刷新(&R)"}).onClick = [this] {
      RefGridSession();
    };
  }

  void Open() override { RefGridSession(); }

 private:
  void RefGridSession() {
    TForm& f = Form();
    f.At("PanelStatus").caption = "Refreshing Grid...";
    f.MarkChanged("PanelStatus");
    const std::vector<TSessInfo> list = m_seams.sessions ? m_seams.sessions() : std::vector<TSessInfo>{};
    TControl& g = f.At("GridSession");
    g.cells.resize(1);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const TSessInfo& s = list[i];
      g.cells.push_back({std::to_string(i), s.sAccount, s.sIPaddr, kMaskedSessionId, std::to_string(s.nPayMent),
                         std::to_string(s.nPayMode)});
    }
    if (list.empty()) g.cells.emplace_back(6);
    if (g.value >= static_cast<std::int64_t>(g.cells.size())) g.value = static_cast<std::int64_t>(g.cells.size()) - 1;
    f.MarkChanged("GridSession");
  }

  TMonitorSeams m_seams;
};

}  // namespace

std::unique_ptr<IAdminForm> MakeSessionViewForm(TMonitorSeams seams) {
  return std::make_unique<TSessionViewForm>(std::move(seams));
}

}  // namespace quarn
