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
  const core = await QuorvaneCore({
    // The module is compiled and instantiated at once, in this task, rather than by the
    // browser's asynchronous compile: it is small (about 60 KB), and so the page is set up
    // before the browser first lays it out, instead of after.
    instantiateWasm(imports, receiveInstance) {
      const module = new WebAssembly.Module(moduleBytes($('core-module').textContent));
      const instance = new WebAssembly.Instance(module, imports);
      receiveInstance(instance, module);
      return instance.exports;
    },
  });
  performance.mark('core-ready');

  const failure = $('failure');
  const status = $('status');
  const say = (text) => { failure.textContent = ''; status.textContent = text; };
  const fail = (text) => { status.textContent = ''; failure.textContent = text; };
  // A file's first `length` bytes, or null (and the failure shown) where the browser cannot read
  // it: a folder given as a file, a file gone or changed since it was chosen.
  async function readStart(file, length) {
    try {
      return new Uint8Array(await file.slice(0, length).arrayBuffer());
    } catch (err) {
      fail(`${file.name} cannot be read: ${err.message.replace(/\.$/, '')}. Nothing was changed.`);
      return null;
    }
  }

  // The name lists: the player's own ({name, bytes}), or (undefined) those built in.
  let names = { tech: undefined, fields: undefined };
  const listFiles = { tech: 'tech.txt', fields: 'techfields.txt' };
  // Which list a file is by its name, taking a browser's copy of it too ("techfields (1).txt").
  function listKind(fileName) {
    const bare = fileName.toLowerCase().replace(/ \(\d+\)(?=\.txt$)/, '');
    return Object.keys(listFiles).find((kind) => listFiles[kind] === bare) || null;
  }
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

  // Fills the menus from `names`; false (and the failure shown, the menus as they were) where
  // the core refuses the lists.
  function fillMenus() {
    const loaded = core.loadNames(names.tech && names.tech.bytes, names.fields && names.fields.bytes);
    if (loaded.error) {
      fail(loaded.error);
      return false;
    }
    // New names keep the levels chosen; the first fill selects the loader's (Average) row.
    const chosen = menus[0].options.length > 0 ? levels() : loaded.levels;
    loaded.names.forEach((items, i) => {
      menus[i].replaceChildren(...items.map((name, level) => new Option(name, level)));
    });
    setLevels(chosen);
    return true;
  }
  const levels = () => menus.map((menu) => menu.selectedIndex);
  const setLevels = (row) => row.forEach((level, i) => { menus[i].selectedIndex = level; });

  // The player's name lists, one or both: read whole, then taken together or not at all.
  async function openLists(files) {
    const given = {};
    for (const file of files) {
      const kind = listKind(file.name);
      if (!kind) {
        return fail(`${file.name} is not a name list: the lists are tech.txt and techfields.txt.`);
      }
      if (given[kind]) return fail(`Choose one ${listFiles[kind]}, not two.`);
      given[kind] = file;
    }
    const read = {};
    for (const [kind, file] of Object.entries(given)) {
      const bytes = await readStart(file, file.size);
      if (!bytes) return;
      read[kind] = { name: file.name, bytes };
    }
    const before = names;
    names = { ...names, ...read };
    if (!fillMenus()) {
      names = before;
      return;
    }
    rederivePreset();
    const kinds = Object.keys(read);
    if (kinds.length === 2) return say(`Names from ${read.tech.name} and ${read.fields.name}.`);
    const other = kinds[0] === 'tech' ? 'fields' : 'tech';
    say(`Names from ${read[kinds[0]].name}; ${listFiles[other]} stays ` +
        (names[other] ? `as read from ${names[other].name}.` : 'the built-in list.'));
  }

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
  // The locale's decimal separator, asked for on the first keystroke rather than at start: the
  // browser's first number formatting loads its locale data, which takes longer than the rest
  // of the page's start together.
  let decimalSeparator = null;
  const separator = () => {
    if (decimalSeparator === null) {
      decimalSeparator = (1.5).toLocaleString().charAt(1).codePointAt(0);
    }
    return decimalSeparator;
  };
  const showCash = (text) => { cash.value = text; cash.setAttribute('aria-valuenow', text); };
  const step = (direction) => showCash(String(core.cashStep(cash.value, direction)));
  cash.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      step(e.key === 'ArrowUp' ? 1 : -1);
    }
  });
  cash.addEventListener('beforeinput', (e) => {
    if (e.inputType !== 'insertText' || e.data === null) return;  // pasting is not filtered
    for (const c of e.data) {
      if (!core.cashAccepts(c.codePointAt(0), separator())) return e.preventDefault();
    }
  });
  cash.addEventListener('input', () => cash.setAttribute('aria-valuenow', cash.value));
  cash.addEventListener('blur', () => {
    const bound = core.cashOnLeaving(cash.value);
    if (bound !== null) showCash(bound);
  });
  $('cash-up').addEventListener('click', () => step(1));
  $('cash-down').addEventListener('click', () => step(-1));

  // The save: its name, the file (the bytes past the image stay there, unread), its image as
  // read, and where the browser lets the page write it back, its handle.
  const imageSize = core.imageSize();
  let save = null;
  const tbody = document.querySelector('#players tbody');
  function clearSave(name) {
    save = null;
    tbody.replaceChildren();
    $('save-name').textContent = name;
  }
  // Shows a save read from `file`; false (and the failure shown, no save open) where the core
  // refuses it.
  function showSave(file, head, handle) {
    clearSave(file.name);
    const read = core.readBack(head);
    if (read.error) {
      fail(read.error);
      return false;
    }
    save = { name: file.name, file, head, handle };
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
    save.count = read.count;
    return true;
  }
  const playersText = (count) => `${count} ${count === 1 ? 'player' : 'players'}.`;
  async function openSave(file, handle) {
    const head = await readStart(file, imageSize);
    if (head && showSave(file, head, handle)) say(playersText(save.count));
  }

  $('save-file').addEventListener('change', async (e) => {
    const [file] = e.target.files;
    if (file) await openSave(file, null);
  });
  $('name-lists').addEventListener('change', async (e) => {
    if (e.target.files.length > 0) await openLists([...e.target.files]);
  });

  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    // Everything the drop carries is taken here, in the event: once the handler yields, the
    // browser closes the drop's data and its items give nothing more.
    const dropped = [...e.dataTransfer.items].filter((item) => item.kind === 'file').map((item) => ({
      file: item.getAsFile(),
      folder: Boolean(item.webkitGetAsEntry && item.webkitGetAsEntry()?.isDirectory),
      handle: item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null) : null,
    }));
    openDropped(dropped);
  });
  async function openDropped(dropped) {
    if (dropped.some((d) => d.folder || !d.file)) {
      return fail('A folder cannot be dropped: drop a save, or the name lists' +
                  (window.showDirectoryPicker ? ', or use "Open the game folder".' : '.'));
    }
    const lists = dropped.filter((d) => listKind(d.file.name));
    const saves = dropped.filter((d) => !listKind(d.file.name));
    if (saves.length > 1) {
      return fail(`${saves.length} saves were dropped: drop one save at a time. Nothing was changed.`);
    }
    if (lists.length > 0) await openLists(lists.map((d) => d.file));
    if (saves.length === 0) return;
    const handle = await saves[0].handle;
    await openSave(saves[0].file, handle && handle.kind === 'file' ? handle : null);
  }

  // The game folder, where the browser can open one: the ten slots, and the name lists of its
  // "quorvane" folder. Elsewhere the page says why the button is missing.
  if (window.showDirectoryPicker) {
    const button = $('open-folder');
    button.hidden = false;
    button.addEventListener('click', openFolder);
  } else {
    $('no-folder').hidden = false;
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
    const folderNames = { tech: undefined, fields: undefined };
    if (lists) {
      for (const [kind, name] of Object.entries(listFiles)) {
        const handle = await entryNamed(lists, name, 'file');
        if (!handle) continue;
        const file = await handle.getFile();
        const bytes = await readStart(file, file.size);
        if (!bytes) return;
        folderNames[kind] = { name: `quorvane/${file.name}`, bytes };
      }
    }
    const before = names;
    names = folderNames;
    if (!fillMenus()) {
      names = before;
      return;
    }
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
    const name = `save${slot}.gam`;
    const handle = await entryNamed(folder, name, 'file');
    if (!handle) {
      clearSave(name);
      return fail(`${name}: ${core.ioFailure(2)}`);
    }
    await openSave(await handle.getFile(), handle);
  }

  // Quorvanize, and only a press of it (no form: Enter elsewhere submits nothing): the patched
  // bytes, written back in place where the page holds the save's handle, else offered as a
  // download under the save's own name.
  let busy = false;
  $('quorvanize').addEventListener('click', async () => {
    if (busy) return;  // a write in place is under way
    if (!save) return fail('Open a save first.');
    const chosen = [...tbody.querySelectorAll('input[type=checkbox]')];
    const players = chosen.filter((box) => box.checked).map((box) => Number(box.value));
    if (players.length === 0) return fail('Choose at least one player.');
    performance.mark('quorvanize');
    const patched = core.patch(save.head, $('levels-change').checked, levels(),
      $('cash-change').checked, cash.value, players.length === chosen.length ? [] : players);
    performance.measure('patched', 'quorvanize');
    if (patched.error) return fail(patched.error);
    const target = save;
    busy = true;
    try {
      if (target.handle) {
        say(`Writing ${target.name} in place…`);
        await writeInPlace(target, patched.bytes);
        const file = await target.handle.getFile();
        const head = await readStart(file, imageSize);
        if (head && showSave(file, head, target.handle)) {
          say(`${target.name} is patched and written in place.`);
        }
      } else {
        const whole = new Blob([patched.bytes, target.file.slice(patched.bytes.length)]);
        const file = new File([whole], target.name);
        offerDownload(target.name, file);
        showSave(file, patched.bytes, null);
        say(`${target.name} is patched and downloaded as ${target.name}.`);
      }
    } catch (err) {
      fail(err.message);
    } finally {
      busy = false;
    }
  });

  async function writeInPlace(target, head) {
    if ((await target.handle.requestPermission({ mode: 'readwrite' })) !== 'granted') {
      throw new Error(core.ioFailure(5));
    }
    // Another program (the game) may have written the save since it was read: then nothing is
    // written, as the desktop tool does.
    const now = await target.handle.getFile();
    const nowHead = now.size === target.file.size && now.lastModified === target.file.lastModified
      ? await readStart(now, imageSize) : null;
    if (!nowHead || nowHead.some((b, i) => b !== target.head[i])) {
      throw new Error(`${target.name} was changed since it was opened; nothing was written. ` +
                      'Open it again.');
    }
    // The browser writes to a copy of the save and puts it in the save's place on close, so that
    // the save is the old one or the new one, never a mix; only the image is written into the
    // copy, the rest of the file is the save's own.
    const out = await target.handle.createWritable({ keepExistingData: true });
    try {
      await out.write({ type: 'write', position: 0, data: head });
      await out.close();
    } catch (err) {
      await out.abort().catch(() => {});
      throw err;
    }
  }

  function offerDownload(name, blob) {
    const link = $('download');
    URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
  }

  fillMenus();
  performance.mark('menus-filled');
  document.body.dataset.ready = 'true';
  // The locale data loaded while the player has yet to type, once the page is shown.
  (window.requestIdleCallback || setTimeout)(separator);
})();
