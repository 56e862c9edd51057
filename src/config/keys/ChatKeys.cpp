// Chat channel gates and limits, chat texts, and the colour pairs (text,
// background) of each kind of message. Colours are palette indexes; a
// background of -1 is kept.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

constexpr TCfgKey kChatKeys[] = {
    Key<&G::boShutRedMsgShowGMName>(kSecSetup, "ShutRedMsgShowGMName").Save(nChatControl, 60),
    Key<&G::nSayMsgMaxLen>(kSecSetup, "SayMsgMaxLen").Save(nChatControl, 20),
    Key<&G::dwSayMsgTime>(kSecSetup, "SayMsgTime").Save(nChatControl, 30),
    Key<&G::nSayMsgCount>(kSecSetup, "SayMsgCount").Save(nChatControl, 40),
    Key<&G::dwDisableSayMsgTime>(kSecSetup, "DisableSayMsgTime").Save(nChatControl, 35),
    Key<&G::nSayRedMsgMaxLen>(kSecSetup, "SayRedMsgMaxLen").Save(nChatControl, 50),
    Key<&G::nCanShoutMsgLevel>(kSecSetup, "CanShoutMsgLevel").Save(nChatControl, 70),
    Key<&G::nGuildChatLevel>(kSecSetup, "nGuildChatLevel").Save(nChatControl, 90),
    Key<&G::nGuildChatTime>(kSecSetup, "nGuildChatTime").Save(nChatControl, 100),
    Key<&G::nTeamChatLevel>(kSecSetup, "nTeamChatLevel").Save(nChatControl, 110),
    Key<&G::nTeamChatTime>(kSecSetup, "nTeamChatTime").Save(nChatControl, 120),
    Key<&G::nCanPrivateMsgLevel>(kSecSetup, "CanPrivateMsgLevel").Save(nChatControl, 80),
    Key<&G::nCanFJShoutMsg>(kSecSetup, "nCanFJShoutMsg").Save(nChatControl, 130),
    Key<&G::nCanFJShoutMsgTime>(kSecSetup, "nCanFJShoutMsgTime").Save(nChatControl, 140),
    Key<&G::nCanShoutMsgTime>(kSecSetup, "nCanShoutMsgTime").Save(nChatControl, 150),
    Key<&G::nCanSJShoutMsg>(kSecSetup, "nCanSJShoutMsg").Save(nChatControl, 160),
    Key<&G::nCanSJShoutMsgTime>(kSecSetup, "nCanSJShoutMsgTime").Save(nChatControl, 170),
    Key<&G::btWhisperMsgFColor>(kSecSetup, "WhisperMsgFColor").Save(nFontColor, 30),
    Key<&G::btWhisperMsgBColor>(kSecSetup, "WhisperMsgBColor").Probe(-2, -1).Save(nFontColor, 40),
    Key<&G::btGMWhisperMsgFColor>(kSecSetup, "GMWhisperMsgFColor").Save(nFontColor, 50),
    Key<&G::btGMWhisperMsgBColor>(kSecSetup, "GMWhisperMsgBColor").Probe(-2, -1).Save(nFontColor, 60),
    Key<&G::btWhisperMsgFColorEX>(kSecSetup, "btWhisperMsgFColorex").Save(nFontColor, 70),
    Key<&G::btWhisperMsgBColorEX>(kSecSetup, "btWhisperMsgBColorex").Probe(-2, -1).Save(nFontColor, 80),
    Key<&G::btCryMsgFColor>(kSecSetup, "CryMsgFColor").Save(nFontColor, 90),
    Key<&G::btCryMsgBColor>(kSecSetup, "CryMsgBColor").Probe(-2, -1).Save(nFontColor, 100),
    Key<&G::btGreenMsgFColor>(kSecSetup, "GreenMsgFColor").Save(nFontColor, 110),
    Key<&G::btGreenMsgBColor>(kSecSetup, "GreenMsgBColor").Probe(-2, -1).Save(nFontColor, 120),
    Key<&G::btBlueMsgFColor>(kSecSetup, "BlueMsgFColor").Save(nFontColor, 130),
    Key<&G::btBlueMsgBColor>(kSecSetup, "BlueMsgBColor").Probe(-2, -1).Save(nFontColor, 140),
    Key<&G::btRedMsgFColor>(kSecSetup, "RedMsgFColor").Save(nFontColor, 150),
    Key<&G::btRedMsgBColor>(kSecSetup, "RedMsgBColor").Probe(-2, -1).Save(nFontColor, 160),
    Key<&G::btGuildMsgFColor>(kSecSetup, "GuildMsgFColor").Save(nFontColor, 170),
    Key<&G::btGuildMsgBColor>(kSecSetup, "GuildMsgBColor").Probe(-2, -1).Save(nFontColor, 180),
    Key<&G::btGroupMsgFColor>(kSecSetup, "GroupMsgFColor").Save(nFontColor, 190),
    Key<&G::btGroupMsgBColor>(kSecSetup, "GroupMsgBColor").Probe(-2, -1).Save(nFontColor, 200),
    Key<&G::btCustMsgFColor>(kSecSetup, "CustMsgFColor").Save(nFontColor, 210),
    Key<&G::btQLCYMsgFColor>(kSecSetup, "QLCYMsgFColor").Save(nFontColor, 230),
    Key<&G::btQLCYMsgBColor>(kSecSetup, "QLCYMsgBColor").Probe(-2, -1).Save(nFontColor, 240),
    Key<&G::btCYTMsgFColor>(kSecSetup, "CYTMsgFColor").Save(nFontColor, 250),
    Key<&G::btCYTMsgBColor>(kSecSetup, "CYTMsgBColor").Probe(-2, -1).Save(nFontColor, 260),
    Key<&G::btCYTMsgTime>(kSecSetup, "CYTMsgTime").Probe(-2, -1).Save(nFontColor, 270),
    Key<&G::btWorldSayFColor>(kSecSetup, "WorldSayFColor").Save(nFontColor, 320),
    Key<&G::btWorldSayBColor>(kSecSetup, "WorldSayBColor").Probe(-2, -1).Save(nFontColor, 330),
    Key<&G::btWorldSayMsgTime>(kSecSetup, "WorldSayMsgTime").Probe(-2, -1).Save(nFontColor, 340),
    Key<&G::btCustMsgBColor>(kSecSetup, "CustMsgBColor").Probe(-2, -1).Save(nFontColor, 220),
    Key<&G::btItemDropFColor>(kSecSetup, "ItemDropFColor").Probe(-2, -1).Save(nFontColor, 280),
    Key<&G::btItemDropBColor>(kSecSetup, "ItemDropBColor").Probe(-2, -1).Save(nFontColor, 290),
    Key<&G::btShowItemFColor>(kSecSetup, "ShowItemFColor").Probe(-2, -1).Save(nFontColor, 300),
    Key<&G::btShowItemBColor>(kSecSetup, "btShowItemBColor").Probe(-2, -1).Save(nFontColor, 310),
    Key<&G::boShowPreFixMsg>(kSecSetup, "ShowPreFixMsg").Save(nChatControl, 180),
    Key<&G::boNeedCYT>(kSecSetup, "NeedCYT").Save(nChatControl, 230),
    Key<&G::dwSayWorldMsgTime>(kSecSetup, "SayWorldMsgTime").Save(nChatControl, 190),
    Key<&G::nAntiRobotTimeOut>(kSecSetup, "AntiRobotTimeOut").Save(nChatControl, 200),
    Key<&G::boChatPrivateShowLevel>(kSecSetup, "ChatPrivateShowLevel").Save(nChatControl, 210),
    Key<&G::sChatPrivateShowSuffix>(kSecSetup, "ChatPrivateShowSuffix").Save(nChatControl, 220),
    Key<&G::btHearMsgFColor>(kSecSetup, "HearMsgFColor").Save(nFontColor, 10),
    Key<&G::btHearMsgBColor>(kSecSetup, "HearMsgBColor").Probe(-2, -1).Save(nFontColor, 20),
    Key<&G::GMRedMsgCmd>(kSecSetup, "GMRedMsgCmd").Save(nChatControl, 10),
};
}  // namespace

TCfgKeyTable ChatKeys() { return MakeKeyTable("chat and font colours", kChatKeys); }

}  // namespace quarn::cfgkeys
