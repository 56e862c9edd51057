#pragma once
// The game parameter form "游戏参数" (form "game"): twenty pages on one
// guarded page control, one Save button and settings group per page. The
// shell builds the pages, the Save buttons, the fixed lists and the hints;
// each page adds its controls from its table in its own source file
// (Build<Page>() below) and its fill steps, in the order of the opening.
#include <memory>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/game/SpeedRefresh.h"

namespace quarn {

class TGameConfigForm final : public TParamForm {
 public:
  TGameConfigForm();
  // `speedRefresh`: how the game speed page's save reaches the world's
  // threads (none: the save refreshes nobody).
  explicit TGameConfigForm(TSpeedRefreshSeams speedRefresh);

  // Set by the interval edits of the game speed page; read and cleared by
  // that page's Save. A new form (every opening) starts with it false.
  bool FChgGlobalCD = false;
  const TSpeedRefreshSeams& SpeedRefreshSeams() const { return m_speedRefresh; }

 private:
  void FormCreate();
  void BuildEnvironmentPage();
  void BuildGameSpeedButtons();
  // The page "游戏速度" (GameSpeedPage.cpp).
  void BuildGameSpeedPage();
  void RefGameSpeedConf();
  void IntervalTimeChange(const char* sender, int tag);
  void ButtonGameSpeedDefaultClick();
  void GameSpeedSaved(bool written);
  void ApplyHints();
  bool ButtonGeneralSaveStep(TSaveCopies& copies);

  TSpeedRefreshSeams m_speedRefresh;
};

std::unique_ptr<IAdminForm> MakeGameConfigForm(TSpeedRefreshSeams speedRefresh = {});

}  // namespace quarn
