#!/usr/bin/env python3
"""The browser check of the console forms: the built server on a copy of
sample/ with its web console on, and a headless chromium driven over its
DevTools pipe (standard library only). It opens "技能设置", steps
"魔法攻击范围限制" from 8 to 9, saves, closes, opens the form again and reads
9 back; then the server stops and !Setup.txt must hold the value and the
log must name the change.

Usage: cdp.py <quarnserver> <sample folder>
Exit codes: 0 passed, 1 failed, 77 skipped (chromium is not installed).
"""
import fcntl
import glob
import json
import os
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

    def call(self, method, params=None, session=True):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self.cmd_w, json.dumps(msg).encode() + b"\0")
        while True:
            while b"\0" not in self.buf:
                chunk = os.read(self.ans_r, 65536)
                if not chunk:
                    raise RuntimeError("chromium closed its DevTools pipe")
                self.buf += chunk
            raw, self.buf = self.buf.split(b"\0", 1)
            ans = json.loads(raw)
            if ans.get("id") == self.next_id:
                if "error" in ans:
                    raise RuntimeError(method + ": " + json.dumps(ans["error"]))
                return ans.get("result", {})

    def open(self, url):
        target = self.call("Target.createTarget", {"url": url}, session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]

    def eval(self, expr):
        r = self.call("Runtime.evaluate", {"expression": expr, "returnByValue": True})
        return r.get("result", {}).get("value")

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


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 1
    server_bin, sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    chromium = shutil.which("chromium") or ("/usr/bin/chromium" if os.path.exists("/usr/bin/chromium") else None)
    if not chromium:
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

        server = subprocess.Popen([server_bin], cwd=prog, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=open(os.path.join(work, "server.err"), "wb"))
        token_file = os.path.join(prog, "ConsoleToken.txt")

        def token():
            if server.poll() is not None:
                raise RuntimeError("the server ended with code %d" % server.returncode)
            try:
                t = open(token_file).read().strip()
            except OSError:
                return None
            return t if len(t) == 64 else None

        tok = wait_for("the console's token", token)

        def serving():
            req = urllib.request.Request("http://127.0.0.1:%d/api/status" % console,
                                         headers={"Authorization": "Bearer " + tok})
            try:
                with urllib.request.urlopen(req, timeout=5) as r:
                    return True if json.load(r).get("stage") == "serving" else None
            except OSError:
                return None

        wait_for("the server to serve", serving)

        started = time.monotonic()
        url = "http://127.0.0.1:%d/form?form=skill&token=%s" % (console, tok)
        profile = os.path.join(work, "profile")
        os.mkdir(profile)
        browser = Browser(chromium, profile)
        try:
            browser.open(url)
            value = ("(document.body&&document.body.dataset.ready=='1'&&document.getElementById('c_seEditMagicAttackRage'))"
                     "?document.getElementById('c_seEditMagicAttackRage').value:null")
            shown = wait_for("the form", lambda: browser.eval(value))
            print("form shown after %.1f s" % (time.monotonic() - started))
            if shown != "8":
                raise RuntimeError("魔法攻击范围限制 shows %r, not 8" % shown)
            browser.eval("document.getElementById('c_seEditMagicAttackRage_up').click()")
            wait_for("the step to 9", lambda: True if browser.eval(value) == "9" else None)
            if browser.eval("document.getElementById('c_ButtonSkillSave').disabled") is not False:
                raise RuntimeError("the save button is not enabled after the change")
            browser.eval("document.getElementById('c_ButtonSkillSave').click()")
            wait_for("the save", lambda: True if browser.eval(
                "document.getElementById('c_ButtonSkillSave').disabled") is True else None)
            browser.eval("document.getElementById('formClose').click()")
            wait_for("the close", lambda: True if browser.eval(
                "document.getElementById('msg').textContent") == "已关闭" else None)
            print("saved and closed after %.1f s" % (time.monotonic() - started))
            browser.call("Page.navigate", {"url": url})
            wait_for("the form again", lambda: True if browser.eval(value) == "9" else None)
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
            print("online monitor shown after %.1f s" % (time.monotonic() - started))
            # The command editor: its page opens the editor (a POST), draws
            # the grid, and a row's click fills the word box.
            gamecmd = "http://127.0.0.1:%d/gamecmd?token=%s" % (console, tok)
            browser.call("Page.navigate", {"url": gamecmd})
            rows = wait_for("the command editor's grid", lambda: browser.eval(
                "document.querySelectorAll('#grid tr').length>1?document.querySelectorAll('#grid tr').length:null"))
            browser.eval("document.querySelectorAll('#grid tr')[1].click()")
            word = wait_for("the clicked command", lambda: browser.eval(
                "document.getElementById('word').value||null"))
            print("command editor shown with %d rows, first %s" % (rows - 1, word))
        finally:
            browser.close()
        print("browser steps took %.1f s" % (time.monotonic() - started))

        server.send_signal(signal.SIGTERM)
        code = server.wait(timeout=WAIT_S)
        server = None
        if code != 0:
            raise RuntimeError("the server's stop ended with code %d" % code)
        with open(os.path.join(prog, "!Setup.txt"), "rb") as f:
            settings = f.read()
        if b"MagicAttackRage=9" not in settings:
            raise RuntimeError("!Setup.txt does not hold MagicAttackRage=9")
        logs = b""
        for name in glob.glob(os.path.join(prog, "Log", "**", "*.txt"), recursive=True):
            with open(name, "rb") as f:
                logs += f.read()
        if b"seEditMagicAttackRage: nMagicAttackRage 8 -> 9" not in logs:
            raise RuntimeError("the log does not name the change of seEditMagicAttackRage")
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
