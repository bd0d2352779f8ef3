// SPDX-License-Identifier: MIT
// The page's controls. Every rule is the core's (the module above): the menus' names, the
// preset the levels match, the read-back of a save, the patched bytes, the cash field's typing
// rules and the failures' texts; this script only moves the player's choices to the core and
// its answers to the screen.
'use strict';

// The module's bytes from the base64 the page carries: decoded natively where the browser can,
// else through atob, one character at a time.
function moduleBytes(base64) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

(async () => {
  const $ = (id) => document.getElementById(id);
  performance.mark('script-start');
  const core = await QuorvaneCore({ wasmBinary: moduleBytes($('core-module').textContent) });
  performance.mark('core-ready');

  const failure = $('failure');
  const status = $('status');
  const say = (text) => { failure.textContent = ''; status.textContent = text; };
  const fail = (text) => { status.textContent = ''; failure.textContent = text; };

  // The name lists: the player's own, or (undefined) those built in.
  const names = { tech: undefined, fields: undefined };
  const menus = [];
  const areas = document.querySelector('.areas');
  for (let area = 1; area <= 8; ++area) {
    const label = document.createElement('label');
    label.textContent = `Area ${area}`;
    const menu = document.createElement('select');
    menu.id = `area-${area}`;
    menu.addEventListener('change', rederivePreset);
    label.append(menu);
    areas.append(label);
    menus.push(menu);
  }

  function fillMenus() {
    const loaded = core.loadNames(names.tech, names.fields);
    if (loaded.error) return fail(loaded.error);
    // New names keep the levels chosen; the first fill selects the loader's (Average) row.
    const chosen = menus[0].options.length > 0 ? levels() : loaded.levels;
    const all = loaded.names.split('\n');
    let first = 0;
    loaded.counts.forEach((count, i) => {
      const items = all.slice(first, first + count);
      first += count;
      menus[i].replaceChildren(...items.map((name, level) => new Option(name, level)));
    });
    setLevels(chosen);
  }
  const levels = () => menus.map((menu) => menu.selectedIndex);
  const setLevels = (row) => row.forEach((level, i) => { menus[i].selectedIndex = level; });

  // The presets in the window's screen order, "Custom" before "Maxed Out".
  const presetList = core.presets();
  const custom = presetList.pop();
  presetList.splice(3, 0, custom);
  const radios = new Map();
  const presetBox = document.querySelector('.presets');
  for (const preset of presetList) {
    const label = document.createElement('label');
    const radio = document.createElement('input');
    radio.type = 'radio';
    radio.name = 'preset';
    radio.value = preset.caption;
    radio.checked = preset.caption === 'Average';
    radio.addEventListener('change', () => { if (preset.levels) setLevels(preset.levels); });
    label.append(radio, ` ${preset.caption}`);
    presetBox.append(label);
    radios.set(preset.caption, radio);
  }
  function rederivePreset() {
    radios.get(core.presetOf(levels())).checked = true;
  }

  // The cash field, by the window's rules.
  const cash = $('cash');
  const decimalSeparator = (1.5).toLocaleString().charAt(1).codePointAt(0);
  const showCash = (text) => { cash.value = text; cash.setAttribute('aria-valuenow', text); };
  const step = (direction) => showCash(String(core.cashStep(cash.value, direction)));
  cash.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      step(e.key === 'ArrowUp' ? 1 : -1);
    } else if (e.key === 'Enter') {
      e.preventDefault();  // Enter in the field does nothing, as in the window
    }
  });
  cash.addEventListener('beforeinput', (e) => {
    if (e.inputType !== 'insertText' || e.data === null) return;  // pasting is not filtered
    for (const c of e.data) {
      if (!core.cashAccepts(c.codePointAt(0), decimalSeparator)) return e.preventDefault();
    }
  });
  cash.addEventListener('input', () => cash.setAttribute('aria-valuenow', cash.value));
  cash.addEventListener('blur', () => {
    const bound = core.cashOnLeaving(cash.value);
    if (bound !== null) showCash(bound);
  });
  $('cash-up').addEventListener('click', () => step(1));
  $('cash-down').addEventListener('click', () => step(-1));

  // The save: its name, its bytes as read, and where the browser lets the page write it back,
  // its handle.
  let save = null;
  const tbody = document.querySelector('#players tbody');
  function showSave(name, bytes, handle) {
    save = null;
    tbody.replaceChildren();
    $('save-name').textContent = name;
    const read = core.readBack(bytes);
    if (read.error) return fail(read.error);
    save = { name, bytes, handle };
    for (const p of read.players) {
      const row = tbody.insertRow();
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = true;
      box.value = p.player;
      box.setAttribute('aria-label', `Patch player ${p.player}`);
      row.insertCell().append(box);
      const cells = [p.player, p.cash, ...p.levels.map((l) => (l === null ? '?' : l)), p.preset];
      for (const value of cells) row.insertCell().textContent = value;
    }
    say(`${read.count} ${read.count === 1 ? 'player' : 'players'}.`);
  }

  async function openFile(file, handle) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const lower = file.name.toLowerCase();
    if (lower === 'tech.txt' || lower === 'techfields.txt') {
      names[lower === 'tech.txt' ? 'tech' : 'fields'] = bytes;
      fillMenus();
      rederivePreset();
      return;
    }
    showSave(file.name, bytes, handle);
  }

  $('save-file').addEventListener('change', async (e) => {
    const [file] = e.target.files;
    if (file) await openFile(file, null);
  });
  $('name-lists').addEventListener('change', async (e) => {
    for (const file of e.target.files) await openFile(file, null);
  });

  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    const items = [...e.dataTransfer.items].filter((item) => item.kind === 'file');
    const handles = await Promise.all(items.map((item) =>
      (item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : Promise.resolve(null))));
    const files = items.map((item) => item.getAsFile());
    for (let i = 0; i < files.length; ++i) {
      const handle = handles[i] && handles[i].kind === 'file' ? handles[i] : null;
      await openFile(files[i], handle);
    }
  });

  // The game folder, where the browser can open one: the ten slots, and the name lists of its
  // "quorvane" folder.
  if (window.showDirectoryPicker) {
    const button = $('open-folder');
    button.hidden = false;
    button.addEventListener('click', openFolder);
  }
  const slotCaptions = ['Slot 1', 'Slot 2', 'Slot 3', 'Slot 4', 'Slot 5', 'Slot 6', 'Slot 7',
    'Slot 8', 'Slot 9', 'Auto Save'];
  async function entryNamed(folder, name, kind) {
    let found = null;
    for await (const [entryName, handle] of folder.entries()) {
      if (handle.kind !== kind) continue;
      if (entryName === name) return handle;
      if (!found && entryName.toLowerCase() === name) found = handle;
    }
    return found;
  }
  async function openFolder() {
    let folder;
    try {
      folder = await window.showDirectoryPicker({ mode: 'readwrite' });
    } catch {
      return;  // the player cancelled
    }
    const lists = await entryNamed(folder, 'quorvane', 'directory');
    names.tech = undefined;
    names.fields = undefined;
    if (lists) {
      for (const name of ['tech.txt', 'techfields.txt']) {
        const handle = await entryNamed(lists, name, 'file');
        if (handle) await openFile(await handle.getFile(), null);
      }
    }
    fillMenus();
    rederivePreset();
    const box = document.querySelector('.slots');
    box.replaceChildren();
    slotCaptions.forEach((caption, i) => {
      const label = document.createElement('label');
      const radio = document.createElement('input');
      radio.type = 'radio';
      radio.name = 'slot';
      radio.addEventListener('change', () => openSlot(folder, i + 1));
      label.append(radio, ` ${caption}`);
      box.append(label);
    });
    $('slots').hidden = false;
    box.querySelector('input').checked = true;
    await openSlot(folder, 1);
  }
  async function openSlot(folder, slot) {
    const handle = await entryNamed(folder, `save${slot}.gam`, 'file');
    if (!handle) {
      save = null;
      tbody.replaceChildren();
      return fail(core.ioFailure(2));
    }
    await openFile(await handle.getFile(), handle);
  }

  // Quorvanize: the patched bytes, written back in place where the page holds the save's
  // handle, else offered as a download under the save's own name.
  $('request').addEventListener('submit', async (e) => {
    e.preventDefault();
    if (!save) return fail('Open a save first.');
    const chosen = [...tbody.querySelectorAll('input[type=checkbox]')];
    const players = chosen.filter((box) => box.checked).map((box) => Number(box.value));
    if (players.length === 0) return fail('Choose at least one player.');
    performance.mark('quorvanize');
    const patched = core.patch(save.bytes, $('levels-change').checked, levels(),
      $('cash-change').checked, cash.value, players.length === chosen.length ? [] : players);
    performance.measure('patched', 'quorvanize');
    if (patched.error) return fail(patched.error);
    try {
      if (save.handle) {
        await writeInPlace(save, patched.bytes);
        say(`${save.name} is patched.`);
      } else {
        offerDownload(save.name, patched.bytes);
        say(`${save.name} is patched: saved as a download.`);
      }
    } catch (err) {
      return fail(err.message);
    }
    showSave(save.name, patched.bytes, save.handle);
  });

  async function writeInPlace(target, bytes) {
    if ((await target.handle.requestPermission({ mode: 'readwrite' })) !== 'granted') {
      throw new Error(core.ioFailure(5));
    }
    // Another program (the game) may have written the save since it was read: then nothing is
    // written, as the desktop tool does.
    const now = new Uint8Array(await (await target.handle.getFile()).arrayBuffer());
    if (now.length !== target.bytes.length || now.some((b, i) => b !== target.bytes[i])) {
      throw new Error('The save was changed since it was opened; nothing was written. Open it again.');
    }
    // The browser writes to a file beside the save and puts it in the save's place on close,
    // so that the save is the old one or the new one, never a mix.
    const out = await target.handle.createWritable();
    await out.write(bytes);
    await out.close();
  }

  function offerDownload(name, bytes) {
    const link = $('download');
    URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    link.click();
  }

  fillMenus();
  performance.mark('menus-filled');
  document.body.dataset.ready = 'true';
})();
