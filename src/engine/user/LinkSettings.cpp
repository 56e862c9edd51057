#include "engine/user/LinkSettings.h"

#include "config/ConfigStore.h"

namespace quarn {

TDBLinkSettings DBLinkSettingsFromConfig() {
  TDBLinkSettings s;
  if (const TGameConfig* c = g_DataConfig.Get()) {
    s.sDBAddr = c->sDBAddr;
    s.nDBPort = c->nDBPort;
    s.nKuafuServer = c->nKuafuServer;
    s.boCheckDummyName = c->boCheckDummyName;
  }
  // Read live, so that a settings reload changes the light of the day.
  s.DayLightOf = [](int hour) {
    const TGameConfig* c = g_DataConfig.Get();
    return c ? static_cast<int>(c->DayLightOf(hour)) : -1;
  };
  return s;
}

TSessionLinkSettings SessionLinkSettingsFromConfig() {
  TSessionLinkSettings s;
  if (const TGameConfig* c = g_DataConfig.Get()) {
    s.sIDSAddr = c->sIDSAddr;
    s.nIDSPort = c->nIDSPort;
  }
  return s;
}

TUserEngineSettings UserEngineSettingsFromConfig() {
  TUserEngineSettings s;
  if (const TGameConfig* c = g_DataConfig.Get()) {
    s.dwHumanFreeDelayTime = c->dwHumanFreeDelayTime;
    s.nStartPermission = c->nStartPermission;
    s.nSendOnlineCountRate = c->nSendOnlineCountRate;
    s.nSendOnlineCountOffset = c->nSendOnlineCountOffset;
  }
  return s;
}

}  // namespace quarn
