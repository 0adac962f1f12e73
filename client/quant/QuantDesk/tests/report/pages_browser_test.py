"""The report pages in headless Chromium, driven through chromium-driver by a
small WebDriver client of its own (urllib):

    python3 pages_browser_test.py <folder> <copied folder> <hostile text> <contract text>

The folder holds the shipped pages and the data files the writers made.
Exit status 0 when every check held; each failure is printed."""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

FOLDER, ELSEWHERE, HOSTILE, CONTRACT = sys.argv[1:5]
FAILURES = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL " + what, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    def __init__(self):
        self.port = free_port()
        self.profile = tempfile.mkdtemp(prefix="report-pages-profile-")
        self.process = subprocess.Popen(["chromedriver", "--port=%d" % self.port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = "http://127.0.0.1:%d" % self.port
        deadline = time.monotonic() + 30
        while True:
            try:
                if self.call("GET", "/status")["value"].get("ready"):
                    break
            except (urllib.error.URLError, ConnectionError, OSError):
                pass
            if time.monotonic() > deadline:
                raise RuntimeError("chromedriver did not get ready")
            time.sleep(0.05)
        args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic",
                "--user-data-dir=" + self.profile]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")
        caps = {"capabilities": {"alwaysMatch": {"browserName": "chrome", "goog:chromeOptions": {
            "binary": shutil.which("chromium"), "args": args}}}}
        self.session = self.call("POST", "/session", caps)["value"]["sessionId"]
        self.s("POST", "/window/rect", {"width": 1000, "height": 720})

    def call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as answer:
                return json.loads(answer.read().decode())
        except urllib.error.HTTPError as error:
            return json.loads(error.read().decode())

    def s(self, method, path, body=None):
        return self.call(method, "/session/%s%s" % (self.session, path), body)

    def open(self, path):
        self.s("POST", "/url", {"url": "file://" + path})

    def run(self, script):
        answer = self.s("POST", "/execute/sync", {"script": script, "args": []})
        value = answer.get("value")
        if isinstance(value, dict) and "error" in value:
            raise RuntimeError(value.get("message", value["error"]))
        return value

    def shot(self, name):
        """The page as a PNG in QUANTDESK_SHOTS, when that names a folder."""
        folder = os.environ.get("QUANTDESK_SHOTS")
        if not folder:
            return
        value = self.s("GET", "/screenshot").get("value")
        if isinstance(value, str):
            with open(os.path.join(folder, "page-" + name + ".png"), "wb") as f:
                f.write(base64.b64decode(value))

    def alert_open(self):
        value = self.s("GET", "/alert/text").get("value")
        return not (isinstance(value, dict) and value.get("error") == "no such alert")

    def wait(self, script, what, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.alert_open():
                check(False, what + ": an alert opened")
                self.s("POST", "/alert/dismiss", {})
                return False
            if self.run(script):
                return True
            time.sleep(0.05)
        check(False, what)
        return False

    def close(self):
        try:
            self.call("DELETE", "/session/" + self.session)
        finally:
            self.process.terminate()
            self.process.wait(10)
            shutil.rmtree(self.profile, ignore_errors=True)


def data_of(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return json.loads(f.read()[len("getJson("):-1])


def main():
    driver = Driver()
    try:
        # One path with the file's points; a rewritten file redraws the open page.
        points = len(data_of(FOLDER, "EquityCurve.json")["Dynamic"])
        driver.open(os.path.join(FOLDER, "EquityCurve.html"))
        paths = "document.querySelectorAll('svg path.series')"
        driver.wait("return %s.length === 1 && %s[0].getAttribute('data-points') === '%d'" % (paths, paths, points),
                    "EquityCurve.html draws one path with the file's %d points" % points)
        driver.run("window.notReloaded = true;")
        doc = data_of(FOLDER, "EquityCurve.json")
        doc["Time"].append(doc["Time"][-1] + 100)
        doc["Dynamic"].append(doc["Dynamic"][0] + 7)
        with open(os.path.join(FOLDER, "EquityCurve.json.new"), "w", encoding="utf-8") as f:
            f.write("getJson(" + json.dumps(doc, separators=(",", ":")) + ")")
        os.replace(os.path.join(FOLDER, "EquityCurve.json.new"), os.path.join(FOLDER, "EquityCurve.json"))
        driver.wait("return %s[0].getAttribute('data-points') === '%d'" % (paths, points + 1),
                    "the open page redrew with the rewritten file")
        check(driver.run("return window.notReloaded === true"), "the page was not reloaded")
        driver.shot("EquityCurve")
        check(driver.run("return document.querySelectorAll('script[src*=\"json\"]').length") == 1,
              "one data script stays in the page")

        # Texts that read as markup show as text on every page with data.
        for page in ["ReporInfo.html", "StageStatis.html", "OrderInfo.html", "CombReporInfo.html",
                     "CombStageStatis.html"]:
            driver.open(os.path.join(FOLDER, page))
            driver.wait("return document.body.textContent.indexOf(%s) >= 0" % json.dumps(HOSTILE),
                        page + " shows the text as text")
            check(driver.run("return document.getElementsByTagName('img').length") == 0, page + " holds no img")
            driver.shot(page[:-5])
            check(not driver.alert_open(), page + " raised no alert")
            if page == "OrderInfo.html":
                check(driver.run("return Array.prototype.some.call(document.querySelectorAll('td'), "
                                 "function (td) { return td.textContent === %s; })" % json.dumps(CONTRACT)),
                      "a contract holding a quote, a backslash and U+2028 shows")
        driver.open(os.path.join(FOLDER, "CombEquityCurve.html"))
        driver.wait("return %s.length >= 2" % paths, "CombEquityCurve.html draws a path per series")
        driver.shot("CombEquityCurve")

        # The folder copied elsewhere works there.
        driver.open(os.path.join(ELSEWHERE, "EquityCurve.html"))
        driver.wait("return %s.length === 1" % paths, "a copied folder shows its equity page")
    finally:
        driver.close()
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
