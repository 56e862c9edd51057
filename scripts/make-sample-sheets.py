#!/usr/bin/python3
# -*- coding: utf-8 -*-
# Writes the sample program directory's data sheets (sample/Envir/Data) that
# the start-up's loads read. Run with the system python3 (python3-xlwt).
import os
import xlwt

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'sample', 'Envir', 'Data')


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
                        item_row({0: 11, 1: u'布衣', 2: 10, 7: '0#2', 9: 5000})])
write('cfg_item.xls', [header,
                       item_row({0: 2, 1: u'金创药', 2: 3, 10: '3#1#5', 30: 1})])
write('cfg_level.xls', [['//level', 'exp', 'attributes', 'weight', 'wear weight', 'hand weight']] +
      [[lv, lv * 100, '3#1#%d' % lv if lv % 5 == 0 else '', '50#50#50', '20#20#20', '10#10#10']
       for lv in range(1, 61)])
write('cfg_game_data.xls', [['//key', 'value'],
                            ['gold_guildexp', '10000#1|10000#1|1000000'],
                            ['SortConfig', '1#3#2|2#0#2|3#1#2|4#2#2'],
                            ['announce', u'1#欢迎加入行会'],
                            ['WendrixSellShowMoney', u'1#金币|2#元宝']])
write('cfg_hyperlink.xls', [['//id', 'type', 'text'], [1, 'url', u'官方网站']])
write('cfg_custpro_caption.xls', [['//id', 'value', 'icon'], [1, u'攻击', '']])
write('cfg_mail.xls', [['//id', 'sender', 'title', 'items', 'body'],
                       [1, u'系统', u'欢迎', '', u'欢迎来到游戏世界']])
write('cfg_newtask.xls', [['//id', 'title', 'pick', 'have', 'complete', 'effects', 'order'],
                          [1, u'新手任务', u'接取', u'进行中', u'完成', '1#100#0#0', 1]])
write('cfg_kuafuval.xls', [['//', 'integer', 'text'], ['', u'整数变量', u'字符变量'], ['', 'HUMAN_KF_1', 'S_KF_1']])
write('cfg_AntiRobotQuestion.xls', [['//idx', 'name', 'a', 'b', 'c', 'd', 'answer', 'note'],
                                    [1, u'1+1=?', '1', '2', '3', '4', 2, '']])
write('cfg_ProhibitedWords.xls', [['//', 'word'], [1, u'外挂'], [2, u'私服']])
# The merchant sheet: titles only (the sample world has no merchants yet).
write('cfg_npclist.xls', [['//Idx', 'script', 'map', 'x', 'y', 'name', 'flag', 'appr', 'castle', 'move',
                           'movetime', 'colourmode', 'colour', 'effect', 'listed', 'fixeddir', 'clientname',
                           'cross']])
# One start point: the safe zone and home point of map 0.
write('cfg_startpoint.xls', [['//map', 'x1', 'y1', 'x2', 'y2', 'x3', 'y3', 'x4', 'y4', 'type', 'centrex', 'centrey'],
                             ['0', 10, 10, 10, 30, 30, 30, 30, 10, 0, 20, 20]])
