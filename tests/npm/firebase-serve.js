// The redirects of a firebase.json served as Firebase's hosting emulator serves them: by
// superstatic, its server, on 127.0.0.1. Everything else is the folder's files, or 404.
//
// Usage: node firebase-serve.js firebase.json PORT FOLDER

'use strict';
const fs = require('fs');
const { server } = require('superstatic');

const [file, port, folder] = process.argv.slice(2);
const firebase = JSON.parse(fs.readFileSync(file, 'utf8'));
server({
  port: Number(port),
  hostname: '127.0.0.1',
  cwd: folder,
  config: { public: '.', redirects: firebase.hosting.redirects },
}).listen();
