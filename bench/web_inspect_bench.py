#!/usr/bin/env python3
"""The browser's processor use with the inspector's panel hidden and shown, in
turns within one session of headless Chromium (three rounds), a pad moving or
still.

    /usr/bin/python3 bench/web_inspect_bench.py build/web/testmanette.html SECONDS moving|still

Uses the fake pad and the process accounting of bench/web_bench.py.
"""
import sys, os, time, functools, http.server, threading
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_bench as wb
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait
page = os.path.abspath(sys.argv[1]); seconds = float(sys.argv[2])
folder = os.path.dirname(page)
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
threading.Thread(target=httpd.serve_forever, daemon=True).start()
o = webdriver.ChromeOptions()
for a in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"): o.add_argument(a)
o.binary_location = "/usr/bin/chromium"
service = Service("/usr/bin/chromedriver")
d = webdriver.Chrome(service=service, options=o)
try:
    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": wb.PAD})
    d.get(f"http://127.0.0.1:{httpd.server_port}/{os.path.basename(page)}")
    w = WebDriverWait(d, 60, poll_frequency=0.05)
    w.until(lambda d: d.execute_script("return document.body.dataset.firstFrameMs"))
    ActionChains(d).send_keys(Keys.RETURN).perform()
    w.until(lambda d: d.execute_script("return document.getElementById('screen').width") == 320)
    pids = wb.descendants(service.process.pid)
    d.execute_script("window.__moving = arguments[0];", sys.argv[3] == "moving")
    for rnd in range(3):
        for shown in (False, True):
            if d.execute_script("return !document.getElementById('inspector').hidden") != shown:
                d.execute_script("document.getElementById('inspect').click()")
            time.sleep(1.0)
            c0, t0 = wb.cpu_s(pids), time.monotonic(); time.sleep(seconds); c1, t1 = wb.cpu_s(pids), time.monotonic()
            print(f"{sys.argv[3]} pad, inspector {'shown' if shown else 'hidden'}: {100*(c1-c0)/(t1-t0):.1f} % of one core")
finally:
    d.quit(); httpd.shutdown()
