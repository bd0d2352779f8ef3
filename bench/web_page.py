#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The web page's speed in headless Chromium, opened from disk, with medians of RUNS runs each:
# - load: navigation to the menus filled (the page's "menus-filled" mark), beside a blank page
#   of one inline script loaded in the same run, the two loaded in turn;
# - patch: "Quorvanize" to the patched bytes ready (the page's "patched" measure) for a save of
#   27 players, beside one copy of the save's bytes in the same page.
# And, with --screenshots DIR, the page at a phone's width and a desktop's, light and dark.
# With --against OTHER, a second page (an earlier build) is loaded in the same turns, for a
# before and after measured under the same load.
#   bench/web_page.py PAGE [--runs 21] [--against OTHER] [--screenshots DIR]
import argparse
import random
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tests' / 'web'))
import page_test  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument('page')
parser.add_argument('--runs', type=int, default=21)
parser.add_argument('--against')
parser.add_argument('--screenshots')
args = parser.parse_args()

tmp = Path(tempfile.mkdtemp(prefix='quorvane-web-bench-'))
blank = tmp / 'blank.html'
blank.write_text('<!DOCTYPE html><title>blank</title><body><script>performance.mark("menus-filled");'
                 'document.body.dataset.ready="true"</script></body>')
driver = page_test.browser(tmp)
page = Path(args.page).resolve().as_uri()


def open_save(path):
    driver.find_element(By.ID, 'save-file').send_keys(str(path))
    WebDriverWait(driver, 20).until(
        lambda d: d.find_element(By.ID, 'save-name').text == path.name)


def load(url):
    driver.get(url)
    WebDriverWait(driver, 20).until(
        lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-ready') == 'true')
    return driver.execute_script(
        'return performance.getEntriesByName("menus-filled")[0].startTime')


loads, blanks, others = [], [], []
turn = [(page, loads), (blank.as_uri(), blanks)]
if args.against:
    turn.append((Path(args.against).resolve().as_uri(), others))
for run in range(args.runs):
    for url, times in (turn if run % 2 == 0 else turn[::-1]):
        times.append(load(url))

save = tmp / 'save1.gam'
save.write_bytes(page_test.make_save(random.Random(1), 27))
load(page)
open_save(save)
driver.find_element(By.ID, 'cash-change').click()
patches, copies = [], []
for run in range(args.runs):
    driver.find_element(By.ID, 'quorvanize').click()
    WebDriverWait(driver, 20).until(lambda d: len(d.execute_script(
        'return performance.getEntriesByName("patched")')) > run)
    patches.append(driver.execute_script(
        f'return performance.getEntriesByName("patched")[{run}].duration'))
    copies.append(driver.execute_script('''
        const bytes = new Uint8Array(208000);
        const start = performance.now();
        bytes.slice();
        return performance.now() - start;'''))
    (tmp / 'save1.gam').unlink(missing_ok=True)

size = Path(args.page).stat().st_size
m = statistics.median
print(f'size: {size} bytes')
print(f'load to menus filled: median {m(loads):.1f} ms; blank page {m(blanks):.1f} ms '
      f'(ratio {m(loads) / m(blanks):.2f}) over {args.runs} loads each')
if args.against:
    print(f'load to menus filled, {args.against}: median {m(others):.1f} ms '
          f'(ratio {m(others) / m(blanks):.2f})')
print(f'Quorvanize to bytes ready, 27 players: median {m(patches):.2f} ms; one copy of the save '
      f'{m(copies):.2f} ms over {args.runs} runs (timer resolution of the page: 0.1 ms)')

if args.screenshots:
    out = Path(args.screenshots)
    out.mkdir(parents=True, exist_ok=True)
    save.write_bytes(page_test.make_save(random.Random(2), 3))
    for scheme in ('light', 'dark'):
        driver.execute_cdp_cmd('Emulation.setEmulatedMedia',
                               {'features': [{'name': 'prefers-color-scheme', 'value': scheme}]})
        for name, width, height, mobile in (('phone', 390, 844, True),
                                            ('desktop', 1280, 900, False)):
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})
            load(page)
            open_save(save)
            full = driver.execute_script('return document.documentElement.scrollHeight')
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': max(height, full), 'deviceScaleFactor': 1,
                'mobile': mobile})
            driver.save_screenshot(str(out / f'{name}-{scheme}.png'))
            print(f'screenshot: {out / f"{name}-{scheme}.png"}')
driver.quit()
