#!/usr/bin/python3
# -*- coding: utf-8 -*-
# Writes the sample program directory's data sheets (sample/Envir/Data) that
# the start-up's loads read. Run with the system python3 (python3-xlwt).
import os
import sys
import xlwt

# The folder written: sample/Envir/Data, or the one given (a test compares).
DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..',
                                                         'sample', 'Envir', 'Data')


def write(name, rows):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Sheet1')
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                sheet.write(r, c, v)
    book.save(os.path.join(DATA, name))


def item_row(cells):
    row = [None] * 65
    for c, v in cells.items():
        row[c] = v
    return row


header = ['Idx'] + ['c%d' % c for c in range(1, 65)]
write('cfg_equip.xls', [header,
                        item_row({0: 10, 1: u'木剑', 2: 5, 7: '0#1', 9: 5000, 10: '3#0#2-8'}),
                        item_row({0: 11, 1: u'布衣', 2: 10, 7: '0#2', 9: 5000}),
                        # A resurrection ring: worn (118), 60 s cool-down (119), half
                        # the HP (120) and all the MP (121) back.
                        item_row({0: 12, 1: u'复活戒指', 2: 22, 9: 5000,
                                  10: '3#118#1|3#119#60|3#120#50|3#121#100'}),
                        # A new hero's starter light and clothes (the wooden sword is 10).
                        item_row({0: 1152, 1: u'蜡烛', 2: 30, 3: 1, 9: 5000}),
                        item_row({0: 1153, 1: u'布衣(男)', 2: 10, 9: 5000}),
                        item_row({0: 1154, 1: u'布衣(女)', 2: 11, 9: 5000})])
# Gold (currency 1) is an item definition too: reclaiming pays in it. A
# potion (property 13: its drops placed by the world are announced, with a
# chat link), the spell reagents, and a skill book (StdMode 4) of the basic sword skill (its effect
# parameter names skill 3 of cfg_magic.xls).
write('cfg_item.xls', [header,
                       item_row({0: 1, 1: u'金币', 2: 41}),
                       # The grocer sells it at its price (column 13).
                       item_row({0: 2, 1: u'金创药', 2: 3, 10: '3#1#5', 13: 40, 17: '13', 30: 1}),
                       item_row({0: 3, 1: u'基本剑术', 2: 4, 19: '3'}),
                       # Reagents (StdMode 25): an amulet (Shape 5) and the green
                       # (Shape 1) and red (Shape 2) poison powders, 50 uses each.
                       item_row({0: 4, 1: u'护身符', 2: 25, 3: 5, 9: 5000}),
                       item_row({0: 5, 1: u'灰色药粉', 2: 25, 3: 1, 9: 5000}),
                       item_row({0: 6, 1: u'黄色药粉', 2: 25, 3: 2, 9: 5000}),
                       # Iron ore: a plain item (numbers below 100 are currencies too,
                       # so a mail carries this one, not the potion, as an item).
                       item_row({0: 100, 1: u'铁矿', 2: 43, 9: 5000}),
                       # A title (marriage and titles): shown, it adds 6 to the DC lower bound.
                       item_row({0: 101, 1: u'勇者称号', 10: '3#3#6'}),
                       # A pet item (StdMode 999): its column 5 names the pet's monster, the puppy.
                       item_row({0: 102, 1: u'小狗蛋', 2: 999, 5: 14, 9: 5000}),
                       # A new hero's starter potion: a stack of up to 10 (column 15).
                       item_row({0: 1151, 1: u'金创药(小量)', 2: 0, 15: 10}),
                       # A guild token: stored in the guild storage it earns 2
                       # contribution a piece (column 61).
                       item_row({0: 1080, 1: u'行会令牌', 2: 43, 9: 5000, 61: 2}),
                       # The auction's currency (Shape 99): currency number 7.
                       item_row({0: 7, 1: u'拍卖币', 2: 41, 3: 99})])
# Reclaiming: the potion pays 5 gold a piece (kind 1, simple payout).
write('cfg_reclaim.xls', [['//idx', 'name', 'price', 'type', 'bind', 'mode', 'award', 'condition'],
                          [2, u'金创药', '1#5', 1, 0, 0, '', '']])
# Treasure box 1 (a box item and a key item of Shape 1 open it): the prize
# is a potion or two, the cards potions; no decoys.
write('cfg_Box.xls', [['//id', 'name', 'cards', 'prizes', 'decoys'],
                      [1, u'宝箱', '2#1#0', '2#2#0', '']])
# Every level gives hit points, a little magic and a little attack (all jobs).
write('cfg_level.xls', [['//level', 'exp', 'attributes', 'weight', 'wear weight', 'hand weight']] +
      [[lv, lv * 100, '3#1#%d|3#2#%d|3#3#1|3#4#%d' % (20 + lv * 5, 10 + lv * 2, 2 + lv // 3), '50#50#50',
        '20#20#20', '10#10#10']
       for lv in range(1, 61)])
write('cfg_game_data.xls', [['//key', 'value'],
                            ['gold_guildexp', '10000#1|10000#1|1000000'],
                            ['SortConfig', '1#3#2|2#0#2|3#1#2|4#2#2'],
                            ['announce', u'1#欢迎加入行会'],
                            ['WendrixSellShowMoney', u'1#金币|2#元宝']])
write('cfg_hyperlink.xls', [['//id', 'type', 'text'], [1, 'url', u'官方网站']])
write('cfg_custpro_caption.xls', [['//id', 'value', 'icon'], [1, u'攻击', '']])
# Mail 310 carries an item that found no room in the bag; 324 to 330 are
# the auction's (the item's name first; the proceeds' mail at the end of a
# listing gets the proceeds as a second text, which its body leaves out).
write('cfg_mail.xls', [['//id', 'sender', 'title', 'items', 'body'],
                       [1, u'系统', u'欢迎', '', u'欢迎来到游戏世界'],
                       [310, u'系统', u'背包已满', '', u'背包已满，物品已通过邮件发送'],
                       [324, u'拍卖行', u'竞拍退款', '', u'您竞拍的%s已被他人超出，竞拍金退还'],
                       [325, u'拍卖行', u'竞拍成功', '', u'您竞拍到了%s，请到拍卖行领取'],
                       [327, u'拍卖行', u'拍卖成交', '', u'您拍卖的%s已成交，所得见附件'],
                       [328, u'拍卖行', u'拍卖流拍', '', u'您拍卖的%s无人竞拍，请到拍卖行取回'],
                       [329, u'拍卖行', u'竞拍退款', '', u'您竞拍的%s已被卖家取回，竞拍金退还'],
                       [330, u'拍卖行', u'拍卖分成', '', u'拍卖%s的所得分成见附件']])
write('cfg_newtask.xls', [['//id', 'title', 'pick', 'have', 'complete', 'effects', 'order'],
                          [1, u'新手任务', u'接取', u'进行中', u'完成', '1#100#0#0', 1]])
write('cfg_kuafuval.xls', [['//', 'integer', 'text'], ['', u'整数变量', u'字符变量'], ['', 'HUMAN_KF_1', 'S_KF_1']])
write('cfg_AntiRobotQuestion.xls', [['//idx', 'name', 'a', 'b', 'c', 'd', 'answer', 'note'],
                                    [1, u'1+1=?', '1', '2', '3', '4', 2, '']])
# The superior-attribute table: the sample's items roll none, so the sheet
# holds its column titles only.
write('cfg_goodattset.xls', [['//stdmode', 'attid', 'addrate', 'value', 'div', 'attrates', 'mincnt', 'maxcnt',
                              'link']])
write('cfg_ProhibitedWords.xls', [['//', 'word'], [1, u'外挂'], [2, u'私服']])
# The merchant sheet: the grocer in the safe zone (script Market_Def/Grocer-0.txt)
# and the guide beside him (Market_Def/Guide-0.txt, no services).
write('cfg_npclist.xls', [['//Idx', 'script', 'map', 'x', 'y', 'name', 'flag', 'appr', 'castle', 'move',
                           'movetime', 'colourmode', 'colour', 'effect', 'listed', 'fixeddir', 'clientname',
                           'cross'],
                          [1, 'Grocer', '0', 18, 22, u'杂货商', 0, 1, None, None, None, 0, 0, None, 1, None,
                           u'杂货商', 0],
                          [2, 'Guide', '0', 22, 22, u'向导', 0, 1, None, None, None, 0, 0, None, 1, None,
                           u'向导', 0],
                          # The Lua merchant (Market_Def/LuaShop-0.lua): shows the grocer's page.
                          [104, 'LuaShop', '0', 16, 20, u'卢阿商人', 0, 1, None, None, None, 0, 0, None, 1, None,
                           u'卢阿商人', 0]])
# One start point: the home point of map 0 with a small safe zone around it
# (the scarecrow stands just outside it).
write('cfg_startpoint.xls', [['//map', 'x1', 'y1', 'x2', 'y2', 'x3', 'y3', 'x4', 'y4', 'type', 'centrex', 'centrey'],
                             ['0', 16, 16, 16, 24, 24, 24, 24, 16, 0, 20, 20]])


def magic_row(cells):
    row = [None] * 45
    for c, v in cells.items():
        row[c] = v
    return row


# cfg_magic.xls must exist: the start stops without the skill table.
write('cfg_magic.xls', [magic_row({0: '//id', 1: 'name', 32: 'cd', 41: 'formula', 42: 'delay'}),
                        magic_row({0: 1, 1: u'火球术', 2: 1, 3: 1, 4: 3, 5: 8, 6: 14, 10: 1, 11: 7, 12: 50,
                                   13: 11, 14: 100, 15: 16, 16: 200, 32: 1000, 42: '400#0', 43: 1}),
                        magic_row({0: 2, 1: u'治愈术', 2: 2, 3: 2, 4: 5, 5: 4, 6: 8, 10: 2, 11: 7, 12: 50,
                                   13: 11, 14: 100, 15: 16, 16: 200, 32: 1500, 41: '<SKILLLV>*4+10'}),
                        magic_row({0: 3, 1: u'基本剑术', 10: 0, 11: 7, 12: 50, 13: 11, 14: 100, 15: 16, 16: 200}),
                        # The skeleton summon (one amulet a cast; the servant is 变异骷髅).
                        magic_row({0: 17, 1: u'召唤骷髅', 2: 2, 3: 2, 4: 5, 10: 2, 11: 7, 12: 50, 13: 11, 14: 100,
                                   15: 16, 16: 200, 32: 1000}),
                        # The custom magics of cfg_magiccustom.xls: a poison cloud that costs
                        # no MP, and a warrior blow that needs 5 MP to be switched on.
                        magic_row({0: 1201, 1: u'毒雾', 2: 1, 3: 1, 5: 8, 6: 14, 10: 2, 11: 1, 12: 50,
                                   13: 11, 14: 100, 15: 16, 16: 200, 32: 1000, 42: '400#0'}),
                        magic_row({0: 1202, 1: u'破甲斩', 7: 5, 5: 10, 6: 20, 10: 0, 11: 1, 12: 50, 13: 11,
                                   14: 100, 15: 16, 16: 200, 32: 3000})])


def custom_row(cells):
    row = [None] * 30
    for c, v in cells.items():
        row[c] = v
    return row


# Custom magics: 1201 strikes the square of radius 1 around a cell up to 5
# away with magic power and green-poisons what it hits (always, 10 s,
# 5 a tick); 1202 is a warrior magic that fires with the next blow.
write('cfg_magiccustom.xls', [custom_row({0: '//id', 1: 'name', 2: 'mode', 3: 'power', 4: 'shape', 5: 'harm',
                                          10: 'area', 14: 'poison', 27: 'warrior'}),
                              custom_row({0: 1201, 1: u'毒雾', 2: 1, 3: 1, 4: 1, 5: 0, 10: '5#1#0#2#0',
                                          14: '1#100#0#10#0#30#5#0', 27: 0}),
                              custom_row({0: 1202, 1: u'破甲斩', 2: 1, 3: 0, 4: 0, 5: 0, 9: '1#1', 27: 1})])
# The custom magic editor's other sheets for 1201 and 1202: the client's
# view, the effect groups (1201 a head and one further group), the buffs
# its pick lists offer.
def info_row(cells):
    row = [None] * 25
    for c, v in cells.items():
        row[c] = v
    return row


write('cfg_magicinfo.xls', [info_row({0: '//id', 1: 'group', 2: 'name', 3: 'job', 4: 'desc'}),
                            info_row({0: 1201, 1: 1201, 2: u'毒雾', 3: 2, 4: u'毒雾弥漫', 7: 1201}),
                            info_row({0: 1202, 1: 1202, 2: u'破甲斩', 3: 0, 4: u'破甲一击', 7: 1202})])


def present_row(cells):
    row = [None] * 22
    for c, v in cells.items():
        row[c] = v
    return row


write('cfg_skill_present.xls', [present_row({0: '//id', 1: 'name', 2: 'job', 20: 'link'}),
                                present_row({0: 1201, 1: u'毒雾', 2: 2, 3: 10, 20: 120101}),
                                present_row({0: 120101, 1: u'毒雾', 2: 2, 5: 11, 20: -1}),
                                present_row({0: 1202, 1: u'破甲斩', 2: 0, 3: 12, 20: -1})])


def buff_row(cells):
    row = [None] * 16
    for c, v in cells.items():
        row[c] = v
    return row


write('cfg_buff.xls', [buff_row({0: '//id', 1: 'name', 10: 'desc'}),
                       buff_row({0: 1201, 1: u'毒雾缠身', 10: u'中毒', 15: 1}),
                       buff_row({0: 1202, 1: u'破甲', 10: u'防御降低', 15: 1})])
write('cfg_store.xls', [['//id', 'item', 'name', 'cost', 'price', 'now', 'page', 'index'],
                        [1, 2, u'金创药', 1, 100, 100, 1, 1]])


def mon_row(cells):
    row = [None] * 53
    for c, v in cells.items():
        row[c] = v
    return row


# The monsters: a scarecrow that stands still by the start point, chickens
# that wander the far corner, a boss that no spawn rule places yet, a guard
# (Envir/GuardList.txt places it by the chickens) and a wolf north-west of
# the safe zone that looks for targets on its own.
mon_titles = mon_row({0: '//IDX', 1: 'Name', 2: 'Race', 3: 'RaceImg', 4: 'Appr', 5: 'Lvl', 8: 'Exp',
                      9: 'Attribute', 12: 'WALK_SPD', 15: 'ATTACK_SPD', 17: 'Color', 20: 'ViewRange',
                      23: 'boIsBoss', 34: 'HP', 39: 'DC', 40: 'DCMAX'})
mon_sheet = [mon_titles,
                          mon_row({0: 1, 1: u'稻草人', 2: 209, 3: 1, 4: 10, 5: 1, 8: 10, 12: 1000, 15: 1500,
                                   17: '255', 34: 3}),
                          mon_row({0: 2, 1: u'鸡', 2: 80, 3: 2, 4: 11, 5: 2, 8: 20, 9: '0#3#1|0#4#2', 12: 1500,
                                   15: 1500, 17: '255', 20: 2, 34: 8}),
                          mon_row({0: 3, 1: u'鸡王', 2: 80, 3: 2, 4: 12, 5: 20, 8: 2000, 9: '0#3#5|0#4#10',
                                   12: 800, 15: 1200, 17: '250#10#249', 20: 6, 23: 1, 34: 500, 39: 2, 40: 4}),
                          mon_row({0: 4, 1: u'守卫', 2: 11, 3: 3, 4: 13, 5: 40, 12: 1000, 15: 1000, 17: '255',
                                   20: 7, 34: 10000, 39: 50, 40: 60}),
                          mon_row({0: 5, 1: u'狼', 2: 81, 3: 2, 4: 14, 5: 3, 8: 30, 11: 20, 12: 600, 15: 1500, 17: '255',
                                   20: 6, 34: 30, 39: 4, 40: 6}),
                          mon_row({0: 6, 1: u'传送门', 2: 227, 3: 3, 4: 13, 5: 1, 17: '255', 34: 1})]
# A town archer north-east of the safe zone that shoots players of PK level
# 2 or more within 12 cells, and a stick monster south-west of it, hidden in
# the ground until a player comes within 3 cells.
mon_sheet += [mon_row({0: 7, 1: u'弓箭手', 2: 20, 3: 3, 4: 15, 5: 30, 12: 600, 15: 1000, 17: '255', 20: 12,
                       34: 5000, 39: 8, 40: 10}),
              mon_row({0: 8, 1: u'地钉', 2: 85, 3: 2, 4: 16, 5: 8, 8: 60, 12: 600, 15: 1500, 17: '255', 20: 7,
                       34: 60, 39: 3, 40: 5}),
              # The skeleton the summon calls (no spawn rule places it).
              mon_row({0: 9, 1: u'变异骷髅', 2: 81, 3: 2, 4: 15, 5: 5, 12: 1000, 15: 1500, 17: '255',
                       20: 6, 34: 40, 39: 3, 40: 6})]
# A stone fiend that strikes by the configurable attack 1 (column 44: its
# attack list) and a player-shaped bandit whose job and gear come from
# Envir/MonUseItems/山贼.txt.
mon_sheet += [mon_row({0: 10, 1: u'石魔', 2: 999, 3: 2, 4: 17, 5: 6, 8: 50, 12: 800, 15: 1200, 17: '255', 20: 6,
                       34: 80, 39: 3, 40: 5, 44: '1'}),
              mon_row({0: 11, 1: u'山贼', 2: 60, 3: 3, 4: 13, 5: 6, 8: 50, 12: 1000, 15: 1500, 17: '255', 20: 6,
                       34: 80, 39: 3, 40: 5})]
# The castle's gate and wall (Envir/Castle/0/KorvathW.txt places three of
# each in the south-east corner; no spawn rule places them).
mon_sheet += [mon_row({0: 12, 1: u'城门', 2: 110, 3: 3, 4: 18, 5: 50, 12: 1000, 15: 1000, 17: '255', 34: 2000}),
              mon_row({0: 13, 1: u'城墙', 2: 111, 3: 3, 4: 19, 5: 50, 12: 1000, 15: 1000, 17: '255', 34: 2000})]
# The puppy: a pet kind (race 999, the stone fiend's attack), hatched from
# its pet item; no spawn rule places it.
mon_sheet += [mon_row({0: 14, 1: u'小狗', 2: 999, 3: 2, 4: 18, 5: 1, 8: 10, 12: 800, 15: 1200, 17: '255', 20: 6,
                       34: 60, 39: 2, 40: 4, 44: '1'})]
write('cfg_monster.xls', mon_sheet)
# Spawn rules: map, x, y, monster, range, count, respawn seconds; a gate
# (column 14: spawn delay, then target map#x#y#minutes open) at (14, 14)
# that moves players within 3 cells to (30, 30) for a minute, every 90 s.
mongen_gate = ['0', 14, 14, u'传送门', 0, 1, 30] + [None] * 7 + ['#0#30#30#1']
mongen_sheet = [['//map', 'x', 'y', 'monster', 'range', 'count', 'seconds'],
                         ['0', 26, 20, u'稻草人', 0, 1, 10],
                         ['0', 40, 32, u'鸡', 4, 3, 30],
                         ['0', 12, 6, u'狼', 0, 1, 30],
                         mongen_gate]
# The town archer and the stick monster.
mongen_sheet += [['0', 34, 10, u'弓箭手', 0, 1, 30],
                 ['0', 8, 30, u'地钉', 0, 1, 30]]
# The stone fiend north-east of the safe zone and the bandit in the south-west
# corner (the map is 48 by 40 cells: a post off the map would send the
# placement search to a random cell, the start point's surroundings among them).
mongen_sheet += [['0', 40, 8, u'石魔', 0, 1, 30],
                 ['0', 4, 36, u'山贼', 0, 1, 30]]
write('cfg_mongen.xls', mongen_sheet)
# Configurable monster attacks: one plain strike of 10 to 11 points that
# passes defence, at one cell (the stone fiend's).
write('cfg_monattack.xls', [['//id', 'effect', 'cd#hp#rate#times#rest', 'type', 'hittype', 'kind', 'target', 'atom',
                             'multi', 'distance', 'limit#range', 'rate#power', 'real'],
                            [1, 0, '2000#100#100#0#0', 0, 0, 1, 0, None, None, 1, None, '10#12', '1']])
# Drop sets: item index, name, group, waiting minutes. The wooden sword waits
# an hour after it dropped anywhere (for the configured drops; the sample's
# monsters drop by their drop files).
write('cfg_dropset.xls', [['//idx', 'name', 'group', 'minutes'],
                          [10, u'木剑', 1, 60]])
# Guilds: three levels (experience, members, storage, attributes
# job#id#value, buff, practice level, focus, ally and war limits) and two
# practice entries (id, values and costs by practice level, type, job).
write('cfg_guildlevel.xls', [['//level', 'exp', 'members', 'storage', 'att', 'buff', 'practice', 'focus', 'ally',
                              'war'],
                             [1, 10000, 50, 100, '3#1#10', '0', 1, 5, 3, 3],
                             [2, 50000, 80, 150, '3#1#20|3#2#10', '0', 2, 8, 5, 5],
                             [3, 200000, 120, 200, '3#1#30|3#2#20', '0', 3, 10, 8, 8]])
write('cfg_guildpractice.xls', [['//name', 'id', 'values', 'costs', 'type', 'job'],
                                [u'生命', 1, '10#20#30', '100#200#300', 1, 3],
                                [u'攻击', 2, '1#2#3', '100#200#300', 1, 3]])
# The pet level table: the puppy's bands (monster 14), each level needing
# L*100 and giving hit points and attack; level 10 is the last.
write('cfg_petlevel.xls', [['//', 'monster', 'note', 'levels', 'exp', 'attributes', 'magic', 'look', 'walk', 'hit'],
                           ['a', 14, u'小狗', '1#9', 'L*100', '1#L*10|3#L|4#L*2', '', 0, 600, 800],
                           ['b', 14, u'小狗', '10', '1000', '1#100|3#10|4#20', '', 0, 600, 800]])
# Upgrade points: from level 1 on a character earns 4 points; a hit-point
# step adds 10 for one point, a DC step 1 for one point.
write('cfg_yxjiadian.xls', [['//level or kind', 'points or step value', 'step cost'],
                            [1, 4],
                            ['HP', 10, 1],
                            ['DC', 1, 1]])
