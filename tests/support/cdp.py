#!/usr/bin/env python3
"""The browser check of the console forms: the built server on a copy of
sample/ with its web console on, and a headless chromium driven over its
DevTools pipe (standard library only). It opens "技能设置", steps
"魔法攻击范围限制" from 8 to 9, saves, closes, opens the form again and reads
9 back. Then it types into "魔法技能伤害增加" as an operator does, with the
browser's own key and mouse events: a text that is no number (refused, the
box keeps it and has the focus back after the message), then "150" with a
state poll between the keys, and presses Save right after, holding the button down until the
change's answer has come. On the online monitor (a form that polls every
second) it types a name across a poll and presses 搜索 the same way.
Every form that saves is walked once: an edit, its save and what the page
says (kept past a poll), F5 showing the saved value. The server stops (the
settings files, the list files' comment lines and the log are read), is
started again on the same folder, and every saved value shows again; the
menu's settings reload then voids the open form, which says why.

Usage: cdp.py <quarnserver> <sample folder>
Exit codes: 0 passed, 1 failed, 77 skipped (chromium is not installed and
CI is not "true"; under CI a missing chromium fails the check).
"""
import fcntl
import glob
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77
WAIT_S = 60  # the longest wait for one event (a sanitizer build starts slowly)
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--remote-debugging-pipe"]


FREE_PORT_SPAN = 12000  # the test programs' walk below the ephemeral range


def free_port():
    """A loopback port that was free a moment ago, from the walk below the
    ephemeral range that this user's test programs share (a port of the
    ephemeral range may go to another program's outgoing connection before
    the server binds it)."""
    low = 32768
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low = int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        pass
    first, last = max(1024, low - FREE_PORT_SPAN), low
    path = "/tmp/quarn-test-ports-%d" % os.getuid()
    for _ in range(last - first):
        with open(os.open(path, os.O_RDWR | os.O_CREAT, 0o600), "r+") as f:
            fcntl.flock(f, fcntl.LOCK_EX)
            try:
                port = int(f.read().strip() or 0)
            except ValueError:
                port = 0
            if not first <= port < last:
                port = first
            f.seek(0)
            f.truncate()
            f.write(str(port + 1 if port + 1 < last else first))
        s = socket.socket()
        try:
            s.bind(("127.0.0.1", port))
            return port
        except OSError:
            continue
        finally:
            s.close()
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_for(what, probe, timeout=WAIT_S):
    """Asks `probe` until it answers something other than None."""
    until = time.monotonic() + timeout
    while True:
        got = probe()
        if got is not None:
            return got
        if time.monotonic() > until:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.05)


class Browser:
    """chromium with its DevTools protocol on fds 3 (commands) and 4 (answers)."""

    def __init__(self, exe, profile):
        cmd_r, self.cmd_w = os.pipe()
        self.ans_r, ans_w = os.pipe()

        def child_fds():
            a, b = os.dup(cmd_r), os.dup(ans_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.proc = subprocess.Popen([exe] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile, "about:blank"],
                                     close_fds=False, preexec_fn=child_fds, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(cmd_r)
        os.close(ans_w)
        self.buf = b""
        self.next_id = 0
        self.session = None
        self.targets = {}  # session -> target, of the tabs `open` made
        self.events = []

    def send(self, method, params=None, session=True):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self.cmd_w, json.dumps(msg).encode() + b"\0")
        return self.next_id

    def read(self, until=None):
        while b"\0" not in self.buf:
            if until is not None and not select.select([self.ans_r], [], [], max(0, until - time.monotonic()))[0]:
                raise RuntimeError("timed out waiting for chromium")
            chunk = os.read(self.ans_r, 65536)
            if not chunk:
                raise RuntimeError("chromium closed its DevTools pipe")
            self.buf += chunk
        raw, self.buf = self.buf.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, params=None, session=True):
        sent = self.send(method, params, session)
        while True:
            ans = self.read()
            if ans.get("method"):
                self.events.append(ans)
                if ans["method"] == "Page.javascriptDialogOpening":
                    # A dialog nobody waits for would hold every call.
                    raise RuntimeError("the page asked: %r" % ans.get("params", {}).get("message"))
            if ans.get("id") == sent:
                if "error" in ans:
                    raise RuntimeError(method + ": " + json.dumps(ans["error"]))
                return ans.get("result", {})

    def event(self, method):
        """The next event `method` (of those the enabled domains send)."""
        until = time.monotonic() + WAIT_S
        while True:
            for i, e in enumerate(self.events):
                if e.get("method") == method:
                    return self.events.pop(i)
            ans = self.read(until)
            if ans.get("method"):
                self.events.append(ans)

    def open(self, url):
        """Opens a new tab, which later calls go to (until `use` or the next open)."""
        target = self.call("Target.createTarget", {"url": url}, session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        self.targets[self.session] = target
        return self.session

    def use(self, session):
        """Brings the tab to the front, as an operator does before using it
        (the browser holds input to a tab in the background for seconds)."""
        self.session = session
        if session in self.targets:
            self.call("Target.activateTarget", {"targetId": self.targets[session]}, session=False)

    def eval(self, expr, wait=False):
        r = self.call("Runtime.evaluate", {"expression": expr, "returnByValue": True, "awaitPromise": wait})
        if "exceptionDetails" in r:
            raise RuntimeError("the page threw: " + json.dumps(r["exceptionDetails"])[:400])
        return r.get("result", {}).get("value")

    def centre(self, element_id):
        # In view first: the browser's input goes to what is at the point.
        box = self.eval("(()=>{const e=document.getElementById(%s);if(!e)return null;"
                        "e.scrollIntoView({block:'nearest',inline:'nearest'});const r=e.getBoundingClientRect();"
                        "return [r.left+r.width/2,r.top+r.height/2];})()" % json.dumps(element_id))
        if not box:
            raise RuntimeError("no element " + element_id)
        return box

    def mouse(self, kind, xy):
        params = {"type": kind, "x": xy[0], "y": xy[1]}
        if kind != "mouseMoved":
            params.update({"button": "left", "clickCount": 1, "buttons": 1 if kind == "mousePressed" else 0})
        self.call("Input.dispatchMouseEvent", params)

    def click(self, element_id):
        xy = self.centre(element_id)
        self.mouse("mouseMoved", xy)
        self.mouse("mousePressed", xy)
        self.mouse("mouseReleased", xy)

    def type(self, text):
        self.call("Input.insertText", {"text": text})

    def enter(self):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": "Enter", "code": "Enter",
                                                 "windowsVirtualKeyCode": 13, "text": "\r" if kind == "keyDown" else ""})


    def close(self):
        try:
            self.call("Browser.close", session=False)
        except RuntimeError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


# Counts the answers to the page's change requests once their text is in
# (the page handles each right after): a press can be held down until the
# answer to the change that the press's own mouse-down sent has come.
COUNT_CHANGES = ("(()=>{if(window.__changes!==undefined)return;window.__changes=0;const f=window.fetch;"
                 "window.fetch=(u,o)=>f(u,o).then(async r=>{const t=await r.text();"
                 "if(String(u).endsWith('/api/form/change'))window.__changes++;"
                 "return new Response(t,{status:r.status,headers:r.headers});});})()")
# Waits for every request the page has queued (a page without a queue has
# nothing to wait for).
SETTLED = "(typeof chain!=='undefined'?chain:Promise.resolve()).then(()=>true)"


def type_across_a_poll(browser, box, first, rest):
    """Clicks into the box, types `first`, lets the page poll its state,
    types `rest`: the box must still have the focus and the whole text."""
    browser.click(box)
    browser.eval("document.getElementById(%s).select()" % json.dumps(box))
    browser.type(first)
    browser.eval("req('state')", wait=True)  # a poll while the operator types
    browser.type(rest)
    got = browser.eval("(()=>{const a=document.activeElement;return [a?a.id:'',a&&a.value!==undefined?a.value:''];})()")
    if got != [box, first + rest]:
        raise RuntimeError("after a poll while typing, the focus is on %r holding %r, not on %s holding %r"
                           % (got[0], got[1], box, first + rest))


def press_right_after_typing(browser, button):
    """Presses the button while the box typed in has the focus, and lets it
    go only when the answer to the change that leaving the box sent is in."""
    browser.eval(COUNT_CHANGES)
    before = browser.eval("window.__changes")
    xy = browser.centre(button)
    browser.mouse("mouseMoved", xy)
    browser.mouse("mousePressed", xy)
    wait_for("the change's answer while the button is down",
             lambda: True if browser.eval("window.__changes") > before else None)
    browser.mouse("mouseReleased", xy)
    browser.eval(SETTLED, wait=True)


def show_page(browser, page):
    """Clicks the tabs from the top of the form down to `page`."""
    path = browser.eval("(p=>{const out=[];for(let c=ctl[p];c&&c.parent;c=ctl[c.parent]){const pc=ctl[c.parent];"
                        "if(pc&&pc.kind=='pages')out.unshift([pc.name,pc.items.indexOf(c.name)]);}return out;})(%s)"
                        % json.dumps(page))
    if not path:
        raise RuntimeError("no tab leads to " + page)
    for pages, index in path:
        tab = "c_%s_%d" % (pages, index)
        wait_for("the tab " + tab, lambda: True if browser.eval(
            "!!document.getElementById(%s)" % json.dumps(tab)) else None)
        browser.click(tab)
        wait_for("the page " + tab, lambda: True if browser.eval(
            "ctl[%s].value" % json.dumps(pages)) == index else None)


def hint_colour_and_summon_cell(browser, console, tok):
    """The basic form's hint colour chosen on its look page is the colour
    of every form's hints; a summon table's bad cell refused by Save gets
    the focus (its text selected) and its row becomes the current one."""
    general = "http://127.0.0.1:%d/form?form=general&token=%s" % (console, tok)
    browser.call("Page.navigate", {"url": general})
    wait_for("the basic form", lambda: True if browser.eval(
        "document.body&&document.body.dataset.ready=='1'") else None)
    show_page(browser, "TabSheet1")
    aqua = browser.eval("ctl.ColorBoxHint.items.indexOf('Aqua')")
    browser.eval("(s=>{s.value=%d;s.dispatchEvent(new Event('change'));})(document.getElementById('c_ColorBoxHint'))"
                 % aqua)
    browser.eval(SETTLED, wait=True)
    if browser.eval("ctl.ColorBoxHint.value") != aqua:
        raise RuntimeError("the hint colour box holds %r" % browser.eval("ctl.ColorBoxHint.value"))
    browser.eval("document.getElementById('formClose').click()")
    wait_for("the basic form's close", lambda: True if browser.eval(
        "document.getElementById('msg').textContent") == "已关闭" else None)
    skill = "http://127.0.0.1:%d/form?form=skill&token=%s" % (console, tok)
    browser.call("Page.navigate", {"url": skill})
    wait_for("the skill form", lambda: True if browser.eval(
        "document.body&&document.body.dataset.ready=='1'") else None)
    show_page(browser, "tsMakeSinSuSlave")
    # The pointer rests on the summon name box: its hint, in aqua.
    browser.mouse("mouseMoved", browser.centre("c_edtSSName"))
    shown = wait_for("the hint", lambda: browser.eval(
        "(h=>h.style.display=='block'?[h.textContent,getComputedStyle(h).backgroundColor]:null)"
        "(document.getElementById('hint'))"))
    if shown != ["设置默认召唤的怪物名称.", "rgb(0, 255, 255)"]:
        raise RuntimeError("the summon name's hint shows %r, not its text in aqua" % shown)
    # A monster nobody knows in a row of the table, typed as an operator
    # does; then another row is clicked and Save pressed.
    rows = browser.eval("ctl.GridDogz.cells.length")
    row = browser.eval("Math.max(1,ctl.GridDogz.cells.findIndex((r,i)=>i>0&&r[0]!==''))")
    other = row + 1 if row + 1 < rows else row - 1
    if other < 1:
        raise RuntimeError("the summon table has %d rows" % rows)

    def type_cell(r, c, text):
        cell = "c_GridDogz_%d_%d" % (r, c)
        browser.click(cell)
        browser.eval("document.getElementById(%s).select()" % json.dumps(cell))
        browser.type(text)

    if browser.eval("ctl.GridDogz.cells[%d][0]" % row) == "":
        type_cell(row, 0, "1")
    type_cell(row, 1, "无此怪物")
    browser.click("c_GridDogz_%d_0" % other)
    browser.eval(SETTLED, wait=True)
    if browser.eval("ctl.GridDogz.row") != other:
        raise RuntimeError("the clicked row %d is not the current one" % other)
    browser.click("c_btnzhssSave")
    wait_for("the summon table's refusal", lambda: True if browser.eval(
        "document.getElementById('dtext').textContent") == "怪物名称设置错误！！！" else None)
    browser.click("dlgOk")
    cell = "c_GridDogz_%d_1" % row
    got = wait_for("the focus on the bad cell", lambda: browser.eval(
        "(a=>a&&a.id==%s?[a.selectionStart,a.selectionEnd,a.value.length,"
        "document.getElementById('c_GridDogz_%d').className]:null)(document.activeElement)" % (json.dumps(cell), row)))
    if got[0] != 0 or got[1] != got[2] or got[3] != "cur":
        raise RuntimeError("the bad cell is focused with selection %r..%r of %r, its row's class %r" % tuple(got))


def open_form(browser, console, tok, form):
    """Opens a form in a new tab (its token in the address, as an operator
    opens it once) and waits until it is drawn; the tab's session."""
    tab = browser.open("http://127.0.0.1:%d/form?form=%s&token=%s" % (console, form, tok))
    browser.use(tab)
    wait_for("the form " + form, lambda: True if browser.eval(
        "document.body&&document.body.dataset.ready=='1'") else None)
    return tab


def said(browser, text):
    wait_for("the page to say " + text, lambda: True if browser.eval(
        "document.getElementById('msg').textContent") == text else None)


def msg_of(browser):
    return browser.eval("document.getElementById('msg').textContent")


def set_text(browser, name, text):
    """Types a text into a box as an operator does and leaves it with Enter."""
    box = "c_" + name
    browser.click(box)
    browser.eval("document.getElementById(%s).select()" % json.dumps(box))
    browser.type(text)
    browser.enter()
    browser.eval(SETTLED, wait=True)


def leave_asks(browser):
    """A reload of the page asks first (declined: the page stays)."""
    browser.call("Page.enable")
    browser.events.clear()
    browser.send("Page.reload")
    dialog = browser.event("Page.javascriptDialogOpening")
    if dialog["params"].get("type") != "beforeunload":
        raise RuntimeError("leaving the page opened %r" % dialog["params"])
    browser.call("Page.handleJavaScriptDialog", {"accept": False})
    browser.call("Page.disable")


def reload_page(browser, ready="document.body&&document.body.dataset.ready=='1'"):
    """F5 on a page without unsaved edits; waits until it is drawn again."""
    browser.eval("window.__before=1")
    browser.call("Page.reload")
    wait_for("the page after F5", lambda: True if browser.eval("!window.__before&&(%s)" % ready) else None)


def stays_past_a_poll(browser, text):
    """What the server said stays at the form's next poll."""
    browser.eval("req('state')", wait=True)
    if msg_of(browser) != text:
        raise RuntimeError("after a poll the page says %r, not %r" % (msg_of(browser), text))


# One edit of each parameter form: its form, the page (None: no page
# control), the number box stepped up, its Save, what the page says.
PARAM_WALK = [
    ("game", "TabSheet5", "EditSayMsgMaxLen", "ButtonMsgSave", "已保存"),
    ("monster", "TabSheet1", "EditMonOneDropGoldRange", "ButtonGeneralSave", "已保存"),
    ("itemset", "TabSheetGuildRecall", "EditGuildRecallTime", "ButtonItemSetSave", "已保存"),
    ("function", "PasswordSheet", "EditErrorPasswordCount", "ButtonPasswordLockSave", "已保存"),
    ("other", "TabSheet1", "SpinLoginTime", "ButtonSave", "已保存"),
    ("hero", "TabSheet2", "SpinEditMaxPower", "ButtonBase1", "已保存"),
    ("pets", None, "sePetMaxCount", "ButtonBase1", "已保存"),
    # OK saves and closes: the page keeps the save's message.
    ("srvvalue", None, "EditZenMonTime", "BitBtn1", "已保存, 窗口已关闭"),
]


def walk_saving_forms(browser, console, tok, prog):
    """Every form that saves, once: an edit, its save and what the page says
    (kept past a poll), F5 shows the saved value. Returns what a restart
    must show again: (form, page, expression, value)."""
    after = []
    for form, page, box, save, says in PARAM_WALK:
        open_form(browser, console, tok, form)
        if page:
            show_page(browser, page)
        before = browser.eval("ctl.%s.value" % box)
        browser.click("c_%s_up" % box)
        value = wait_for("the step of " + box, lambda: (lambda v: v if v != before else None)(
            browser.eval("ctl.%s.value" % box)))
        wait_for("the Save of " + form, lambda: True if browser.eval("ctl.%s.enabled" % save) else None)
        browser.click("c_" + save)
        said(browser, says)
        if not browser.eval("dead"):
            stays_past_a_poll(browser, says)
        reload_page(browser)
        if page:
            show_page(browser, page)
        if browser.eval("ctl.%s.value" % box) != value:
            raise RuntimeError("%s › %s shows %r after F5, not the saved %r" % (form, box, browser.eval(
                "ctl.%s.value" % box), value))
        after.append((form, page, "ctl.%s.value" % box, value))
    # 基本设置: a typed box, checked at its page's Save.
    open_form(browser, console, tok, "general")
    show_page(browser, "ServerInfoSheet")
    number = "2" if browser.eval("ctl.EditServerNumber.text") != "2" else "3"
    set_text(browser, "EditServerNumber", number)
    browser.click("c_ButtonServerInfoSave")
    said(browser, "已保存")
    reload_page(browser)
    show_page(browser, "ServerInfoSheet")
    if browser.eval("ctl.EditServerNumber.text") != number:
        raise RuntimeError("基本设置 shows %r after F5" % browser.eval("ctl.EditServerNumber.text"))
    # Its network page shows every endpoint read-only, each with its source.
    show_page(browser, "NetWorkSheet")
    labels = browser.eval("['LabelLogStartUp','LabelDBStartUp'].map(n=>document.getElementById('c_'+n).textContent)")
    if browser.eval("['EditLogServerAddr','EditMsgSrvAddr','EditIDSAddr'].some(n=>ctl[n].enabled)") or not all(
            os.path.join(prog, "Setup.json") in l for l in labels):
        raise RuntimeError("the network page shows editable endpoints or no sources: %r" % labels)
    after.append(("general", "ServerInfoSheet", "ctl.EditServerNumber.text", number))
    after += walk_global_set(browser, console, tok)
    after += walk_game_commands(browser, console, tok)
    after += walk_online_messages(browser, console, tok)
    after += walk_lists(browser, console, tok)
    after += walk_custom_magic(browser, console, tok)
    return after


def walk_global_set(browser, console, tok):
    """表格数据更改: a value of the grid saved into the running table and the sheet."""
    open_form(browser, console, tok, "chgtable")
    if browser.eval("document.title") != "表修改工具":
        raise RuntimeError("表格数据更改 opened %r" % browser.eval("document.title"))
    value = str(int(browser.eval("ctl.strngrd1.cells[1][2]")) + 1)
    set_text(browser, "strngrd1_1_2", value)
    browser.click("c_btn1")
    wait_for("the editor's message", lambda: True if (browser.eval(
        "document.getElementById('dtext').textContent") or "").startswith("保存成功！") else None)
    browser.click("dlgOk")
    said(browser, "已保存到 cfg_globalset.xls")
    reload_page(browser)
    if browser.eval("ctl.strngrd1.cells[1][2]") != value:
        raise RuntimeError("the global settings grid shows %r after F5" % browser.eval("ctl.strngrd1.cells[1][2]"))
    return [("chgtable", None, "ctl.strngrd1.cells[1][2]", value)]


GAMECMD_READY = "document.querySelectorAll('#grid tr').length>1"


def walk_game_commands(browser, console, tok):
    """游戏命令: a level refused in the console's language, a level changed
    and saved, each said; F5 shows it."""
    tab = browser.open("http://127.0.0.1:%d/gamecmd?token=%s" % (console, tok))
    browser.use(tab)
    wait_for("the command editor", lambda: True if browser.eval(GAMECMD_READY) else None)
    browser.eval("document.querySelectorAll('#grid tr')[1].click()")
    level = "3" if browser.eval("document.getElementById('level').value") != "3" else "4"

    def put_level(text):
        browser.eval("(e=>{e.value=%s;e.dispatchEvent(new Event('input'));})(document.getElementById('level'))"
                     % json.dumps(text))
        browser.eval("document.getElementById('ok').click()")

    put_level("")
    said(browser, "所需权限必须是 0 到 10 之间的整数")
    put_level(level)
    said(browser, "已修改 (已生效, 按保存写入 Command.ini)")
    if browser.eval("document.getElementById('dirty').textContent") != "● 有未保存的修改":
        raise RuntimeError("the command editor does not mark the change it holds unsaved")
    browser.click("word")  # a page the operator has not touched may be left without a question
    leave_asks(browser)
    browser.eval("document.getElementById('save').click()")
    said(browser, "已保存到 Command.ini")
    wait_for("the unsaved mark gone", lambda: True if browser.eval(
        "document.getElementById('dirty').textContent") == "" else None)
    shown = "document.querySelectorAll('#grid tr')[1].children[1].textContent.split('/')[0]"
    reload_page(browser, GAMECMD_READY)
    if browser.eval(shown) != level:
        raise RuntimeError("the first command's level shows %r after F5, not %s" % (browser.eval(shown), level))
    return [("gamecmd", None, shown, level)]


def walk_online_messages(browser, console, tok):
    """在线消息: two presets added (each said), one put into the box and
    deleted (the box lets it go); F5 shows the one left."""
    open_form(browser, console, tok, "onlinemsg")
    for text in ("浏览器检查一", "浏览器检查二"):
        set_text(browser, "ComboBoxMsg", text)
        wait_for("增加", lambda: True if browser.eval("ctl.ButtonAdd.enabled") else None)
        browser.click("c_ButtonAdd")
        said(browser, "已增加并保存到 MsgList.txt")
    first = browser.eval("ctl.StringGrid.items.indexOf('浏览器检查一')")
    browser.eval("(s=>{s.value='%d';s.dispatchEvent(new Event('change'));s.dispatchEvent(new MouseEvent('dblclick'));})"
                 "(document.getElementById('c_StringGrid'))" % first)
    wait_for("the preset in the box", lambda: True if browser.eval(
        "document.getElementById('c_ComboBoxMsg').value") == "浏览器检查一" else None)
    browser.click("c_ButtonDelete")
    said(browser, "已删除并保存到 MsgList.txt")
    if browser.eval("document.getElementById('c_ComboBoxMsg').value") != "":
        raise RuntimeError("the deleted preset stays in the box")
    reload_page(browser)
    items = browser.eval("ctl.StringGrid.items")
    if "浏览器检查二" not in items or "浏览器检查一" in items:
        raise RuntimeError("在线消息 lists %r after F5" % items)
    return [("onlinemsg", None, "ctl.StringGrid.items.includes('浏览器检查二')", True)]


def walk_lists(browser, console, tok):
    """列表信息 (administrators, user commands, items that cannot be taken
    off) and 列表信息二 (pick-up rows): each add and save said; F5 shows
    the lists, the pick-up rows in their order."""
    open_form(browser, console, tok, "viewlist")
    show_page(browser, "TabSheet10")
    set_text(browser, "EditAdminName", "BrowserGm")
    browser.click("c_ButtonAdminListAdd")
    said(browser, "已增加管理员 BrowserGm (已生效, 保存后写入 AdminList.txt)")
    if browser.eval("document.getElementById('dirty').textContent") != "● 有未保存的修改":
        raise RuntimeError("列表信息 does not mark the administrator added unsaved")
    leave_asks(browser)
    browser.click("c_ButtonAdminListSave")
    said(browser, "已保存到 AdminList.txt")
    wait_for("the unsaved mark gone", lambda: True if browser.eval(
        "document.getElementById('dirty').textContent") == "" else None)
    show_page(browser, "TabSheet14")
    set_text(browser, "EditCmdName", "BrowserCmd")
    set_text(browser, "SECMDNO", "77")
    browser.click("c_BtCMDAppend")
    said(browser, "已增加命令 BrowserCmd=77 (已生效, 保存后写入 UserCmd.txt)")
    browser.click("c_ButtonCmdSave")
    said(browser, "已保存到 UserCmd.txt")
    show_page(browser, "TabSheet9")
    item = browser.eval("ctl.ListBoxitemList3.items[0]")
    browser.eval("(s=>{s.value='0';s.dispatchEvent(new Event('change'));})(document.getElementById('c_ListBoxitemList3'))")
    wait_for("增加", lambda: True if browser.eval("ctl.ButtonDisableTakeOffAdd.enabled") else None)
    browser.click("c_ButtonDisableTakeOffAdd")
    said(browser, "已增加 %s (保存后生效)" % item)
    browser.click("c_ButtonDisableTakeOffSave")
    said(browser, "已保存到 DisableTakeOffList.txt (1 个物品, 已生效)")
    show_page(browser, "TabSheet12")
    set_text(browser, "EditWilName", "BrowserCheck.wil")
    browser.click("c_ButtonWilAdd")
    said(browser, "已增加 BrowserCheck.wil (保存后生效)")
    leave_asks(browser)
    browser.click("c_ButtonWilSave")
    said(browser, "已保存到 WilImageList.txt (已生效)")
    lists = ("[ctl.ListBoxAdminList.items.includes('BrowserGm - 1'),ctl.ListBoxUserCMD.items.includes('BrowserCmd=77'),"
             "ctl.ListBoxDisableTakeOffList.items.length]")
    reload_page(browser)
    if browser.eval(lists) != [True, True, 1]:
        raise RuntimeError("列表信息 shows %r after F5" % browser.eval(lists))

    open_form(browser, console, tok, "viewlist2")
    show_page(browser, "TabSheet2")
    for _ in range(2):
        i = browser.eval("ctl.PickUpItemList.items.findIndex(n=>!ctl.PickUpGride.items.some(r=>r.split(' | ')[2]===n))")
        browser.eval("(s=>{s.value='%d';s.dispatchEvent(new Event('change'));})(document.getElementById('c_PickUpItemList'))"
                     % i)
        browser.eval(SETTLED, wait=True)
        browser.click("c_btnPickUpInsert")
        wait_for("the row's message", lambda: True if msg_of(browser).startswith("已增加 ") else None)
    rows = browser.eval("ctl.PickUpGride.items")
    browser.click("c_btnPickUpSave")
    said(browser, "已保存")
    reload_page(browser)
    show_page(browser, "TabSheet2")
    if browser.eval("ctl.PickUpGride.items") != rows:
        raise RuntimeError("the pick-up rows come back as %r after F5, not %r" % (browser.eval("ctl.PickUpGride.items"),
                                                                                   rows))
    return [("viewlist", None, lists, [True, True, 1]), ("viewlist2", "TabSheet2", "ctl.PickUpGride.items", rows)]


def walk_custom_magic(browser, console, tok):
    """自定义技能配置: its Save greys while nothing is unsaved; an edit saved;
    F5 shows it."""
    open_form(browser, console, tok, "custommagic")
    show_page(browser, "tsMagicInfo")
    save_off = "document.getElementById('c_btnSave').getAttribute('aria-disabled')"
    if browser.eval(save_off) != "true":
        raise RuntimeError("保存 of 自定义技能配置 is usable with nothing to save")
    set_text(browser, "edtHeroMagicName", "浏览器英雄技能")
    wait_for("保存 usable", lambda: True if browser.eval(save_off) == "false" else None)
    browser.click("c_btnSave")
    wait_for("the save's message", lambda: True if msg_of(browser).startswith("已保存: ") else None)
    if browser.eval(save_off) != "true":
        raise RuntimeError("保存 of 自定义技能配置 stays usable after the save")
    reload_page(browser)
    show_page(browser, "tsMagicInfo")
    if browser.eval("ctl.edtHeroMagicName.text") != "浏览器英雄技能":
        raise RuntimeError("自定义技能配置 shows %r after F5" % browser.eval("ctl.edtHeroMagicName.text"))
    return [("custommagic", "tsMagicInfo", "ctl.edtHeroMagicName.text", "浏览器英雄技能")]


def unused_pages_and_unsaved_controls(browser, console, tok):
    """自定义技能配置 draws no tab for an effect page its skill's mode does
    not use, and a digits-only box keeps the digits typed."""
    open_form(browser, console, tok, "custommagic")
    browser.eval("req('page',{control:'pgcMagic',index:0})", wait=True)
    browser.eval("req('change',{control:'selMagicC',value:0})", wait=True)
    browser.eval("req('press',{control:'btnCancel'})", wait=True)
    show_page(browser, "tsCustom")
    tabs = browser.eval("[document.querySelectorAll('#w_pgcAttr>.tabs>button').length,"
                        "ctl.pgcAttr.items.filter(p=>ctl[p].visible).length,ctl.pgcAttr.items.length]")
    if tabs[0] != tabs[1] or tabs[0] >= tabs[2]:
        raise RuntimeError("自定义技能配置 draws %d effect tabs for %d shown pages of %d" % tuple(tabs))
    box = browser.eval("(Object.values(ctl).find(c=>c.kind=='edit'&&c.digitsOnly&&usable(c.name)&&"
                       "document.getElementById('c_'+c.name)&&document.getElementById('c_'+c.name).offsetParent)||{}).name")
    if not box:
        raise RuntimeError("自定义技能配置 shows no digits-only box")
    set_text(browser, box, "4x2")
    if browser.eval("ctl[%s].text" % json.dumps(box)) != "42":
        raise RuntimeError("the digits-only box %s holds %r" % (box, browser.eval("ctl[%s].text" % json.dumps(box))))
    browser.eval("req('press',{control:'btnCancel'})", wait=True)  # the edit is dropped


def drop_pages_greyed(browser, console, tok):
    """The pages of 人物死亡 that no Save keeps are greyed under their note."""
    open_form(browser, console, tok, "game")
    show_page(browser, "TabSheet12")
    greyed = browser.eval("['c_cbDropUseItemPosControl','c_ScrollBar1','c_ScrollBar17'].map(i=>document.getElementById(i).disabled)")
    if greyed != [True, True, True] or "不会保存" not in browser.eval("document.getElementById('c_lblDropRateNotSaved').textContent"):
        raise RuntimeError("爆率设置 is drawn with its boxes usable %r" % greyed)


def after_restart(browser, console, tok, checks):
    """Each saved value again, after the server was stopped and started."""
    for form, page, expr, value in checks:
        if form == "gamecmd":
            tab = browser.open("http://127.0.0.1:%d/gamecmd?token=%s" % (console, tok))
            browser.use(tab)
            wait_for("the command editor", lambda: True if browser.eval(GAMECMD_READY) else None)
        else:
            open_form(browser, console, tok, form)
            if page:
                show_page(browser, page)
        if browser.eval(expr) != value:
            raise RuntimeError("after the restart %s shows %r for %s, not %r" % (form, browser.eval(expr), expr, value))


def sub_form_and_take_over(browser, console, tok):
    """A sub-form button opens its form in a tab of its own (with the tab's
    token, none in its address) and leaves the opener as it was; the
    sub-form is used and saved. A tab that takes a form over sees the unsaved
    edit the first tab left in force. Returns what !Setup.txt must hold."""
    first = open_form(browser, console, tok, "game")
    if "token" in browser.eval("location.href"):
        raise RuntimeError("the form keeps its token in its address: %s" % browser.eval("location.href"))
    show_page(browser, "GameSpeedSheet")
    hit = browser.eval("ctl.EditHitIntervalTime.value")
    browser.click("c_EditHitIntervalTime_up")
    wait_for("the edit in force", lambda: True if browser.eval("unsaved===true&&ctl.EditHitIntervalTime.value") ==
             hit + 10 else None)
    speed_page = browser.eval("ctl.GameConfigControl.value")
    browser.click("c_ButtonActionSpeedConfig")
    sub = wait_for("the sub-form's tab", lambda: next(
        (t["targetId"] for t in browser.call("Target.getTargets", session=False)["targetInfos"]
         if t.get("type") == "page" and "form=actionspeed" in t.get("url", "")), None))
    # The opener stays on its page with its edit marked.
    if browser.eval("[ctl.GameConfigControl.value,unsaved,ctl.ButtonGameSpeedSave.enabled,dead]") != [
            speed_page, True, True, False]:
        raise RuntimeError("the sub-form button changed its opener: %r" % browser.eval(
            "[ctl.GameConfigControl.value,unsaved,ctl.ButtonGameSpeedSave.enabled,dead]"))
    session = browser.call("Target.attachToTarget", {"targetId": sub, "flatten": True}, session=False)["sessionId"]
    browser.targets[session] = sub
    browser.use(session)
    wait_for("the sub-form", lambda: True if browser.eval(
        "document.body&&document.body.dataset.ready=='1'&&document.title") == "组合操作速度设置" else None)
    if "token" in browser.eval("location.href"):
        raise RuntimeError("the sub-form keeps a token in its address: %s" % browser.eval("location.href"))
    switch = not browser.eval("ctl.CheckBoxControlActionInterval.value")
    browser.click("c_CheckBoxControlActionInterval")
    wait_for("the sub-form's edit", lambda: True if browser.eval(
        "ctl.CheckBoxControlActionInterval.value===%s&&ctl.ButtonSave.enabled" % json.dumps(switch)) else None)
    browser.click("c_ButtonSave")
    said(browser, "已保存")
    # The first tab polls no more (its timers stopped, its heartbeat held):
    # what tells it that another tab took its lease is that tab itself.
    browser.session = first
    browser.eval("for(let i=1;i<100000;i++)clearInterval(i);"
                 "window.post=(p=>(op,b)=>op=='alive'?new Promise(()=>{}):p(op,b))(window.post)")
    # Another tab of this browser takes the game form over: the edit of the
    # first tab is in force and unsaved, and shows so.
    open_form(browser, console, tok, "game")
    if browser.eval("[unsaved,ctl.ButtonGameSpeedSave.enabled,ctl.EditHitIntervalTime.value]") != [
            True, True, hit + 10]:
        raise RuntimeError("the tab that took the form over shows %r, not the unsaved edit" % browser.eval(
            "[unsaved,ctl.ButtonGameSpeedSave.enabled,ctl.EditHitIntervalTime.value]"))
    # Told at once, with the reason, while it stays in the background.
    browser.session = first
    void = wait_for("the first tab's void", lambda: (lambda t: t if t.startswith("此窗口已失效: ") else None)(
        browser.eval("document.getElementById('msg').textContent")))
    if "接管" not in void:
        raise RuntimeError("the voided tab says %r, not who took the form over" % void)
    return [b"ControlActionInterval=%d" % (1 if switch else 0)]


def castle_saved_unclicked(browser, console, tok):
    """城堡管理 saved at once, the castle's row never clicked: the page shows
    the castle's map settings and the save keeps them. Returns what the
    castle's settings file must hold."""
    open_form(browser, console, tok, "castle")
    show_page(browser, "TabSheet3")
    shown = browser.eval("[ctl.edtPalace.text,ctl.edtHomeMap.text,ctl.seNomeY.value,ctl.edtTunnelMap.text]")
    if not all(str(v) for v in shown) or not shown[1]:
        raise RuntimeError("设置 shows %r before the row is clicked" % shown)
    browser.click("c_Button1")
    once = "本次打开只能保存一次: 再次修改请关闭并重新打开城堡管理."
    said(browser, "已保存. " + once)
    # The page says why 保存 stays off; a second edit is marked unsaved and
    # leaving the page asks first.
    if browser.eval("[document.getElementById('c_LabelSaveOnce').textContent,"
                    "document.getElementById('c_LabelSaveOnce').style.display]") != [once, ""]:
        raise RuntimeError("设置 does not say that it saves once per opening")
    set_text(browser, "edtTunnelMap", shown[3] + "x")
    wait_for("the unsaved mark", lambda: True if browser.eval(
        "unsaved===true&&document.getElementById('dirty').textContent!==''") else None)
    leave_asks(browser)
    return [("CastlePlaceMap=%s" % shown[0]).encode(), ("CastleHomeMap=%s" % shown[1]).encode(),
            b"CastleHomeY=%d" % shown[2], ("CastleSecretMap=%s" % shown[3]).encode()]


def description_memo_keeps_its_lines(browser, console, tok):
    """The custom skill's description is a memo: Enter starts a new line in
    it (and sends nothing), and leaving it sends the lines as typed."""
    open_form(browser, console, tok, "custommagic")
    show_page(browser, "tsMagicInfo")
    box = "c_mmoDesc"
    wait_for("the description memo", lambda: True if browser.eval(
        "(e=>e&&e.tagName)(document.getElementById(%s))" % json.dumps(box)) == "TEXTAREA" else None)
    browser.click(box)
    browser.type("first")
    browser.enter()
    browser.type("second")
    if browser.eval("ctl.mmoDesc.text") != "":
        raise RuntimeError("Enter in the memo sent %r" % browser.eval("ctl.mmoDesc.text"))
    browser.eval("document.getElementById(%s).blur()" % json.dumps(box))
    wait_for("the memo's lines", lambda: True if browser.eval("ctl.mmoDesc.text") == "first\nsecond" else None)
    # The form keeps its unsaved edit: what follows goes on in a tab of its
    # own (a navigation away from the form would ask first).
    browser.open("about:blank")


def main_page_menus_and_a_refused_token(browser, console):
    """The main page draws the menus of the main window; with a token the
    server does not know it says that a new token is needed."""
    tab = browser.open("http://127.0.0.1:%d/?token=%s" % (console, "0" * 64))
    browser.use(tab)
    wait_for("the refused token's text", lambda: True if "需要新的令牌" in (browser.eval(
        "document.getElementById('gone')?document.getElementById('gone').textContent:''") or "") else None)
    if browser.eval("document.getElementById('st').textContent"):
        raise RuntimeError("a refused page shows a status: %r" % browser.eval("document.getElementById('st').textContent"))


def clear_log_in_two_tabs(browser, console, tok):
    """"清除日志" on the main page empties its log view, and that of another
    tab showing the main page."""
    url = "http://127.0.0.1:%d/?token=%s" % (console, tok)
    # A line in the log view that the clear must take away.
    req = urllib.request.Request("http://127.0.0.1:%d/api/command" % console, method="POST",
                                 data=json.dumps({"command": "reload-notice"}).encode(),
                                 headers={"Authorization": "Bearer " + tok, "Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=WAIT_S) as r:
        r.read()
    line = "正在重新加载游戏公告提示信息"
    tabs = [browser.open(url), browser.open(url)]
    for tab in tabs:
        browser.use(tab)
        wait_for("the log view's lines", lambda: True if line in (browser.eval(
            "document.getElementById('log')?document.getElementById('log').textContent:''") or "") else None)
        browser.eval("window.__old=document.getElementById('log').firstChild")
        status = wait_for("the status line", lambda: browser.eval("document.getElementById('st').textContent") or None)
        if not status.startswith("状态: 运行中 | 内存 ") or "database server" in browser.eval(
                "document.getElementById('links').textContent"):
            raise RuntimeError("the main page's status says %r" % status)
        # The menu's buttons come from an answer of their own, which may
        # come after the log's.
        wait_for("the menu's buttons", lambda: True if browser.eval(
            "!!document.getElementById('cmd_clearlog')") else None)
        groups = browser.eval("['cmd_clearlog','cmd_reload-conf','cmd_form:game','cmd_gamecmd']"
                              ".map(i=>document.getElementById(i).closest('fieldset').id)")
        if groups != ["menu_控制", "menu_控制 › 重新加载", "menu_选项", "menu_选项"]:
            raise RuntimeError("the menu buttons sit in %r" % groups)
    browser.use(tabs[0])
    browser.eval("window.confirm=()=>true;window.alert=()=>{window.__alerted=true;}")
    browser.click("cmd_clearlog")
    for tab in tabs:
        browser.use(tab)
        wait_for("the cleared log view", lambda: True if browser.eval(
            "!window.__old.isConnected") else None)
        if line in browser.eval("document.getElementById('log').textContent"):
            raise RuntimeError("the log view holds the cleared line after the clear")
    browser.use(tabs[0])
    if not browser.eval("window.__alerted===true"):
        raise RuntimeError("the clear's answer was not shown")
    return tabs[0]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 1
    server_bin, sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    chromium = shutil.which("chromium") or ("/usr/bin/chromium" if os.path.exists("/usr/bin/chromium") else None)
    if not chromium:
        if os.environ.get("CI") == "true":
            print("browser check FAILED: chromium is not installed (scripts/setup.sh installs Debian's chromium)")
            return 1
        print("SKIPPED: chromium is not installed (scripts/setup.sh installs Debian's chromium)")
        return SKIP
    work = tempfile.mkdtemp(prefix="quarn-browser-")
    server = None
    try:
        prog = os.path.join(work, "programdir")
        shutil.copytree(sample, prog)
        with open(os.path.join(prog, "Setup.json"), "rb") as f:
            text = f.read().decode("utf-8-sig")
        setup = json.loads(text)
        console = free_port()
        setup.setdefault("Iocp-Service", {}).update({"IOCPIpaddr": "127.0.0.1", "IOCPPort": free_port()})
        # No database or session server: their ports lead nowhere.
        setup.setdefault("DGate-Service", {}).update({"DataIpaddr": "127.0.0.1", "DataPort": free_port()})
        setup.setdefault("Ssid-Service", {}).update({"SSIDIpaddr": "127.0.0.1", "SSIDPort": free_port()})
        setup.setdefault("Console-Service", {})["ConsolePort"] = 0
        setup.setdefault("Web-Console", {})["WebConsolePort"] = console
        with open(os.path.join(prog, "Setup.json"), "wb") as f:
            f.write(b"\xef\xbb\xbf" + json.dumps(setup, ensure_ascii=False, indent=2).encode("utf-8"))
        os.chmod(os.path.join(prog, "Setup.json"), 0o600)

        # Hand-edited list files with comment lines, which the editors' saves keep.
        notes = {os.path.join("Envir", "DisableTakeOffList.txt"): b"; items that cannot be taken off\r\n",
                 os.path.join("Envir", "QuarnPickUpList.txt"): b"// pick-up rows: index, four switches\r\n"}
        for name, note in notes.items():
            path = os.path.join(prog, name)
            old = open(path, "rb").read() if os.path.exists(path) else b""
            with open(path, "wb") as f:
                f.write(note + old)
        notes[os.path.join("Envir", "UserCmd.txt")] = b"; User commands: "
        notes[os.path.join("Envir", "AdminList.txt")] = b"; Game masters: "

        def start():
            """The server on the program folder; its process and its token
            once it serves."""
            token_file = os.path.join(prog, "ConsoleToken.txt")
            if os.path.exists(token_file):
                os.remove(token_file)
            proc = subprocess.Popen([server_bin], cwd=prog, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(work, "server.err"), "ab"))

            def token():
                if proc.poll() is not None:
                    raise RuntimeError("the server ended with code %d" % proc.returncode)
                try:
                    t = open(token_file).read().strip()
                except OSError:
                    return None
                return t if len(t) == 64 else None

            t = wait_for("the console's token", token)

            def serving():
                req = urllib.request.Request("http://127.0.0.1:%d/api/status" % console,
                                             headers={"Authorization": "Bearer " + t})
                try:
                    with urllib.request.urlopen(req, timeout=5) as r:
                        return True if json.load(r).get("stage") == "serving" else None
                except OSError:
                    return None

            wait_for("the server to serve", serving)
            return proc, t

        def stop(proc):
            proc.send_signal(signal.SIGTERM)
            code = proc.wait(timeout=WAIT_S)
            if code != 0:
                raise RuntimeError("the server's stop ended with code %d" % code)

        def logs():
            text = b""
            for name in glob.glob(os.path.join(prog, "Log", "**", "*.txt"), recursive=True):
                with open(name, "rb") as f:
                    text += f.read()
            return text

        server, tok = start()

        started = time.monotonic()
        url = "http://127.0.0.1:%d/form?form=skill&token=%s" % (console, tok)
        profile = os.path.join(work, "profile")
        os.mkdir(profile)
        browser = Browser(chromium, profile)
        try:
            browser.open(url)
            browser.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
            value = ("(document.body&&document.body.dataset.ready=='1'&&document.getElementById('c_seEditMagicAttackRage'))"
                     "?document.getElementById('c_seEditMagicAttackRage').value:null")
            shown = wait_for("the form", lambda: browser.eval(value))
            print("form shown after %.1f s" % (time.monotonic() - started))
            if shown != "8":
                raise RuntimeError("魔法攻击范围限制 shows %r, not 8" % shown)
            browser.eval("document.getElementById('c_seEditMagicAttackRage_up').click()")
            wait_for("the step to 9", lambda: True if browser.eval(value) == "9" else None)
            # Off as the page shows it (a button the page may still press
            # once what was sent before it is answered is marked, not disabled).
            save_off = ("(e=>e.getAttribute('aria-disabled')||String(e.disabled))"
                        "(document.getElementById('c_ButtonSkillSave'))")
            if browser.eval(save_off) != "false":
                raise RuntimeError("the save button is not enabled after the change")
            browser.eval("document.getElementById('c_ButtonSkillSave').click()")
            wait_for("the save", lambda: True if browser.eval(save_off) == "true" else None)
            browser.eval("document.getElementById('formClose').click()")
            wait_for("the close", lambda: True if browser.eval(
                "document.getElementById('msg').textContent") == "已关闭" else None)
            print("saved and closed after %.1f s" % (time.monotonic() - started))
            browser.call("Page.navigate", {"url": url})
            wait_for("the form again", lambda: True if browser.eval(value) == "9" else None)
            # A typed text that is no number: refused on Enter, the box keeps
            # it, and the message's OK gives the box the focus back.
            box = "c_seEditMagicAddRate"
            typed = "document.getElementById(%s).value" % json.dumps(box)
            browser.click(box)
            browser.eval("document.getElementById(%s).select()" % json.dumps(box))
            browser.type("x1")
            browser.enter()
            wait_for("the refusal", lambda: True if "不是有效的整数值" in (browser.eval(
                "document.getElementById('dtext').textContent") or "") else None)
            if browser.eval(typed) != "x1":
                raise RuntimeError("the refused box shows %r, not the typed x1" % browser.eval(typed))
            browser.click("dlgOk")
            wait_for("the focus back on the box", lambda: True if browser.eval(
                "document.activeElement.id") == box else None)
            # The box holds a text that is not in force: a reload asks first.
            browser.call("Page.enable")
            browser.events.clear()
            browser.send("Page.reload")
            dialog = browser.event("Page.javascriptDialogOpening")
            if dialog["params"].get("type") != "beforeunload":
                raise RuntimeError("a reload with an unsaved edit opened %r" % dialog["params"])
            browser.call("Page.handleJavaScriptDialog", {"accept": False})
            if browser.eval(typed) != "x1":
                raise RuntimeError("after the reload was declined the box shows %r" % browser.eval(typed))
            # "150" typed across a poll, Save pressed right after typing.
            type_across_a_poll(browser, box, "1", "50")
            press_right_after_typing(browser, "c_ButtonSkillSave")
            if browser.eval("ctl.seEditMagicAddRate.value") != 150:
                raise RuntimeError("the server holds %r, not the typed 150" % browser.eval("ctl.seEditMagicAddRate.value"))
            if browser.eval(save_off) != "true" or browser.eval("ctl.ButtonSkillSave.enabled") is not False:
                raise RuntimeError("Save, pressed right after typing, did not save")
            print("typed and saved across a poll after %.1f s" % (time.monotonic() - started))
            # Opened again in the same browser while its lease is held: taken
            # over without a question.
            browser.events.clear()
            browser.call("Page.navigate", {"url": url})
            shown_again = ("(document.body&&document.body.dataset.ready=='1'&&document.getElementById(%s))"
                           "?document.getElementById(%s).value:null" % (json.dumps(box), json.dumps(box)))
            wait_for("the form opened again", lambda: browser.eval(shown_again))
            if any(e.get("method") == "Page.javascriptDialogOpening" for e in browser.events):
                raise RuntimeError("opening the form again in the same browser asked a question")
            if browser.eval(shown_again) != "150":
                raise RuntimeError("the form opened again shows %r" % browser.eval(shown_again))
            # The lease lives on a worker's heartbeat, which a background
            # tab does not slow down.
            wait_for("the lease's heartbeat", lambda: True if browser.eval(
                "document.body.dataset.beat") == "1" else None)
            # The online monitor: its grid, its caption's count and the
            # info button's answer without a row of a player.
            monitor = "http://127.0.0.1:%d/form?form=players&token=%s" % (console, tok)
            browser.call("Page.navigate", {"url": monitor})
            caption = ("(document.body&&document.body.dataset.ready=='1'&&document.getElementById('c_GridHuman'))"
                       "?document.getElementById('c_LabelCaption').textContent:null")
            shown = wait_for("the online monitor", lambda: browser.eval(caption))
            if shown != "在线人物 [0]":
                raise RuntimeError("the monitor's caption shows %r" % shown)
            browser.eval("document.getElementById('c_ButtonView').click()")
            wait_for("the monitor's message", lambda: True if browser.eval(
                "document.getElementById('dtext').textContent") == "请先选择一个要查看的人物！！！" else None)
            browser.click("dlgOk")
            wait_for("the message's close", lambda: True if browser.eval(
                "document.getElementById('dlg').style.display") == "none" else None)
            # A name typed across a poll of a form that polls every second,
            # and 搜索 pressed right after typing.
            type_across_a_poll(browser, "c_EditSearchName", "Al", "ice")
            press_right_after_typing(browser, "c_ButtonSearch")
            wait_for("the search's answer", lambda: True if browser.eval(
                "document.getElementById('dtext').textContent") == "此人物无法找到.." else None)
            if browser.eval("ctl.EditSearchName.text") != "Alice":
                raise RuntimeError("the monitor's search box holds %r" % browser.eval("ctl.EditSearchName.text"))
            print("online monitor shown after %.1f s" % (time.monotonic() - started))
            restart_checks = walk_saving_forms(browser, console, tok, prog)
            print("every saving form saved, its message shown, F5 after %.1f s" % (time.monotonic() - started))
            drop_pages_greyed(browser, console, tok)
            setup_holds = sub_form_and_take_over(browser, console, tok)
            print("sub-form used, form taken over after %.1f s" % (time.monotonic() - started))
            castle_holds = castle_saved_unclicked(browser, console, tok)
            print("castle saved unclicked after %.1f s" % (time.monotonic() - started))
            description_memo_keeps_its_lines(browser, console, tok)
            print("description memo typed after %.1f s" % (time.monotonic() - started))
            unused_pages_and_unsaved_controls(browser, console, tok)
            print("unused effect pages and unsaved controls checked after %.1f s" % (time.monotonic() - started))
            # The command editor: its page opens the editor (a POST), draws
            # the grid, and a row's click fills the word box.
            gamecmd = "http://127.0.0.1:%d/gamecmd?token=%s" % (console, tok)
            browser.call("Page.navigate", {"url": gamecmd})
            rows = wait_for("the command editor's grid", lambda: browser.eval(
                "document.querySelectorAll('#grid tr').length>1?document.querySelectorAll('#grid tr').length:null"))
            if "token" in browser.eval("location.href"):
                raise RuntimeError("the command editor keeps its token in its address")
            browser.eval("document.querySelectorAll('#grid tr')[1].click()")
            word = wait_for("the clicked command", lambda: browser.eval(
                "document.getElementById('word').value||null"))
            print("command editor shown with %d rows, first %s" % (rows - 1, word))
            hint_colour_and_summon_cell(browser, console, tok)
            print("hint colour and summon cell focus after %.1f s" % (time.monotonic() - started))
            main_tab = clear_log_in_two_tabs(browser, console, tok)
            print("log view cleared in two tabs after %.1f s" % (time.monotonic() - started))
            main_page_menus_and_a_refused_token(browser, console)

            stop(server)
            server = None
            with open(os.path.join(prog, "!Setup.txt"), "rb") as f:
                settings = f.read()
            for saved in [b"MagicAttackRage=9", b"MagicAddRate=150"] + setup_holds:
                if saved not in settings:
                    raise RuntimeError("!Setup.txt does not hold " + saved.decode())
            with open(os.path.join(prog, "Envir", "Castle", "0", "KorvathW.txt"), "rb") as f:
                castle = f.read()
            for kept in castle_holds:
                if kept not in castle:
                    raise RuntimeError("the castle's settings do not hold %s:\n%s" % (kept.decode(), castle.decode("gbk", "replace")))
            for name, note in notes.items():
                with open(os.path.join(prog, name), "rb") as f:
                    if not f.read().startswith(note):
                        raise RuntimeError("%s lost its comment lines" % name)
            text = logs()
            for change in (b"seEditMagicAttackRage: nMagicAttackRage 8 -> 9", b"seEditMagicAddRate: nMagicAddRate 13 -> 150",
                           # the stop names the edit the game form held unsaved
                           "的修改已生效, 但没有保存到 !Setup.txt (服务器正在停止)".encode()):
                if change not in text:
                    raise RuntimeError("the log does not hold " + change.decode())
            print("stopped, files and log checked after %.1f s" % (time.monotonic() - started))

            # The same program folder started again: every saved value shows.
            server, tok = start()
            after_restart(browser, console, tok, restart_checks + [("skill", None, "ctl.seEditMagicAttackRage.value", 9)])
            print("saved values shown after a restart after %.1f s" % (time.monotonic() - started))
            # The main page of the old run says a new token is needed, and
            # no longer shows the old run's status.
            form_tab = browser.session
            browser.use(main_tab)
            wait_for("the old main page's token text", lambda: True if "需要新的令牌" in (browser.eval(
                "document.getElementById('gone').textContent") or "") else None)
            status = browser.eval("document.getElementById('st').textContent+document.getElementById('links').textContent")
            if status:
                raise RuntimeError("the old main page's status says %r" % status)
            browser.use(form_tab)
            # The menu's settings reload voids the open form, which is told why.
            req = urllib.request.Request("http://127.0.0.1:%d/api/command" % console, method="POST",
                                         data=json.dumps({"command": "reload-conf"}).encode(),
                                         headers={"Authorization": "Bearer " + tok, "Content-Type": "application/json"})
            with urllib.request.urlopen(req, timeout=WAIT_S) as r:
                r.read()
            browser.eval("req('state')", wait=True)
            if not msg_of(browser).startswith("此窗口已失效: 已执行 ") or "参数设置" not in msg_of(browser):
                raise RuntimeError("the voided form says %r" % msg_of(browser))
        finally:
            browser.close()
        print("browser steps took %.1f s" % (time.monotonic() - started))
        stop(server)
        server = None
        print("browser check passed")
        return 0
    except Exception as e:  # the check's failure, with the server's errors
        print("browser check FAILED: %s" % e)
        try:
            print(open(os.path.join(work, "server.err"), errors="replace").read()[-4000:])
        except OSError:
            pass
        return 1
    finally:
        if server is not None and server.poll() is None:
            server.kill()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
