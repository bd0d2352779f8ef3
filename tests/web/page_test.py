#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The web page in a real browser: Debian's Chromium, headless, driven through chromium-driver,
# opening quorvane.html from disk. Each patch is chosen on the page as a player would (the save
# through the file input, presets, menus, the cash field, the players) and the download is
# compared byte for byte with what quorvane-cli patch writes for the same request.
#   page_test.py PAGE QUORVANE_CLI [--cases N] [--seed S]
import argparse
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

SAVE_SIZE = 208_000
PLAYER_COUNT = 109_068
CASH = 109_120
FIELD_STATUS = 109_265
TECH_STATUS = 109_349
STRIDE = 3_753
FIELD_COUNTS = [13, 8, 10, 12, 10, 7, 9, 11]
PRESETS = {'Pre Warp': [0, 0, 0, 0, 0, 0, 0, 0], 'Average': [0, 1, 1, 1, 2, 0, 0, 0],
           'Advanced': [5, 4, 3, 3, 3, 2, 3, 2], 'Maxed Out': [12, 7, 9, 11, 9, 6, 8, 10]}

ARGS = None


def make_save(rng, players, extra=0):
    """A save of random bytes with `players` players whose status bytes are 0 to 3."""
    data = bytearray(rng.randbytes(SAVE_SIZE + extra))
    data[PLAYER_COUNT] = players
    for p in range(min(players, 27)):
        base = p * STRIDE
        for i in range(FIELD_STATUS + base, TECH_STATUS + base + 204):
            data[i] = rng.randrange(4)
    return bytes(data)


def browser(download_dir):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    options.add_argument('--headless=new')
    options.add_argument('--window-size=1280,1000')
    options.add_argument('--lang=en-US')  # the cash field's decimal separator is '.'
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.add_experimental_option('prefs', {
        'download.default_directory': str(download_dir), 'download.prompt_for_download': False})
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'),
                              options=options)
    driver.execute_cdp_cmd('Page.setDownloadBehavior',
                           {'behavior': 'allow', 'downloadPath': str(download_dir)})
    return driver


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix='quorvane-web-test-'))
        cls.downloads = cls.tmp / 'downloads'
        cls.downloads.mkdir()
        cls.url = Path(ARGS.page).resolve().as_uri()
        cls.driver = browser(cls.downloads)
        cls.rng = random.Random(ARGS.seed)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.tmp)

    def wait_until(self, condition):
        """Waits until `condition` holds, however long a busy machine takes: no deadline of its
        own, since one would fail a run that is slow but right; web_test.sh's limit on the whole
        run ends a hang."""
        WebDriverWait(self.driver, math.inf).until(lambda d: condition())

    def open_page(self):
        self.driver.get(self.url)
        self.wait_until(lambda: self.driver.find_element(By.TAG_NAME, 'body')
                        .get_attribute('data-ready') == 'true')

    def open_save(self, name, data):
        path = self.tmp / name
        path.write_bytes(data)
        self.driver.find_element(By.ID, 'save-file').send_keys(str(path))
        # The page reads the file in a task of its own; its name shows once the table is made.
        self.wait_until(lambda: self.text_of('save-name') == name)

    def text_of(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def wait_download(self, name):
        path = self.downloads / name
        self.wait_until(
            lambda: path.exists() and not (self.downloads / (name + '.crdownload')).exists())
        data = path.read_bytes()
        path.unlink()
        return data

    def cli_patch(self, data, args):
        game = self.tmp / 'game'
        shutil.rmtree(game, ignore_errors=True)
        game.mkdir()
        (game / 'save1.gam').write_bytes(data)
        result = subprocess.run([ARGS.cli, 'patch', '--slot', '1', '--game-dir', str(game)] + args,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return (game / 'save1.gam').read_bytes()

    def choose(self, levels_change, preset, levels, cash_change, cash, players, count):
        """Sets the page's controls; returns the same request as quorvane-cli's arguments."""
        d = self.driver
        box = d.find_element(By.ID, 'levels-change')
        if box.is_selected() != levels_change:
            box.click()
        if preset:
            d.find_element(By.CSS_SELECTOR, f'input[name=preset][value="{preset}"]').click()
            levels = PRESETS[preset]
        else:
            for area, level in enumerate(levels, 1):
                Select(d.find_element(By.ID, f'area-{area}')).select_by_index(level)
        box = d.find_element(By.ID, 'cash-change')
        if box.is_selected() != cash_change:
            box.click()
        field = d.find_element(By.ID, 'cash')
        field.clear()
        field.send_keys(cash)
        for box in d.find_elements(By.CSS_SELECTOR, '#players tbody input[type=checkbox]'):
            if box.is_selected() != (int(box.get_attribute('value')) in players):
                box.click()
        if not levels_change:
            return ['--no-tech']
        args = ['--levels', ','.join(map(str, levels))]
        if cash_change:
            args += ['--cash', str(min(int(cash), 64000))]
        if len(players) < count:
            args += ['--player', ','.join(map(str, sorted(players)))]
        return args

    def choose_at_once(self, levels_change, preset, levels, cash_change, cash, players, count):
        """The same choices as choose, made in one call into the page, each control changed as
        its user would leave it and its change event raised, so that many requests run quickly."""
        self.driver.execute_script('''
            const [levelsChange, preset, levels, cashChange, cash, players] = arguments;
            const set = (element, property, value) => {
              element[property] = value;
              element.dispatchEvent(new Event('change', {bubbles: true}));
            };
            set(document.getElementById('levels-change'), 'checked', levelsChange);
            if (preset) {
              document.querySelector(`input[name=preset][value="${preset}"]`).click();
            } else {
              levels.forEach((level, i) =>
                set(document.getElementById(`area-${i + 1}`), 'selectedIndex', level));
            }
            set(document.getElementById('cash-change'), 'checked', cashChange);
            document.getElementById('cash').value = cash;
            for (const box of document.querySelectorAll('#players tbody input[type=checkbox]'))
              set(box, 'checked', players.includes(Number(box.value)));
        ''', levels_change, preset, levels, cash_change, cash, sorted(players))
        if preset:
            levels = PRESETS[preset]
        if not levels_change:
            return ['--no-tech']
        args = ['--levels', ','.join(map(str, levels))]
        if cash_change:
            args += ['--cash', cash]
        if len(players) < count:
            args += ['--player', ','.join(map(str, sorted(players)))]
        return args

    def quorvanize(self):
        self.driver.find_element(By.ID, 'quorvanize').click()

    def test_a_preset_cash_and_two_of_three_players(self):
        self.open_page()
        data = make_save(self.rng, 3)
        self.open_save('save3.gam', data)
        rows = self.driver.find_elements(By.CSS_SELECTOR, '#players tbody tr')
        self.assertEqual(len(rows), 3)
        args = self.choose(True, 'Advanced', None, True, '2500', {1, 3}, 3)
        self.quorvanize()
        patched = self.wait_download('save3.gam')
        self.assertEqual(patched, self.cli_patch(data, args))
        self.assertNotEqual(patched, data)
        self.assertEqual(self.text_of('failure'), '')
        # The page now shows the save as patched, as show reads it back.
        cells = [r.text for r in self.driver.find_elements(By.CSS_SELECTOR, '#players tbody tr')]
        self.assertIn('1 2500 5 4 3 3 3 2 3 2 Advanced', cells[0])
        shown = subprocess.run([ARGS.cli, 'show', '--slot', '1', '--game-dir', str(self.tmp / 'game')],
                               capture_output=True, text=True, check=True).stdout.splitlines()
        self.assertEqual(shown[1], 'player 1 cash 2500 levels 5 4 3 3 3 2 3 2 preset Advanced')

    def test_differential_against_the_command_line(self):
        self.open_page()
        compared = 0
        for case in range(ARGS.cases):
            rng = self.rng
            count = rng.randrange(0, 28)
            data = make_save(rng, count, extra=rng.choice([0, 0, 0, 17]))
            name = f'case{case}.gam'
            self.open_save(name, data)
            preset = rng.choice([None, None, *PRESETS])
            levels = [rng.randrange(n) for n in FIELD_COUNTS]
            players = {p for p in range(1, count + 1) if rng.random() < 0.7} or set(range(1, count + 1))
            cash = str(rng.randrange(0, 64001))
            args = self.choose_at_once(rng.random() < 0.9, preset, levels, rng.random() < 0.6,
                                       cash, players, count)
            if count == 0:
                continue  # nobody to choose; the page asks for a player
            self.quorvanize()
            self.assertEqual(self.wait_download(name), self.cli_patch(data, args),
                             f'case {case}: {args}')
            compared += 1
        self.assertGreaterEqual(compared, min(50, ARGS.cases - 5))
        print(f'differential: {compared} saves and requests, byte-identical', file=sys.stderr)

    def test_failures_show_their_texts_in_the_page(self):
        self.open_page()
        self.open_save('short.gam', make_save(self.rng, 2)[:SAVE_SIZE - 1])
        self.assertEqual(self.text_of('failure'), 'Read beyond end of file.')
        self.open_save('many.gam', make_save(self.rng, 200))
        self.assertEqual(self.text_of('failure'), 'Invalid player count 200.')
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '#players tbody tr'), [])

    def test_menus_presets_and_the_cash_field_follow_the_window(self):
        self.open_page()
        d = self.driver
        first = Select(d.find_element(By.ID, 'area-1'))
        self.assertEqual(len(first.options), 13)
        self.assertEqual(first.first_selected_option.text, 'Field 5')
        checked = lambda: d.find_element(By.CSS_SELECTOR, 'input[name=preset]:checked').get_attribute('value')
        self.assertEqual(checked(), 'Average')
        fifth = Select(d.find_element(By.ID, 'area-5'))
        fifth.select_by_index(3)
        self.assertEqual(checked(), 'Custom')
        fifth.select_by_index(2)
        self.assertEqual(checked(), 'Average')
        d.find_element(By.CSS_SELECTOR, 'input[name=preset][value="Maxed Out"]').click()
        self.assertEqual([Select(d.find_element(By.ID, f'area-{a}')).first_selected_option.get_attribute('index')
                          for a in range(1, 9)], [str(n - 1) for n in FIELD_COUNTS])
        # The game's own name lists, opened by the player, name the menus.
        tech = self.tmp / 'tech.txt'
        fields = self.tmp / 'techfields.txt'
        tech.write_bytes(b'T\r\n' * 203)
        fields.write_bytes(b''.join(b'N\xe9%d\r\n' % i for i in range(1, 84)))
        d.find_element(By.ID, 'name-lists').send_keys(f'{tech}\n{fields}')
        self.assertEqual(Select(d.find_element(By.ID, 'area-1')).options[0].text, 'N\u00e95')
        self.assertEqual(checked(), 'Maxed Out')
        cash = d.find_element(By.ID, 'cash')
        cash.clear()
        cash.send_keys('12a.5')  # the letter is refused, the separator taken
        self.assertEqual(cash.get_attribute('value'), '12.5')
        cash.send_keys(Keys.ARROW_UP)
        self.assertEqual(cash.get_attribute('value'), '100')
        cash.clear()
        cash.send_keys('99999')
        cash.send_keys(Keys.ENTER)  # refused: Enter in the field presses nothing
        self.assertEqual(self.text_of('failure'), '')
        d.find_element(By.ID, 'quorvanize').click()  # leaving the field brings it into range
        self.assertEqual(cash.get_attribute('value'), '64000')
        self.assertEqual(self.text_of('failure'), 'Open a save first.')

    def test_the_page_makes_no_request(self):
        self.driver.get_log('performance')  # drop what earlier tests left
        self.open_page()
        self.open_save('save1.gam', make_save(self.rng, 1))
        self.quorvanize()
        self.wait_download('save1.gam')
        # Anything the page would ask of the network is refused by its policy, and reported.
        refused = self.driver.execute_async_script('''
            const done = arguments[0];
            document.addEventListener('securitypolicyviolation', (e) => done(e.violatedDirective));
            fetch('https://example.invalid/').catch(() => {});''')
        self.assertEqual(refused, 'connect-src')
        requests = [json.loads(e['message'])['message'] for e in self.driver.get_log('performance')]
        urls = [m['params']['request']['url'] for m in requests
                if m['method'] == 'Network.requestWillBeSent']
        # The page itself, and the download the page made from its own bytes; nothing else.
        others = [u for u in urls if u != self.url and not u.startswith('blob:')]
        self.assertEqual(others, [], urls)
        self.assertIn(self.url, urls)
        policy = self.driver.find_element(
            By.CSS_SELECTOR, 'meta[http-equiv=Content-Security-Policy]').get_attribute('content')
        self.assertTrue(policy.startswith("default-src 'none';"), policy)
        self.assertNotIn('http', policy)


    def test_without_native_base64_the_page_decodes_its_module_itself(self):
        # Uint8Array.fromBase64 removed before the page's scripts run: the page falls back to atob.
        added = self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {
            'source': 'delete Uint8Array.fromBase64;'})
        try:
            self.open_page()
            self.assertFalse(self.driver.execute_script('return "fromBase64" in Uint8Array'))
            data = make_save(self.rng, 2)
            self.open_save('save2.gam', data)
            args = self.choose(True, 'Maxed Out', None, True, '64000', {2}, 2)
            self.quorvanize()
            self.assertEqual(self.wait_download('save2.gam'), self.cli_patch(data, args))
        finally:
            self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument',
                                        {'identifier': added['identifier']})


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('page')
    parser.add_argument('cli')
    parser.add_argument('--cases', type=int, default=60)
    parser.add_argument('--seed', type=int, default=34)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
