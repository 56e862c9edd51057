// Every ident family compiles together (no name defined twice) and a few
// values that peers depend on are what the protocol says.
#include <gtest/gtest.h>

#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/DBIdents.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/LauncherIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/SessionIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "foundation/wire/idents/ZoneIdents.h"

namespace quarn {
namespace {

// These are checked while compiling, so a changed number stops this test from building instead of
// failing at run time.
static_assert(CM_ERROR_MSG == -1 && CM_HEART == 60000 && CM_DISCONNECTED == 536870910 &&
              CM_ILLEGAL_MSG == 805306366);
// Each pair is two names for one number, so a switch cannot have both as case labels. The number
// itself may change here as long as both names change together.
static_assert(CM_GETPLAYERINFO == CM_SENDAllUSERSTATE && CM_SENDWENDRIXGIFTLIST == SM_SENDWENDRIXGIFTLIST);
static_assert(RM_KILLINTENSTEPMOVE == SM_KILLINTENSTEPMOVE && RM_SeizeDragonMove == 10071);
static_assert(RM_DISAPPEAR == 10000 && RM_HolyHit == 33050 && RM_THR_REFMSG == 30017);
static_assert(GM_OPEN == 1 && GM_DATA == 5 && GM_SERVERUSERINDEX == 6 && GM_RECEIVE_OK == 7 && GM_MAGIC == 50001);
static_assert(TM_DELAYMSG2 == 999 && TM_RECMSG == 999 && TM_QUERYNEWMAIL == 10078);
// The load and save replies share a value, so the number alone does not tell them apart.
static_assert(DB_LOADHUMANRCD == 100 && DBR_LOADHERORCD == DBR_SAVEHERORCD && DBR_FAIL == 2000);
static_assert(SS_KICKUSER == 111 && SG_QuarnHEART == 1004 && GS_QUIT == 32101);
static_assert(TQSM_GETKEYLIST == 3014 && MG_KUAFU_END == 50200 && MS_KUAFU_UVAL == 50028);
static_assert(U_FSHIELD == 45 && IR_DIEDROPHIDE == 131072 && SKILL_MIRRORING == 1174 && MAX_SKILL_ID == 2999);
// Both codes exceed INT32_MAX, hence the unsigned literals; a signed 32-bit constant with the same
// bits would compare equal too.
static_assert(RUNGATECODE == 0xAA55AA55u && GATECODE == 0xBB55BB55u && BUFFERSIZE == 262144);
// An implicitly numbered enumerator shifts when one is inserted before it.
static_assert(tRunGate27 == 35 && t_None == 13 && HCW_KickOut == 3 && dixRecl == 10);

// EXPECT_STREQ compares the characters, not the pointers.
TEST(Idents, TextConstants) {
  EXPECT_STREQ(LUA_ENCRYPT_HEADSIGN, "585845515015");
}

}  // namespace
}  // namespace quarn
