#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The web page in a real browser: Debian's Chromium, headless, driven through chromium-driver,
# opening quorvane.html from disk. Each patch is chosen on the page as a player would (the save
# through the file input, presets, menus, the cash field, the players) and the download is
# compared byte for byte with what quorvane-cli patch writes for the same request.
#   page_test.py PAGE QUORVANE_CLI [--cases N] [--seed S]
import argparse
import base64
import contextlib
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
MEMORY_FOLDER = (Path(__file__).resolve().parent / 'memory_folder.js').read_text()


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
        # The page's uncaught failures, kept where the tests can see them.
        cls.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': '''
            window.pageErrors = [];
            addEventListener('error', (e) => pageErrors.push(String(e.message)));
            addEventListener('unhandledrejection', (e) => pageErrors.push(String(e.reason)));'''})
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

    @contextlib.contextmanager
    def before_page_scripts(self, source):
        """Runs `source` in every page loaded within the block, before the page's own scripts."""
        added = self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                            {'source': source})
        try:
            yield
        finally:
            self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument',
                                        {'identifier': added['identifier']})

    def drop(self, *paths):
        """Drops files or folders on the page as a pointer would: the browser's own drag
        events, carrying the files."""
        for kind in ('dragEnter', 'dragOver', 'drop'):
            self.driver.execute_cdp_cmd('Input.dispatchDragEvent', {
                'type': kind, 'x': 200, 'y': 200,
                'data': {'items': [], 'files': [str(p) for p in paths], 'dragOperationsMask': 1}})

    def drop_new_save(self, path, players):
        """Drops a new save of `players` players at `path` on the page; returns the path and the
        save's bytes once the page shows it."""
        data = make_save(self.rng, players)
        path.parent.mkdir(exist_ok=True)
        path.write_bytes(data)
        self.drop(path)
        self.assertEqual(self.message(), (f'{players} players.', ''))
        return path, data

    def forget_messages(self):
        self.driver.execute_script(
            "for (const id of ['status', 'failure']) document.getElementById(id).textContent = ''")

    def message(self):
        """The page's answer to the last gesture, once it has one: (status, failure). A status
        ending in an ellipsis tells of a step under way."""
        said = lambda: (self.text_of('status'), self.text_of('failure'))
        errors = lambda: self.driver.execute_script('return window.pageErrors')
        self.wait_until(lambda: errors() or (any(said()) and not said()[0].endswith('\u2026')))
        self.assertEqual(errors(), [])
        return said()

    def rows(self):
        return [r.text for r in self.driver.find_elements(By.CSS_SELECTOR, '#players tbody tr')]

    def put_in_memory(self, path, data):
        self.driver.execute_script('window.memoryFolder.put(arguments[0], arguments[1])',
                                   path, base64.b64encode(data).decode())

    def in_memory(self, path):
        found = self.driver.execute_script('return window.memoryFolder.get(arguments[0])', path)
        return None if found is None else base64.b64decode(found)

    def patch_count(self):
        return self.driver.execute_script('return performance.getEntriesByName("patched").length')

    def menu_names(self):
        return self.driver.execute_script(
            'return [...Array(8).keys()].map((i) => [...document.getElementById(`area-${i + 1}`)'
            '.options].map((o) => o.textContent))')

    def cli_names(self, folder):
        listed = json.loads(subprocess.run(
            [ARGS.cli, 'list', '--json', '--dir', str(folder)],
            capture_output=True, text=True, check=True).stdout)
        return [[level['field']['name'] for level in area['levels']] for area in listed['areas']]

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

    def test_a_dropped_save_and_name_lists_open_and_the_save_patches(self):
        # As in a browser that gives a drop no file handle (Firefox): the save comes back as a
        # download.
        with self.before_page_scripts('delete DataTransferItem.prototype.getAsFileSystemHandle;'):
            self.open_page()
            save, data = self.drop_new_save(self.tmp / 'dropped' / 'save3.gam', 3)
            args = self.choose(True, 'Advanced', None, True, '2500', {2, 3}, 3)
            self.forget_messages()
            self.quorvanize()
            self.assertEqual(self.wait_download('save3.gam'), self.cli_patch(data, args))
            self.assertEqual(self.message(),
                             ('save3.gam is patched and downloaded as save3.gam.', ''))
            shown = self.rows()

            lists = self.tmp / 'dropped' / 'lists'
            lists.mkdir(exist_ok=True)
            (lists / 'tech.txt').write_bytes(b'T\r\n' * 203)
            (lists / 'techfields.txt').write_bytes(b''.join(b'Own %d\r\n' % i for i in range(1, 84)))
            self.forget_messages()
            self.drop(lists / 'tech.txt', lists / 'techfields.txt')
            self.assertEqual(self.message(), ('Names from tech.txt and techfields.txt.', ''))
            self.assertEqual(self.menu_names(), self.cli_names(lists))

            # Several saves, or a folder: one message, and the page as it was.
            other = self.tmp / 'dropped' / 'save4.gam'
            other.write_bytes(make_save(self.rng, 1))
            for dropped, said in (((save, other), '2 saves were dropped: drop one save at a time. '
                                                  'Nothing was changed.'),
                                  ((lists,), 'A folder cannot be dropped: drop a save, or the name '
                                             'lists, or use "Open the game folder".')):
                self.forget_messages()
                self.drop(*dropped)
                self.assertEqual(self.message(), ('', said))
                self.assertEqual(self.text_of('save-name'), 'save3.gam')
                self.assertEqual(self.rows(), shown)
                self.assertEqual(self.menu_names(), self.cli_names(lists))

    def test_a_dropped_save_is_written_in_place(self):
        with self.before_page_scripts(MEMORY_FOLDER):
            self.open_page()
            save, data = self.drop_new_save(self.tmp / 'inplace' / 'save2.gam', 5)
            args = self.choose(True, 'Maxed Out', None, True, '800', {1, 2, 3, 4, 5}, 5)
            self.forget_messages()
            self.quorvanize()
            self.assertEqual(self.message(), ('save2.gam is patched and written in place.', ''))
            patched = self.cli_patch(data, args)
            self.assertEqual(self.in_memory('save2.gam'), patched)
            self.assertIn('1 800 12 7 9 11 9 6 8 10 Maxed Out', self.rows()[0])
            # Written through the handle only: no download beside it.
            self.assertEqual(save.read_bytes(), data)
            self.assertEqual(list(self.downloads.iterdir()), [])
            # The game saves into it meanwhile: nothing is written over its save.
            game_saved = make_save(self.rng, 5)
            self.put_in_memory('save2.gam', game_saved)
            self.forget_messages()
            self.quorvanize()
            self.assertEqual(self.message(), ('', 'save2.gam was changed since it was opened; '
                                                  'nothing was written. Open it again.'))
            self.assertEqual(self.in_memory('save2.gam'), game_saved)
            self.assertEqual(self.driver.execute_script('return window.memoryFolder.writes'), 1)

    def test_enter_writes_nothing_unasked(self):
        d = self.driver
        with self.before_page_scripts(MEMORY_FOLDER):
            self.open_page()
            data = make_save(self.rng, 3)
            self.put_in_memory('save1.gam', data)
            d.find_element(By.ID, 'open-folder').click()
            self.assertEqual(self.message(), ('3 players.', ''))
            d.find_element(By.CSS_SELECTOR, 'input[name=preset][value="Advanced"]').click()
            d.find_element(By.ID, 'cash-change').click()
            controls = (d.find_elements(By.CSS_SELECTOR, 'input[name=preset]')
                        + d.find_elements(By.CSS_SELECTOR, 'input[name=slot]')[:1]
                        + [d.find_element(By.ID, 'levels-change'), d.find_element(By.ID, 'cash')]
                        + d.find_elements(By.CSS_SELECTOR, '#players tbody input'))
            for control in controls:
                control.send_keys(Keys.ENTER)
            # Enter on a radio or a box neither checks nor clears it: the request is as chosen.
            d.find_element(By.CSS_SELECTOR, 'input[name=preset][value="Advanced"]').click()
            self.assertEqual(self.patch_count(), 0)
            self.assertEqual(d.execute_script('return window.memoryFolder.writes'), 0)
            self.assertEqual(self.in_memory('save1.gam'), data)
            self.forget_messages()
            d.find_element(By.ID, 'quorvanize').send_keys(Keys.ENTER)
            self.assertEqual(self.message(), ('save1.gam is patched and written in place.', ''))
            self.assertEqual(self.in_memory('save1.gam'),
                             self.cli_patch(data, ['--levels', '5,4,3,3,3,2,3,2', '--cash', '100']))
            self.assertEqual(self.patch_count(), 1)

        # A save opened as a file: Enter in the cash field downloads nothing, Space on the button
        # does.
        self.open_page()
        data = make_save(self.rng, 2)
        self.open_save('save2.gam', data)
        d.find_element(By.ID, 'cash').send_keys(Keys.ENTER)
        d.find_element(By.ID, 'levels-change').send_keys(Keys.ENTER)
        d.find_element(By.ID, 'quorvanize').send_keys(Keys.SPACE)
        self.assertEqual(self.wait_download('save2.gam'), self.cli_patch(data, ['--levels', '0,1,1,1,2,0,0,0']))
        self.assertEqual(self.patch_count(), 1)
        self.assertEqual(list(self.downloads.iterdir()), [])

    def test_a_line_feed_inside_a_name_is_one_item(self):
        self.open_page()
        lists = self.tmp / 'line-feeds'
        lists.mkdir(exist_ok=True)
        (lists / 'tech.txt').write_bytes(b'Tech\r\n' * 203)
        # Lines end at a carriage return: a lone line feed, a NUL or a byte above 127 is the
        # name's own.
        names = [b'F%d' % i for i in range(1, 84)]
        names[4] = b'Two\nlines'
        names[21] = b'\nLeading'
        names[62] = b'Nul\x00and \x80uro'
        (lists / 'techfields.txt').write_bytes(b''.join(n + b'\r\n' for n in names))
        self.driver.find_element(By.ID, 'name-lists').send_keys(
            f'{lists / "tech.txt"}\n{lists / "techfields.txt"}')
        self.assertEqual(self.message(), ('Names from tech.txt and techfields.txt.', ''))
        expected = self.cli_names(lists)
        self.assertIn('Two\nlines', expected[0])
        self.assertEqual(self.menu_names(), expected)

    def test_odd_inputs_leave_the_page_as_it_was(self):
        d = self.driver
        self.open_page()
        data = make_save(self.rng, 3)
        self.open_save('save3.gam', data)
        shown = self.rows()
        odd = self.tmp / 'odd'
        odd.mkdir(exist_ok=True)
        copy = odd / 'techfields (1).txt'
        copy.write_bytes(b''.join(b'Copy %d\r\n' % i for i in range(1, 84)))
        (odd / 'notes.txt').write_bytes(b'notes\r\n')
        (odd / 'quorvane').mkdir(exist_ok=True)
        (odd / 'quorvane' / 'tech.txt').write_bytes(
            (Path(__file__).resolve().parents[2] / 'data' / 'tech.txt').read_bytes())
        (odd / 'quorvane' / 'techfields.txt').write_bytes(copy.read_bytes())
        for chooser, path, said in (
                ('name-lists', copy,
                 ('Names from techfields (1).txt; tech.txt stays the built-in list.', '')),
                ('name-lists', odd / 'notes.txt',
                 ('', 'notes.txt is not a name list: the lists are tech.txt and techfields.txt.')),
                ('save-file', odd / 'quorvane', None)):
            self.forget_messages()
            d.find_element(By.ID, chooser).send_keys(str(path))
            status, failure = self.message()
            if said:
                self.assertEqual((status, failure), said)
            else:  # the browser's words for a folder it cannot read
                self.assertEqual(status, '')
                self.assertRegex(failure, r'^quorvane cannot be read: .+\. Nothing was changed\.$')
            self.assertEqual(self.text_of('save-name'), 'save3.gam')
            self.assertEqual(self.rows(), shown)
            self.assertEqual(self.menu_names(), self.cli_names(odd / 'quorvane'))

        # A save of 32 MB: the page reads its image and keeps the rest as the file.
        big = make_save(self.rng, 4) + bytes(range(256)) * (32 * 4096)
        self.open_save('big.gam', big)
        args = self.choose(True, 'Pre Warp', None, True, '64000', {4}, 4)
        self.quorvanize()
        self.assertEqual(self.wait_download('big.gam'), self.cli_patch(big, args))

        # A slot missing from the folder: its name, the failure, and no save left open.
        with self.before_page_scripts(MEMORY_FOLDER):
            self.open_page()
            self.put_in_memory('save1.gam', data)
            d.find_element(By.ID, 'open-folder').click()
            self.assertEqual(self.message(), ('3 players.', ''))
            self.forget_messages()
            d.find_elements(By.CSS_SELECTOR, 'input[name=slot]')[1].click()
            self.assertEqual(self.message(), ('', 'save2.gam: File not found.'))
            self.assertEqual(self.text_of('save-name'), 'save2.gam')
            self.assertEqual(self.rows(), [])
            self.quorvanize()
            self.assertEqual(self.text_of('failure'), 'Open a save first.')

    def test_names_for_a_screen_reader_and_a_small_screen(self):
        d = self.driver
        with self.before_page_scripts('delete window.showDirectoryPicker;'):
            self.open_page()
            # Without the File System Access API the page says why there is no folder button.
            self.assertFalse(d.find_element(By.ID, 'open-folder').is_displayed())
            self.assertTrue(d.find_element(By.ID, 'no-folder').is_displayed())
        self.open_page()
        self.assertFalse(d.find_element(By.ID, 'no-folder').is_displayed())
        for element_id, name in (('levels-change', 'Change tech levels'),
                                 ('cash-change', 'Change cash'), ('players', 'Players'),
                                 ('quorvanize', 'Quorvanize')):
            self.assertEqual(d.find_element(By.ID, element_id).accessible_name, name)
        self.assertEqual(d.find_element(By.ID, 'status').aria_role, 'status')
        # A phone's width: the table of 27 players with five-digit cash fits without scrolling.
        data = bytearray(make_save(self.rng, 27))
        for p in range(27):
            data[CASH + p * STRIDE:CASH + p * STRIDE + 2] = (64000).to_bytes(2, 'little')
        d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 390, 'height': 844, 'deviceScaleFactor': 1, 'mobile': True})
        try:
            self.open_page()
            self.open_save('save27.gam', bytes(data))
            self.assertIn('64000', self.rows()[26])
            width, room = d.execute_script(
                'const wrap = document.querySelector(".table-wrap");'
                'return [wrap.scrollWidth, wrap.clientWidth]')
            self.assertLessEqual(width, room)
        finally:
            d.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('page')
    parser.add_argument('cli')
    parser.add_argument('--cases', type=int, default=60)
    parser.add_argument('--seed', type=int, default=34)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
