// Server identity, network, shared directories, the cross-server switch,
// the server texts of String.ini and the editor's environment page.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
using R = TCfgRule;
// Binds the server's identity, addresses, ports, directories, texts and environment switches to
// their keys, and tells for each how it is loaded and which groups save it. ServerKeys wraps the
// rows into one table for the caller. Rules on a row alter the plain load, and a row without Save
// is written by no group from here, as with the String.ini texts and the cross-server keys. The
// saved rows are spread over five groups, so neighbours in the table often end up in different
// saves.
constexpr TCfgForm kText = TCfgForm::BoolText;
// Two forms are needed because ViewHackMessage and ViewAdmissionFailure are each saved by two
// groups, nEnvironmentSet with kText and nSrvValueSet with kUpper. The key in the settings then
// holds the form of whichever group saved last, so the BoolText rule that loads it has to cope
// with both.
constexpr TCfgForm kUpper = TCfgForm::BoolUpper;

// Within nEnvironmentSet the ranks run from 10 to 230 with 60 left out: that place is taken by
// LineNoticePreFix in the table of texts, so a new row must not use it. ReadOnly does not exclude
// a save, since QuarnConfigVer has that rule and rank 20 as well. The WriteOnly rows at the end
// are the opposite case: they take no value from this table's load, yet with ranks 10 to 40 they
// come first when nInternetSet is saved.
constexpr TCfgKey kServerKeys[] = {
    Key<&G::sGuildNotice>(kSecStrGuild, "GuildNotice"),
    Key<&G::boOpenKuafu>(kSecKuafu, "OpenKuafu"),
    Key<&G::nDemoKuafuPort>(kSecKuafu, "KuafuPort"),
    Key<&G::sDemoKuafuIP>(kSecKuafu, "KuafuIP").Rule(R::Cp936Once),
    Key<&G::sServerVer>(kSecServer, "ver").Rule(R::ReadOnly),
    Key<&G::sServerName>(kSecServer, "ServerName").Rule(R::KeptOnReload).Save(nGameSet, 10),
    Key<&G::sServerIPaddr>(kSecStrServer, "ServerIP"),
    Key<&G::sWebSite>(kSecStrServer, "WebSite"),
    Key<&G::sBbsSite>(kSecStrServer, "BbsSite"),
    Key<&G::sClientDownload>(kSecStrServer, "ClientDownload"),
    Key<&G::sQQ>(kSecStrServer, "QQ"),
    Key<&G::sPhone>(kSecStrServer, "Phone"),
    Key<&G::sBankAccount0>(kSecStrServer, "BankAccount0"),
    Key<&G::sBankAccount1>(kSecStrServer, "BankAccount1"),
    Key<&G::sBankAccount2>(kSecStrServer, "BankAccount2"),
    Key<&G::sBankAccount3>(kSecStrServer, "BankAccount3"),
    Key<&G::sBankAccount4>(kSecStrServer, "BankAccount4"),
    Key<&G::sBankAccount5>(kSecStrServer, "BankAccount5"),
    Key<&G::sBankAccount6>(kSecStrServer, "BankAccount6"),
    Key<&G::sBankAccount7>(kSecStrServer, "BankAccount7"),
    Key<&G::sBankAccount8>(kSecStrServer, "BankAccount8"),
    Key<&G::sBankAccount9>(kSecStrServer, "BankAccount9"),
    Key<&G::nServerNumber>(kSecServer, "ServerNumber").Save(nGameSet, 20),
    Key<&G::boViewHackMessage>(kSecServer, "ViewHackMessage").Rule(R::BoolText)
        .Save(nEnvironmentSet, 80, kText).Save(nSrvValueSet, 40, kUpper),
    Key<&G::boViewAdmissionFailure>(kSecServer, "ViewAdmissionFailure").Rule(R::BoolText)
        .Save(nEnvironmentSet, 90, kText).Save(nSrvValueSet, 50, kUpper),
    Key<&G::sGateAddr>(kSecServer, "GateAddr").Short(15).Rule(R::KeptOnReload),
    Key<&G::sMsgSrvAddr>(kSecServer, "MsgSrvAddr").Short(15).Rule(R::KeptOnReload).Save(nInternetSet, 70),
    Key<&G::nMsgSrvPort>(kSecServer, "MsgSrvPort").Rule(R::KeptOnReload).Save(nInternetSet, 80),
    Key<&G::sLogServerAddr>(kSecServer, "LogServerAddr").Short(15).Rule(R::KeptOnReload).Save(nInternetSet, 50),
    Key<&G::nLogServerPort>(kSecServer, "LogServerPort").Rule(R::KeptOnReload).Save(nInternetSet, 60),
    Key<&G::nSendBlock>(kSecServer, "SendBlock").Save(nSrvValueSet, 10),
    Key<&G::nCheckBlock>(kSecServer, "CheckBlock").Save(nSrvValueSet, 20),
    Key<&G::nAvailableBlock>(kSecServer, "AvailableBlock"),
    Key<&G::nGateLoad>(kSecServer, "GateLoad").Save(nSrvValueSet, 30),
    Key<&G::dwProcessMonstersTime>(kSecServer, "ProcessMonstersTime").Save(nSrvValueSet, 70),
    Key<&G::dwRegenMonstersTime>(kSecServer, "RegenMonstersTime").Save(nSrvValueSet, 80),
    Key<&G::dwHumanGetMsgTime>(kSecServer, "HumanGetMsgTimeLimit").Read32(),
    Key<&G::sGuildDir>(kSecShare, "GuildDir").Rule(R::KeptOnReload).Save(nDirectorySet, 10),
    Key<&G::sGuildFile>(kSecShare, "GuildFile").Rule(R::KeptOnReload).Save(nDirectorySet, 20),
    Key<&G::sVentureDir>(kSecShare, "VentureDir").Rule(R::KeptOnReload).Save(nDirectorySet, 30),
    Key<&G::sConLogDir>(kSecShare, "ConLogDir").Rule(R::KeptOnReload).Save(nDirectorySet, 40),
    Key<&G::sCastleDir>(kSecShare, "CastleDir").Rule(R::KeptOnReload).Save(nDirectorySet, 50),
    Key<&G::sEnvirDir>(kSecShare, "EnvirDir").Rule(R::KeptOnReload).Save(nDirectorySet, 60),
    Key<&G::sMapDir>(kSecShare, "MapDir").Rule(R::KeptOnReload).Save(nDirectorySet, 70),
    Key<&G::sNoticeDir>(kSecShare, "NoticeDir").Rule(R::KeptOnReload).Save(nDirectorySet, 80),
    Key<&G::sPlugDir>(kSecShare, "PlugDir").Rule(R::KeptOnReload).Save(nDirectorySet, 90),
    Key<&G::Gift_Key>(kSecSetup, "Gift_Key").Rule(R::Cp936Once).WriteMissing().Secret(),
    Key<&G::Gift_DomainName>(kSecSetup, "Gift_DomainName").Rule(R::Cp936Once).WriteMissing(),
    Elem<&G::Gift_PathDocument, 0>(kSecSetup, "Gift_PathDocument0").Rule(R::Cp936Once).WriteMissing(),
    Elem<&G::Gift_PathDocument, 1>(kSecSetup, "Gift_PathDocument1").Rule(R::Cp936Once).WriteMissing(),
    Key<&G::nMonGenRate>(kSecSetup, "GenMonRate").Save(nSrvValueSet, 60),
    Key<&G::boShowMakeItemMsg>(kSecSetup, "ShowMakeItemMsg").Save(nEnvironmentSet, 70),
    Key<&G::boDecViewAutoPlay>(kSecSetup, "DecViewAutoPlay").Save(nEnvironmentSet, 200),
    Key<&G::boShowExceptionMsg>(kSecSetup, "ShowExceptionMsg").Save(nEnvironmentSet, 100),
    Key<&G::nMonsterPowerRate>(kSecSetup, "MonsterPowerRate").Save(nEnvironmentSet, 150),
    Key<&G::nItemsPowerRate>(kSecSetup, "ItemsPowerRate").Save(nEnvironmentSet, 160),
    Key<&G::nItemsACPowerRate>(kSecSetup, "ItemsACPowerRate").Save(nEnvironmentSet, 170),
    Key<&G::boSendOnlineCount>(kSecSetup, "SendOnlineCount").Save(nEnvironmentSet, 110),
    Key<&G::nSendOnlineCountRate>(kSecSetup, "SendOnlineCountRate").Save(nEnvironmentSet, 120),
    Key<&G::nSendOnlineCountOffset>(kSecSetup, "SendOnlineCountOffset").Save(nEnvironmentSet, 130),
    Key<&G::dwSendOnlineTime>(kSecSetup, "SendOnlineTime").Save(nEnvironmentSet, 140),
    Key<&G::nSoftVersionDate>(kSecSetup, "SoftVersionDate").Save(nEnvironmentSet, 10),
    Key<&G::boCanOldClientLogon>(kSecSetup, "CanOldClientLogon").Rule(R::BoolOne).Save(nEnvironmentSet, 190),
    Key<&G::boBFHumanToKF>(kSecSetup, "BFHumanToKF").Save(nEnvironmentSet, 210),
    Key<&G::boBFUToKF>(kSecSetup, "BFUToKF").Save(nEnvironmentSet, 220),
    Key<&G::boBFFlagToKF>(kSecSetup, "BFFlagToKF").Save(nEnvironmentSet, 230),
    Key<&G::dwConsoleShowUserCountTime>(kSecSetup, "ConsoleShowUserCountTime").Save(nEnvironmentSet, 30),
    Key<&G::dwShowLineNoticeTime>(kSecSetup, "ShowLineNoticeTime").Save(nEnvironmentSet, 40),
    Key<&G::nLineNoticeColor>(kSecSetup, "LineNoticeColor").Save(nEnvironmentSet, 50),
    Key<&G::boNPCheckTrigger>(kSecServer, "NPCheckTrigger").Rule(R::BoolText),
    Key<&G::sConfigVer>(kSecSetup, "QuarnConfigVer").Rule(R::ReadOnly).Save(nEnvironmentSet, 20),
    Key<&G::HUMVIEWRANGE>(kSecSetup, "HumViewRange").Probe(-1, 1).WriteValue(8).Save(nEnvironmentSet, 180),
    // Written by the network page; .\Setup.json alone sets them at start.
    Key<&G::sIDSAddr>(kSecServer, "IDSAddr").Short(15).Rule(R::WriteOnly).Save(nInternetSet, 10),
    Key<&G::nIDSPort>(kSecServer, "IDSPort").Rule(R::WriteOnly).Save(nInternetSet, 20),
    Key<&G::sDBAddr>(kSecServer, "DBAddr").Short(15).Rule(R::WriteOnly).Save(nInternetSet, 30),
    Key<&G::nDBPort>(kSecServer, "DBPort").Rule(R::WriteOnly).Save(nInternetSet, 40),
};
}  // namespace

// Each row carries its own section, so one table can cover the share, server, setup, cross-server
// and String.ini sections together; the label passed here selects none of them.
TCfgKeyTable ServerKeys() { return MakeKeyTable("server", kServerKeys); }

}  // namespace quarn::cfgkeys
