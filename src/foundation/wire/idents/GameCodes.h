/*
 * Holds numeric codes as one table per prefix. All are plain std::int32_t constants, so the
 * compiler does not object when a code of one table is used where another is expected: 5 alone is
 * a skill, a worn slot, a poison kind and an object kind. Some tables are numbers to compare for
 * equality, others are single bits to combine with | and test with &, and a few give two names to
 * one value. Within a table the entries stand in order of value, so related names can lie far
 * apart.
 */
#pragma once
// Small code tables shared by records, formats and dispatchers.
// The values are part of the wire protocol and must never change.
#include <cstdint>

namespace quarn {

// Skill ids (`SKILL_`)
inline constexpr std::int32_t SKILL_FIREBALL = 1;
inline constexpr std::int32_t SKILL_HEALLING = 2;
inline constexpr std::int32_t SKILL_ONESWORD = 3;
inline constexpr std::int32_t SKILL_ILKWANG = 4;
inline constexpr std::int32_t SKILL_FIREBALL2 = 5;
inline constexpr std::int32_t SKILL_AMYOUNSUL = 6;
inline constexpr std::int32_t SKILL_YEDO = 7;
inline constexpr std::int32_t SKILL_FIREWIND = 8;
inline constexpr std::int32_t SKILL_FIRE = 9;
inline constexpr std::int32_t SKILL_SHOOTLIGHTEN = 10;
inline constexpr std::int32_t SKILL_LIGHTENING = 11;
inline constexpr std::int32_t SKILL_ERGUM = 12;
inline constexpr std::int32_t SKILL_FIRECHARM = 13;
inline constexpr std::int32_t SKILL_HANGMAJINBUB = 14;
inline constexpr std::int32_t SKILL_DEJIWONHO = 15;
inline constexpr std::int32_t SKILL_HOLYSHIELD = 16;
inline constexpr std::int32_t SKILL_SKELLETON = 17;
inline constexpr std::int32_t SKILL_CLOAK = 18;
inline constexpr std::int32_t SKILL_BIGCLOAK = 19;
inline constexpr std::int32_t SKILL_TAMMING = 20;
inline constexpr std::int32_t SKILL_SPACEMOVE = 21;
inline constexpr std::int32_t SKILL_EARTHFIRE = 22;
inline constexpr std::int32_t SKILL_FIREBOOM = 23;
inline constexpr std::int32_t SKILL_LIGHTFLOWER = 24;
inline constexpr std::int32_t SKILL_BANWOL = 25;
inline constexpr std::int32_t SKILL_FIRESWORD = 26;
inline constexpr std::int32_t SKILL_MOOTEBO = 27;
inline constexpr std::int32_t SKILL_SHOWHP = 28;
inline constexpr std::int32_t SKILL_BIGHEALLING = 29;
inline constexpr std::int32_t SKILL_SINSU = 30;
inline constexpr std::int32_t SKILL_SHIELD = 31;
inline constexpr std::int32_t SKILL_KILLUNDEAD = 32;
inline constexpr std::int32_t SKILL_SNOWWIND = 33;
inline constexpr std::int32_t SKILL_LIANWOL = 34;
inline constexpr std::int32_t SKILL_WINDTEBO = 35;
inline constexpr std::int32_t SKILL_FISTFIGHT = 36;
inline constexpr std::int32_t SKILL_MOONSHOCK = 37;
inline constexpr std::int32_t SKILL_MOONSHOCKWAVE = 38;
inline constexpr std::int32_t SKILL_ICEPALM = 39;
inline constexpr std::int32_t SKILL_ICESHAKESKY = 40;
inline constexpr std::int32_t SKILL_LIGHTENINGPALM = 41;
// The ids run without a gap from 1 to 41; 42 is the first number without a name, and more gaps
// follow, so a loop over the range meets unnamed ids. Here the digits in the name equal the id,
// but that is no rule: SKILL_53, SKILL_38, SKILL_51 and SKILL_41 have other values.
inline constexpr std::int32_t SKILL_43 = 43;
inline constexpr std::int32_t SKILL_44 = 44;
inline constexpr std::int32_t SKILL_45 = 45;
inline constexpr std::int32_t SKILL_47 = 47;
inline constexpr std::int32_t SKILL_ENERGYREPULSOR = 48;
inline constexpr std::int32_t SKILL_49 = 49;
inline constexpr std::int32_t SKILL_GROUPAMYOUNSUL = 51;
inline constexpr std::int32_t SKILL_52 = 52;
inline constexpr std::int32_t SKILL_LINEICEPALM = 53;
inline constexpr std::int32_t SKILL_54 = 54;
inline constexpr std::int32_t SKILL_59 = 59;
inline constexpr std::int32_t SKILL_WIND = 67;
inline constexpr std::int32_t SKILL_HEARTCALL = 70;
inline constexpr std::int32_t SKILL_TORNADO = 72;
inline constexpr std::int32_t SKILL_WINDSHAKESKY = 73;
inline constexpr std::int32_t SKILL_BLOWWIND = 74;
inline constexpr std::int32_t SKILL_75 = 75;
inline constexpr std::int32_t SKILL_76 = 76;
inline constexpr std::int32_t SKILL_RELIEVE = 77;
inline constexpr std::int32_t SKILL_MAGSHOCKR = 89;
inline constexpr std::int32_t SKILL_TIGERPOWER = 94;
inline constexpr std::int32_t SKILL_IRONSKIN = 102;
inline constexpr std::int32_t SKILL_CROSSCUT = 103;
inline constexpr std::int32_t SKILL_NETHERSWAP = 104;
inline constexpr std::int32_t SKILL_SUPERSKELLETON = 105;
inline constexpr std::int32_t SKILL_PXKILL = 106;
inline constexpr std::int32_t SKILL_MAKESKYMOVE = 107;
inline constexpr std::int32_t SKILL_DZXY = 108;
inline constexpr std::int32_t SKILL_SUPERMOOTEBO = 109;
inline constexpr std::int32_t SKILL_ICESTING = 110;
inline constexpr std::int32_t SKILL_GODLIGHTENING = 111;
inline constexpr std::int32_t SKILL_SOULSEPARATION = 112;
inline constexpr std::int32_t SKILL_FIRERAIN = 113;
inline constexpr std::int32_t SKILL_EARTHWIND = 114;
inline constexpr std::int32_t SKILL_CLOUDSILENCE = 120;
inline constexpr std::int32_t SKILL_NBCLOAK = 121;
inline constexpr std::int32_t SKILL_YYRING = 122;
inline constexpr std::int32_t SKILL_FLOWERTRANJADE = 123;
inline constexpr std::int32_t SKILL_SUPERFIRECHARM = 124;
inline constexpr std::int32_t SKILL_TOTALANNIHILATION = 125;
inline constexpr std::int32_t SKILL_FLOWERTRANWOOD = 126;
inline constexpr std::int32_t SKILL_SEPARATION = 127;
inline constexpr std::int32_t SKILL_STEELBODY = 128;
inline constexpr std::int32_t SKILL_EXTRAHEAL = 129;
inline constexpr std::int32_t SKILL_OVERWHELM = 130;
inline constexpr std::int32_t SKILL_FASTSWORDSLASH = 131;
inline constexpr std::int32_t SKILL_RECUPERATEQI = 132;
inline constexpr std::int32_t SKILL_THRUNDERTHORNS = 133;
inline constexpr std::int32_t SKILL_RANDOMLIGHTENING = 134;
inline constexpr std::int32_t SKILL_GROUPPOISON = 135;
inline constexpr std::int32_t SKILL_STARSUCKING = 136;
inline constexpr std::int32_t SKILL_GROUPLIGHTENING = 137;
inline constexpr std::int32_t SKILL_TWINBLADE = 138;
inline constexpr std::int32_t SKILL_FLAMEDEMON = 140;
inline constexpr std::int32_t SKILL_DEMONFLAME = 142;
inline constexpr std::int32_t SKILL_THERION = 143;
// The id is 153, not 53, which belongs to SKILL_LINEICEPALM. In the same way SKILL_38 is 154,
// while id 38 is SKILL_MOONSHOCKWAVE.
inline constexpr std::int32_t SKILL_53 = 153;
inline constexpr std::int32_t SKILL_38 = 154;
inline constexpr std::int32_t SKILL_CURSEDOLL = 160;
inline constexpr std::int32_t SKILL_GODFIREANGER = 197;
inline constexpr std::int32_t SKILL_UNAMYOUNSUL = 499;
// The id is 888, while id 51 is SKILL_GROUPAMYOUNSUL. Taking an id from the digits in a name would
// select a different skill here.
inline constexpr std::int32_t SKILL_51 = 888;
inline constexpr std::int32_t SKILL_MABE = 999;
inline constexpr std::int32_t SKILL_GROUPDEDING = 1039;
inline constexpr std::int32_t SKILL_UENHANCER = 1050;
// Equals 55 plus QRN2SKILL_ADDID (1000, GameConstants.h), and SKILL_57 fits the same sum with
// 1057. SKILL_41 does not: it is 1141, not 1041.
inline constexpr std::int32_t SKILL_55 = 1055;
inline constexpr std::int32_t SKILL_ZRJF = 1056;
inline constexpr std::int32_t SKILL_57 = 1057;
inline constexpr std::int32_t SKILL_LIUXIN = 1058;
inline constexpr std::int32_t SKILL_KAITIAN = 1066;
inline constexpr std::int32_t SKILL_SEIZEDRAGON = 1071;
inline constexpr std::int32_t SKILL_KILLINTENSTEP = 1082;
inline constexpr std::int32_t SKILL_ICESICKLE = 1083;
inline constexpr std::int32_t SKILL_FROSTRAIN = 1084;
inline constexpr std::int32_t SKILL_SPLITAMULET = 1085;
inline constexpr std::int32_t SKILL_DEATHEYE = 1086;
inline constexpr std::int32_t SKILL_41 = 1141;
inline constexpr std::int32_t SKILL_MIRRORING = 1174;

// Skill configuration levels (`SKILLCFG_`)
inline constexpr std::int32_t SKILLCFG_LV0 = 0;
// Levels 1 to 9 each have two names with one value, SKILLCFG_n and SKILLCFG_LVn; levels 0 and 10
// have the LV name only. Either name of a pair works in a comparison, but a switch can list just
// one of them, since equal case labels do not compile.
inline constexpr std::int32_t SKILLCFG_1 = 1;
inline constexpr std::int32_t SKILLCFG_LV1 = 1;
inline constexpr std::int32_t SKILLCFG_2 = 2;
inline constexpr std::int32_t SKILLCFG_LV2 = 2;
inline constexpr std::int32_t SKILLCFG_3 = 3;
inline constexpr std::int32_t SKILLCFG_LV3 = 3;
inline constexpr std::int32_t SKILLCFG_4 = 4;
inline constexpr std::int32_t SKILLCFG_LV4 = 4;
inline constexpr std::int32_t SKILLCFG_5 = 5;
inline constexpr std::int32_t SKILLCFG_LV5 = 5;
inline constexpr std::int32_t SKILLCFG_6 = 6;
inline constexpr std::int32_t SKILLCFG_LV6 = 6;
inline constexpr std::int32_t SKILLCFG_7 = 7;
inline constexpr std::int32_t SKILLCFG_LV7 = 7;
inline constexpr std::int32_t SKILLCFG_8 = 8;
inline constexpr std::int32_t SKILLCFG_LV8 = 8;
inline constexpr std::int32_t SKILLCFG_9 = 9;
inline constexpr std::int32_t SKILLCFG_LV9 = 9;
inline constexpr std::int32_t SKILLCFG_LV10 = 10;

// Worn-item slots (`U_`)
inline constexpr std::int32_t U_DRESS = 0;
inline constexpr std::int32_t U_WEAPON = 1;
inline constexpr std::int32_t U_RIGHTHAND = 2;
inline constexpr std::int32_t U_NECKLACE = 3;
inline constexpr std::int32_t U_HELMET = 4;
inline constexpr std::int32_t U_ARMRINGR = 5;
// Shares the value 5 with U_ARMRINGR, so the number alone does not show which of the two names was
// meant.
inline constexpr std::int32_t U_DEFMACLV = 5;
inline constexpr std::int32_t U_ARMRINGL = 6;
inline constexpr std::int32_t U_RINGR = 7;
inline constexpr std::int32_t U_RINGL = 8;
inline constexpr std::int32_t U_BUJUK = 9;
inline constexpr std::int32_t U_BELT = 10;
inline constexpr std::int32_t U_BOOTS = 11;
inline constexpr std::int32_t U_CHARM = 12;
inline constexpr std::int32_t U_DOULI = 13;
inline constexpr std::int32_t U_DRUM = 14;
inline constexpr std::int32_t U_HORSE = 15;
inline constexpr std::int32_t U_DUNPAI = 16;
// A second name for slot 16, the same as U_DUNPAI. Code that handles both names as separate slots
// would handle one slot twice.
inline constexpr std::int32_t U_SHIELD = 16;
// The U_F names repeat many of the names above, but at no constant distance. U_DRESS to U_FDRESS
// is 0 to 17 and U_HELMET to U_FHELMET is 4 to 21, both 17 apart, whereas U_DOULI to U_FDOULI is
// 13 to 19, only 6 apart. Converting between the two groups needs an explicit mapping, not an
// addition.
inline constexpr std::int32_t U_FDRESS = 17;
inline constexpr std::int32_t U_FWEAPON = 18;
inline constexpr std::int32_t U_FDOULI = 19;
inline constexpr std::int32_t U_FRIGHTHAND = 20;
inline constexpr std::int32_t U_FHELMET = 21;
inline constexpr std::int32_t U_FARMRINGR = 22;
inline constexpr std::int32_t U_FARMRINGL = 23;
inline constexpr std::int32_t U_FRINGR = 24;
inline constexpr std::int32_t U_FRINGL = 25;
inline constexpr std::int32_t U_FNECKLACE = 26;
inline constexpr std::int32_t U_FCHARM = 27;
inline constexpr std::int32_t U_FBELT = 28;
inline constexpr std::int32_t U_FBOOTS = 29;
// The twelve U_GODBLESS slots are consecutive, so number n is slot 29 + n: U_GODBLESS1 is 30 and
// U_GODBLESS12 is 41. They split the U_F slots into two runs, 17 to 29 and 42 to 48, so a test for
// the U_F slots has to leave out 30 to 41.
inline constexpr std::int32_t U_GODBLESS1 = 30;
inline constexpr std::int32_t U_GODBLESS2 = 31;
inline constexpr std::int32_t U_GODBLESS3 = 32;
inline constexpr std::int32_t U_GODBLESS4 = 33;
inline constexpr std::int32_t U_GODBLESS5 = 34;
inline constexpr std::int32_t U_GODBLESS6 = 35;
inline constexpr std::int32_t U_GODBLESS7 = 36;
inline constexpr std::int32_t U_GODBLESS8 = 37;
inline constexpr std::int32_t U_GODBLESS9 = 38;
inline constexpr std::int32_t U_GODBLESS10 = 39;
inline constexpr std::int32_t U_GODBLESS11 = 40;
inline constexpr std::int32_t U_GODBLESS12 = 41;
inline constexpr std::int32_t U_FHORSE = 42;
inline constexpr std::int32_t U_FBUJUK = 43;
inline constexpr std::int32_t U_FDRUM = 44;
inline constexpr std::int32_t U_FDUNPAI = 45;
// Slot 45 has two names, U_FDUNPAI and this one, just as slot 16 has U_DUNPAI and U_SHIELD.
inline constexpr std::int32_t U_FSHIELD = 45;
inline constexpr std::int32_t U_FMIANJING = 46;
inline constexpr std::int32_t U_FTERINGL = 47;
inline constexpr std::int32_t U_FTERINGR = 48;
// The slots stop being consecutive here: 49 to 54 and 56 to 59 have no name in this table.
inline constexpr std::int32_t U_FACE = 55;
inline constexpr std::int32_t U_SPEQUIP = 60;
inline constexpr std::int32_t U_HORSEEFF = 61;
// Well above the highest named slot, U_HORSEEFF (61). The item places STALLITEM_WHERE (100) and
// DEALTRYITEM_WHERE (101) in GameConstants.h are also below 150, so a test against this limit does
// not tell them from worn slots.
inline constexpr std::int32_t U_MAXITEMCOUNT = 150;

// Item classes and extra-value bits (`ITEM_`)
inline constexpr std::int32_t ITEM_WEAPON = 0;
inline constexpr std::int32_t ITEM_ARMOR = 1;
inline constexpr std::int32_t ITEM_ACCESSORY = 2;
// Two tables are mixed from here on. The ITEM_EtrValue names are bits, with number n equal to 1 <<
// n, so this one is 2 and ITEM_EtrValue11 is 2048; bit 1 has no name. The other ITEM_ names are
// classes to compare for equality. The value 2 is also ITEM_ACCESSORY and 4 is both ITEM_EtrValue2
// and ITEM_Other, so the field a value comes from decides how to read it.
inline constexpr std::int32_t ITEM_EtrValue1 = 2;
inline constexpr std::int32_t ITEM_ETC = 3;
inline constexpr std::int32_t ITEM_EtrValue2 = 4;
inline constexpr std::int32_t ITEM_Other = 4;
inline constexpr std::int32_t ITEM_EtrValue3 = 8;
// A class, not a bit: 10 is 8 + 2, which read as extra-value bits would be ITEM_EtrValue3 and
// ITEM_EtrValue1 together.
inline constexpr std::int32_t ITEM_GOLD = 10;
inline constexpr std::int32_t ITEM_EtrValue4 = 16;
inline constexpr std::int32_t ITEM_EtrValue5 = 32;
inline constexpr std::int32_t ITEM_EtrValue6 = 64;
inline constexpr std::int32_t ITEM_EtrValue7 = 128;
inline constexpr std::int32_t ITEM_EtrValue8 = 256;
inline constexpr std::int32_t ITEM_EtrValue9 = 512;
inline constexpr std::int32_t ITEM_EtrValue10 = 1024;
inline constexpr std::int32_t ITEM_EtrValue11 = 2048;

// Item rule bits (`IR_`, a bit set per item)
inline constexpr std::int32_t IR_NODROP = 1;
// Each rule is a single bit, so rules add up in one number: no drop, no trade and no store
// together are 1 | 2 | 4 = 7. Test a rule with &, because == fails as soon as a second rule is
// set.
inline constexpr std::int32_t IR_NOTRADE = 2;
inline constexpr std::int32_t IR_NOSTORE = 4;
inline constexpr std::int32_t IR_NOREPAIR = 8;
inline constexpr std::int32_t IR_NOSELL = 16;
inline constexpr std::int32_t IR_NODIEDROP = 32;
inline constexpr std::int32_t IR_DROPHIDE = 64;
inline constexpr std::int32_t IR_DIEDROP = 128;
inline constexpr std::int32_t IR_NOPAIMAI = 256;
// The same bit as IR_NOPAIMAI, so setting or clearing one of these rules does the same to the
// other.
inline constexpr std::int32_t IR_NOSTALL = 256;
inline constexpr std::int32_t IR_CHALLENGE = 512;
inline constexpr std::int32_t IR_NOTAKEOFF = 1024;
inline constexpr std::int32_t IR_NODROPDRUG = 2048;
// Bit 17, after a jump from bit 11 (2048); the bits between have no name here. It does not fit in
// 16 bits, so storing the rule set in a 16-bit field would lose this rule and keep the others.
inline constexpr std::int32_t IR_DIEDROPHIDE = 131072;

// Poison and status kinds (`POISON_`)
inline constexpr std::int32_t POISON_DECHEALTH = 0;
// The kinds are numbers, not bits, and 0 is a real kind (POISON_DECHEALTH). A zeroed variable
// therefore reads as that kind, not as "no poison".
inline constexpr std::int32_t POISON_DAMAGEARMOR = 1;
inline constexpr std::int32_t POISON_LOCKSPELL = 2;
inline constexpr std::int32_t POISON_PURPLE = 3;
inline constexpr std::int32_t POISON_LOWMOVE = 4;
inline constexpr std::int32_t POISON_STONE = 5;
inline constexpr std::int32_t POISON_COOL = 6;
inline constexpr std::int32_t POISON_SPIDER = 7;
// Kinds are consecutive only from 0 to 7; from here they jump to 18, then 68 to 71, 208 and 222.
// The last two exceed 127, so a signed 8-bit field would turn them negative.
inline constexpr std::int32_t POISON_LOWATTACK = 18;
inline constexpr std::int32_t POISON_68 = 68;
inline constexpr std::int32_t POISON_NPCLOCK = 69;
inline constexpr std::int32_t POISON_DURANCE = 70;
inline constexpr std::int32_t POISON_NODAMAGE = 71;
inline constexpr std::int32_t POISON_STALL = 208;
inline constexpr std::int32_t POISON_TRANSPARENT = 222;

// Object states (`STATE_`)
inline constexpr std::int32_t STATE_STONE_MODE = 1;
// States are plain numbers and not masks: STATE_DEFENCEUP is 9, which has the bits of 8
// (STATE_TRANSPARENT) and 1 (STATE_STONE_MODE). Combining the raw values with | would mix up
// states.
inline constexpr std::int32_t STATE_OPENHEATH = 2;
inline constexpr std::int32_t STATE_TRANSPARENT = 8;
inline constexpr std::int32_t STATE_DEFENCEUP = 9;
inline constexpr std::int32_t STATE_MAGDEFENCEUP = 10;
inline constexpr std::int32_t STATE_BUBBLEDEFENCEUP = 11;
inline constexpr std::int32_t STATE_HITPOWERUP = 12;
inline constexpr std::int32_t STATE_MAGPOWERUP = 13;
// A different state from STATE_STONE_MODE (1). The similar names POISON_STONE (5) and ET_Stone (9)
// belong to other tables.
inline constexpr std::int32_t STATE_STONE = 14;
inline constexpr std::int32_t STATE_THRUNDERTHORNS = 15;
inline constexpr std::int32_t STATE_FLOWERTRANWOOD = 16;
inline constexpr std::int32_t STATE_STEELBODY = 17;

// Buff ids (`BUFF_`)
inline constexpr std::int32_t BUFF_SkillAdd_Hp = 45;
inline constexpr std::int32_t BUFF_PARALYSIS = 46;
inline constexpr std::int32_t BUFF_SILENCE = 47;
inline constexpr std::int32_t BUFF_STETTLEDOWN = 48;
inline constexpr std::int32_t BUFF_GROUPEXP = 49;
inline constexpr std::int32_t BUFF_VERTIGO = 69;
// Buffs 100, 101, 102 and 109 are the TEMP_ states 0, 1, 2 and 9 of like name plus 100. The
// pattern does not cover every shared name: BUFF_VERTIGO is 69 and TEMP_VERTIGO is 5, so the
// tables cannot be converted by adding 100.
inline constexpr std::int32_t BUFF_YYRING = 100;
inline constexpr std::int32_t BUFF_TRANSPARENT = 101;
inline constexpr std::int32_t BUFF_FLOWERTRANJADE = 102;
inline constexpr std::int32_t BUFF_PROWL = 109;
inline constexpr std::int32_t BUFF_Run3 = 110;
// Far above the other buff ids, which end at 110, and too large for an 8-bit field.
inline constexpr std::int32_t BUFF_BODYCOLOR = 2021;

// Temporary states (`TEMP_`)
inline constexpr std::int32_t TEMP_STATE_YYRING = 0;
// The temporary states are consecutive from 0 to 9, so they can index an array of ten entries. As
// 0 is TEMP_STATE_YYRING, "no state" needs a value outside that range.
inline constexpr std::int32_t TEMP_TRANSPARENT = 1;
inline constexpr std::int32_t TEMP_FLOWERTRANJADE = 2;
inline constexpr std::int32_t TEMP_SOULSEPARATION = 3;
inline constexpr std::int32_t TEMP_POXUEKILL = 4;
inline constexpr std::int32_t TEMP_VERTIGO = 5;
inline constexpr std::int32_t TEMP_DEFENCEUP = 6;
inline constexpr std::int32_t TEMP_MAGDEFENCEUP = 7;
inline constexpr std::int32_t TEMP_HITPOWERUP = 8;
inline constexpr std::int32_t TEMP_PROWL = 9;

// Map event types (`ET_`)
inline constexpr std::int32_t ET_DIGOUTZOMBI = 1;
// Event types run from 1 to 12 without a gap, which leaves 0 free of any named type.
inline constexpr std::int32_t ET_MINE = 2;
inline constexpr std::int32_t ET_PILESTONES = 3;
inline constexpr std::int32_t ET_HOLYCURTAIN = 4;
inline constexpr std::int32_t ET_FIRE = 5;
inline constexpr std::int32_t ET_DURANCE = 6;
inline constexpr std::int32_t ET_Effect = 7;
inline constexpr std::int32_t ET_WINDCROSS = 8;
inline constexpr std::int32_t ET_Stone = 9;
inline constexpr std::int32_t ET_CustomMagic = 10;
inline constexpr std::int32_t ET_TimeNum = 11;
inline constexpr std::int32_t ET_FIRE2 = 12;

// Object kinds (`OBJ_`)
inline constexpr std::int32_t OBJ_GAMEPLAY = 0;
// Object kinds and the RC_ race codes below are separate numberings that agree for some entries
// only. The hero is 1 in both, but an NPC is 50 here and 10 there, and 50 read as a race code is
// RC_ANIMAL.
inline constexpr std::int32_t OBJ_HERO = 1;
inline constexpr std::int32_t OBJ_PET = 5;
inline constexpr std::int32_t OBJ_GUILD = 11;
inline constexpr std::int32_t OBJ_NPC = 50;
inline constexpr std::int32_t OBJ_MONSTER = 51;
inline constexpr std::int32_t OBJ_DARTCAR = 87;
inline constexpr std::int32_t OBJ_PICKUPMON = 88;
inline constexpr std::int32_t OBJ_MONPLAY = 150;
inline constexpr std::int32_t OBJ_CJMON = 300;
// Not the same kind as OBJ_PET (5). This value and OBJ_CJMON (300) do not fit in 8 bits.
inline constexpr std::int32_t OBJ_PETS = 450;

// Race codes (`RC_`)
inline constexpr std::int32_t RC_PLAYOBJECT = 0;
inline constexpr std::int32_t RC_HEROOBJECT = 1;
inline constexpr std::int32_t RC_NPC = 10;
inline constexpr std::int32_t RC_GUARD = 11;
inline constexpr std::int32_t RC_PEACENPC = 15;
inline constexpr std::int32_t RC_ANIMAL = 50;
inline constexpr std::int32_t RC_PLAYMONOBJ = 60;
inline constexpr std::int32_t RC_MONSTER = 80;
inline constexpr std::int32_t RC_ARCHERGUARD = 112;
inline constexpr std::int32_t RC_PICKUPMON = 216;

// Race classes (`RCC_`)
inline constexpr std::int32_t RCC_USERHUMAN = 0;
// One more than RC_GUARD (11), so a race class and a race code cannot stand in for each other,
// even though the human player is 0 in both tables.
inline constexpr std::int32_t RCC_GUARD = 12;
inline constexpr std::int32_t RCC_MERCHANT = 50;

// Map cell object kinds (`OS_`)
inline constexpr std::int32_t OS_EVENTOBJECT = 1;
inline constexpr std::int32_t OS_MOVINGOBJECT = 2;
inline constexpr std::int32_t OS_ITEMOBJECT = 3;
inline constexpr std::int32_t OS_GATEOBJECT = 4;
inline constexpr std::int32_t OS_MAPEVENT = 5;
inline constexpr std::int32_t OS_DOOR = 6;
inline constexpr std::int32_t OS_ROON = 7;

// Space-move kinds (`SPACEMOVE_`)
inline constexpr std::int32_t SPACEMOVE_DEFAULT = 1000;
// The kinds fall into number groups: 1000 to 1005, 1100 and 1101, then the single values 11000 and
// 21000. A range test has to allow for these jumps.
inline constexpr std::int32_t SPACEMOVE_SALVE = 1001;
inline constexpr std::int32_t SPACEMOVE_RANDOM = 1002;
inline constexpr std::int32_t SPACEMOVE_HOME = 1003;
inline constexpr std::int32_t SPACEMOVE_NORMAL = 1004;
inline constexpr std::int32_t SPACEMOVE_GUILD = 1005;
inline constexpr std::int32_t SPACEMOVE_MONSTER = 1100;
inline constexpr std::int32_t SPACEMOVE_GUILDWARDIE = 1101;
inline constexpr std::int32_t SPACEMOVE_RING = 11000;
inline constexpr std::int32_t SPACEMOVE_SCRIPT = 21000;

// Limits (`MAX_`)
inline constexpr std::int32_t MAX_QUESTION_NUM = 4;
inline constexpr std::int32_t MAX_MACABIL = 7;
inline constexpr std::int32_t MAX_ItemExAbilRec_Group = 9;
inline constexpr std::int32_t MAX_ITEMNAME_COUNT = 32;
// An array of this size ends at index 49. That covers the poison kinds up to POISON_LOWATTACK
// (18), but not POISON_68 and the kinds above it.
inline constexpr std::int32_t MAX_STATUS_ATTRIBUTE = 50;
inline constexpr std::int32_t MAX_OKBOX_COUNT = 99;
// Custom ability numbers begin at START_CUSTABIL (200, GameConstants.h), so 100 consecutive
// abilities would take the numbers 200 to 299.
inline constexpr std::int32_t MAX_CUSTABIL = 100;
inline constexpr std::int32_t MAX_ATTSCORE = 500;
// The highest named skill is 1174, so a large part of this range has no name. An array indexed
// directly by ids up to this value needs 3000 entries, because index 0 takes a place too.
inline constexpr std::int32_t MAX_SKILL_ID = 2999;

// Disabled-action bits (`DA_`, a bit set per object)
inline constexpr std::int32_t DA_DISWALK = 1;
// Each disabled action has its own bit: 3 disables walking and running, and clearing this bit with
// & ~2 leaves 1, so walking stays disabled.
inline constexpr std::int32_t DA_DISRUN = 2;
inline constexpr std::int32_t DA_DISHIT = 4;
inline constexpr std::int32_t DA_DISSPELL = 8;
inline constexpr std::int32_t DA_DISEATITEM = 16;
inline constexpr std::int32_t DA_DISSAY = 32;
inline constexpr std::int32_t DA_DISFLY = 64;
// The eighth bit, which makes 255 the value with everything set. An unsigned 8-bit field just
// holds it; a further bit would need a wider one.
inline constexpr std::int32_t DA_LOCKHP = 128;

// Directions (`DR_`, clockwise from up)
inline constexpr std::int32_t DR_UP = 0;
// Steps of 45 degrees, so turning is arithmetic modulo 8: the opposite of d is (d + 4) % 8, which
// takes DR_UPLEFT (7) to DR_DOWNRIGHT (3). The wrap matters, as 7 + 1 has to become 0 and not 8.
// Odd values are the diagonals.
inline constexpr std::int32_t DR_UPRIGHT = 1;
inline constexpr std::int32_t DR_RIGHT = 2;
inline constexpr std::int32_t DR_DOWNRIGHT = 3;
inline constexpr std::int32_t DR_DOWN = 4;
inline constexpr std::int32_t DR_DOWNLEFT = 5;
inline constexpr std::int32_t DR_LEFT = 6;
inline constexpr std::int32_t DR_UPLEFT = 7;

// Appearance-change kinds (`FC_`)
inline constexpr std::int32_t FC_DRESSEFF = 50;
inline constexpr std::int32_t FC_WEAPONEFF = 51;
inline constexpr std::int32_t FC_SHIELDEFF = 52;
inline constexpr std::int32_t FC_GROUP = 100;
inline constexpr std::int32_t FC_HAIR = 101;
inline constexpr std::int32_t FC_GENDER = 102;
inline constexpr std::int32_t FC_HORSESTATE = 103;

// Attack-permission bits (`AT_`)
inline constexpr std::int32_t AT_DISATTACKPLAY = 1;
// Single bits again: 1 | 2 = 3 carries both AT_DISATTACKPLAY and AT_DISATTACKED, so test each with
// &.
inline constexpr std::int32_t AT_DISATTACKED = 2;
inline constexpr std::int32_t AT_FIRST_PLAYATTACK = 4;
inline constexpr std::int32_t AT_FIRST_PLAYATTACKED = 8;
inline constexpr std::int32_t AT_FIRST_PLAYER = 16;

// Living-attribute bit (`LA_`)
inline constexpr std::int32_t LA_UNDEAD = 1;

// Drop places (`DROP_`)
inline constexpr std::int32_t DROP_BODY = 1;
inline constexpr std::int32_t DROP_BAG = 2;

// Sale states (`ST_`)
inline constexpr std::int32_t ST_ONSELL = 1;
inline constexpr std::int32_t ST_HAVEBUY = 2;
// Sale states are numbers that exclude each other. This one is 3, which has the bits of 1 and 2,
// so a test with & would also match ST_ONSELL and ST_HAVEBUY; compare with == instead.
inline constexpr std::int32_t ST_CANCEL = 3;
inline constexpr std::int32_t ST_COMPLETE = 4;

// Special-attribute attribute numbers (`SPRING_`)
inline constexpr std::int32_t SPRING_RELIVE = 118;
inline constexpr std::int32_t SPRING_RESIS_RELIVE = 119;
// These attribute numbers are not the buff ids of like name: paralysis is 122 here and 46 as
// BUFF_PARALYSIS, silence 128 here and 47 as BUFF_SILENCE.
inline constexpr std::int32_t SPRING_PARALYSIS = 122;
inline constexpr std::int32_t SPRING_PROTECT = 125;
inline constexpr std::int32_t SPRING_SILENCE = 128;
inline constexpr std::int32_t SPRING_SETTLEDOWN = 131;

// View-refresh options (`SVNone`, `SVO_`, `SVOAuto_`, `SVOUnion_`)
inline constexpr std::int32_t SVNone = 0;
// The four prefixes share one sequence from 0 to 13, so a new option takes the next free number
// whatever its prefix. The values are positions and not masks: 3 is SVO_Select_Dispear_All, not
// options 1 and 2 together. To keep several in one integer, shift by the value, as in 1 << 3.
inline constexpr std::int32_t SVOAuto_IsOutRangeObj = 1;
inline constexpr std::int32_t SVOAuto_ForceFixedHideMode = 2;
inline constexpr std::int32_t SVO_Select_Dispear_All = 3;
inline constexpr std::int32_t SVO_Send_Dispear_OutRangeObj_NoOther = 4;
inline constexpr std::int32_t SVO_Send_Dispear_Msg_NoOther = 5;
inline constexpr std::int32_t SVO_Send_Appear_OutRangeObj_NoOther = 6;
inline constexpr std::int32_t SVO_Send_Appear_OutRangeObj_NoSelf = 7;
inline constexpr std::int32_t SVO_Select_Appear_All = 8;
inline constexpr std::int32_t SVOUnion_AfterSpaceMove = 9;
inline constexpr std::int32_t SVOUnion_ToHideMode = 10;
inline constexpr std::int32_t SVOUnion_LeaveHideMode = 11;
inline constexpr std::int32_t SVOUnion_ByeBye = 12;
inline constexpr std::int32_t SVO_NoMsg = 13;

// Log control bits (`LOG_`)
inline constexpr std::int32_t LOG_CONTROL1 = 1;
// Number n is the bit 1 << (n - 1), so LOG_CONTROL3 is 4. The ITEM_EtrValue bits start one place
// higher, at 2.
inline constexpr std::int32_t LOG_CONTROL2 = 2;
inline constexpr std::int32_t LOG_CONTROL3 = 4;
inline constexpr std::int32_t LOG_CONTROL4 = 8;

}  // namespace quarn
