#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The web page's speed in headless Chromium, opened from disk:
# - first load and reload: navigation to ready (the page's "menus-filled" mark, when it marks
#   itself ready), each run in a fresh browser, beside an empty page of one inline script that
#   marks itself the same way; the two are taken in turn, in alternating order, RUNS times each;
# - patch: "Quorvanize" to the patched bytes ready (the page's "patched" measure) for a save of
#   27 players, PRESSES presses in one page, median and worst;
# - with --big MB, a save of MB megabytes opened and patched: the time to the table and to the
#   download offered, and the page's JavaScript heap afterwards.
# And, with --screenshots DIR, the page at a phone's width and a desktop's, light and dark.
# With --against OTHER, a second page (an earlier build) is loaded in the same turns, for a
# before and after measured under the same load.
#   bench/web_page_speed.py PAGE [--runs 9] [--presses 200] [--against OTHER] [--big MB]
#                                [--screenshots DIR]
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
parser.add_argument('--runs', type=int, default=9)
parser.add_argument('--presses', type=int, default=200)
parser.add_argument('--against')
parser.add_argument('--big', type=int)
parser.add_argument('--screenshots')
args = parser.parse_args()

tmp = Path(tempfile.mkdtemp(prefix='quorvane-web-bench-'))
empty = tmp / 'empty.html'
empty.write_text('<!DOCTYPE html><title>empty</title><body><script>performance.mark("menus-filled");'
                 'document.body.dataset.ready="true"</script></body>')
page = Path(args.page).resolve().as_uri()
m = statistics.median


def wait_ready(driver):
    WebDriverWait(driver, 60).until(
        lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-ready') == 'true')
    return driver.execute_script(
        'return performance.getEntriesByName("menus-filled")[0].startTime')


def marks(driver):
    return driver.execute_script(
        'return Object.fromEntries(performance.getEntriesByType("mark")'
        '.map((e) => [e.name, e.startTime]))')


def first_and_reload(url):
    """A fresh browser's first load of `url`, then its reload: (ms, ms, the page's marks)."""
    driver = page_test.browser(tmp)
    try:
        driver.get(url)
        first = wait_ready(driver)
        first_marks = marks(driver)
        driver.refresh()
        return first, wait_ready(driver), first_marks
    finally:
        driver.quit()


pages = [('page', page), ('empty page', empty.as_uri())]
if args.against:
    pages.append((args.against, Path(args.against).resolve().as_uri()))
times = {name: ([], [], []) for name, _ in pages}
for run in range(args.runs):
    for name, url in (pages if run % 2 == 0 else pages[::-1]):
        first, reload, seen = first_and_reload(url)
        times[name][0].append(first)
        times[name][1].append(reload)
        times[name][2].append(seen)

print(f'size: {Path(args.page).stat().st_size} bytes')
base_first, base_reload = m(times['empty page'][0]), m(times['empty page'][1])
for name, (firsts, reloads, seen) in times.items():
    print(f'{name}: first load {m(firsts):.1f} ms (x{m(firsts) / base_first:.2f} of the empty '
          f'page), reload {m(reloads):.1f} ms (x{m(reloads) / base_reload:.2f}), medians of '
          f'{len(firsts)} fresh browsers')
    steps = sorted({k for s in seen for k in s} - {'menus-filled'})
    if steps:
        print('  first load marks (medians): ' + ', '.join(
            f'{k} {m([s[k] for s in seen if k in s]):.1f} ms' for k in steps))

driver = page_test.browser(tmp)
# The patches' downloads are offered and refused: what is measured is the page's work.
driver.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'deny'})
save = tmp / 'save1.gam'
save.write_bytes(page_test.make_save(random.Random(1), 27))


def open_save(path):
    driver.find_element(By.ID, 'save-file').send_keys(str(path))
    WebDriverWait(driver, 600).until(
        lambda d: d.find_element(By.ID, 'save-name').text == path.name
        and d.find_element(By.ID, 'status').text.endswith(' players.'))


driver.get(page)
wait_ready(driver)
open_save(save)
driver.find_element(By.ID, 'cash-change').click()
for press in range(args.presses):
    driver.find_element(By.ID, 'quorvanize').click()
    WebDriverWait(driver, 60).until(lambda d: d.execute_script(
        'return performance.getEntriesByName("patched").length') > press)
patches = driver.execute_script(
    'return performance.getEntriesByName("patched").map((e) => e.duration)')
print(f'Quorvanize to bytes ready, 27 players: median {m(patches):.2f} ms, worst '
      f'{max(patches):.2f} ms over {len(patches)} presses (timer resolution of the page: 0.1 ms)')

if args.big:
    big = tmp / 'big.gam'
    with open(big, 'wb') as f:
        f.write(page_test.make_save(random.Random(2), 27))
        f.truncate(args.big * 1_000_000)
    driver.get(page)
    wait_ready(driver)
    start = driver.execute_script('return performance.now()')
    open_save(big)
    opened = driver.execute_script('return performance.now()') - start
    start = driver.execute_script('return performance.now()')
    driver.find_element(By.ID, 'quorvanize').click()
    WebDriverWait(driver, 600).until(
        lambda d: d.find_element(By.ID, 'status').text.endswith('downloaded as big.gam.'))
    patched = driver.execute_script('return performance.now()') - start
    heap = driver.execute_cdp_cmd('Runtime.getHeapUsage', {})
    print(f'a save of {args.big} MB: table shown {opened:.0f} ms after choosing it, download '
          f'offered {patched:.0f} ms after Quorvanize; JavaScript heap {heap["usedSize"] / 1e6:.1f} MB')
    big.unlink()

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
            driver.get(page)
            wait_ready(driver)
            open_save(save)
            full = driver.execute_script('return document.documentElement.scrollHeight')
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': max(height, full), 'deviceScaleFactor': 1,
                'mobile': mobile})
            driver.save_screenshot(str(out / f'{name}-{scheme}.png'))
            print(f'screenshot: {out / f"{name}-{scheme}.png"}')
driver.quit()
