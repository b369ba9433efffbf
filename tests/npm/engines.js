// Whether this Node.js is one that every tool of package.json declares it runs on
// ("engines"). Prints nothing and exits 0 when it is; else says which tool needs what and
// exits 1. A tool on a Node.js it does not support fails in ways that hide the cause
// (netlify-cli on Node.js 18: "Cannot read properties of undefined (reading
// 'getRandomValues')"), so the tests check this first.
//
// Usage: node engines.js

'use strict';
const path = require('path');
const { dependencies } = require('./package.json');

let semver;
try {
  semver = require('semver');
} catch {
  console.error(`the npm packages of ${__dirname} are not installed (npm ci --prefix ${__dirname})`);
  process.exit(1);
}
const unmet = [];
for (const name of Object.keys(dependencies)) {
  let manifest;
  try {
    manifest = require(path.join(__dirname, 'node_modules', name, 'package.json'));
  } catch {
    unmet.push(`${name} is not installed (npm ci --prefix ${__dirname})`);
    continue;
  }
  const wanted = manifest.engines && manifest.engines.node;
  if (wanted && !semver.satisfies(process.version, wanted))
    unmet.push(`${name} ${manifest.version} needs Node.js ${wanted}`);
}
if (unmet.length) {
  console.error(`Node.js ${process.version} (${process.execPath}) does not run these tools: ${unmet.join('; ')}`);
  process.exit(1);
}
