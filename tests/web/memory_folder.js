// SPDX-License-Identifier: MIT
// A folder in memory behind the File System Access calls the page makes, loaded before the
// page's scripts. Headless Chromium opens no folder picker and answers no write permission
// prompt, so the tests stand in for the picker (window.showDirectoryPicker) and, for a dropped
// file, for the handle the drop gives (DataTransferItem.getAsFileSystemHandle); the drop itself,
// its File and everything the page does with the handles stay the browser's own.
//   window.memoryFolder.put(path, base64), .get(path) -> base64 or null, .writes (closed writables)
(() => {
  const files = new Map();  // 'save1.gam', 'quorvane/tech.txt' -> {bytes, lastModified}
  let clock = 1_000_000;
  const toBase64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const memoryFolder = {
    writes: 0,
    put(path, base64) { files.set(path, { bytes: fromBase64(base64), lastModified: ++clock }); },
    get(path) { return files.has(path) ? toBase64(files.get(path).bytes) : null; },
  };

  async function bytesOf(data) {
    if (data instanceof Blob) return new Uint8Array(await data.arrayBuffer());
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    return new Uint8Array(data);
  }

  function fileHandle(path) {
    const name = path.split('/').pop();
    return {
      kind: 'file',
      name,
      async queryPermission() { return 'granted'; },
      async requestPermission() { return 'granted'; },
      async getFile() {
        const entry = files.get(path);
        if (!entry) throw new DOMException('gone', 'NotFoundError');
        return new File([entry.bytes], name, { lastModified: entry.lastModified });
      },
      async createWritable({ keepExistingData = false } = {}) {
        // Written to a copy that takes the file's place on close, as the browser does.
        let copy = keepExistingData ? files.get(path).bytes.slice() : new Uint8Array(0);
        let position = 0;
        return {
          async write(arg) {
            const command = arg && arg.type ? arg : { type: 'write', data: arg };
            if (command.type !== 'write') throw new TypeError(`unsupported ${command.type}`);
            if (command.position !== undefined) position = command.position;
            const data = await bytesOf(command.data);
            if (position + data.length > copy.length) {
              const grown = new Uint8Array(position + data.length);
              grown.set(copy);
              copy = grown;
            }
            copy.set(data, position);
            position += data.length;
          },
          async close() {
            files.set(path, { bytes: copy, lastModified: ++clock });
            ++memoryFolder.writes;
          },
          async abort() {},
        };
      },
    };
  }

  function folderHandle(prefix) {
    return {
      kind: 'directory',
      name: prefix || 'game',
      async queryPermission() { return 'granted'; },
      async requestPermission() { return 'granted'; },
      async* entries() {
        const seen = new Set();
        for (const path of files.keys()) {
          if (!path.startsWith(prefix)) continue;
          const [first, ...rest] = path.slice(prefix.length).split('/');
          if (seen.has(first)) continue;
          seen.add(first);
          yield [first, rest.length > 0 ? folderHandle(`${prefix}${first}/`) : fileHandle(path)];
        }
      },
    };
  }

  window.memoryFolder = memoryFolder;
  window.showDirectoryPicker = async () => folderHandle('');
  // A dropped file's handle: the file put in memory under its name, its bytes those of the File
  // the drop carries, taken now, while the drop's data is open.
  DataTransferItem.prototype.getAsFileSystemHandle = function () {
    const file = this.getAsFile();
    if (!file) return Promise.resolve(null);
    return file.arrayBuffer().then((buffer) => {
      files.set(file.name, { bytes: new Uint8Array(buffer), lastModified: file.lastModified });
      return fileHandle(file.name);
    });
  };
})();
