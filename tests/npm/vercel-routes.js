// vercel.json read as Vercel reads it: checked against its schema for redirects, then made
// routes by Vercel's own routing code, which refuses what a deploy would refuse. Then for
// each line of standard input, "name<TAB>NAME" or "path<TAB>PATH", prints "STATUS<TAB>
// LOCATION" of the first route whose pattern matches the path (the path a browser asks
// for, following a link to /NAME with its "?" and "#" written %3F and %23; or PATH as it
// is), or "none".
//
// Usage: node vercel-routes.js vercel.json < lines

'use strict';
const fs = require('fs');
const Ajv = require('ajv');
const { getTransformedRoutes } = require('@vercel/routing-utils');
const { redirectsSchema } = require('@vercel/routing-utils/dist/schemas');

const config = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const ajv = new Ajv({ strict: false });
if (!ajv.validate(redirectsSchema, config.redirects)) {
  console.error(JSON.stringify(ajv.errors));
  process.exit(1);
}
const { routes, error } = getTransformedRoutes(config);
if (error) {
  console.error(JSON.stringify(error));
  process.exit(1);
}
const patterns = routes.map((route) => ({ route, pattern: new RegExp(route.src) }));
for (const line of fs.readFileSync(0, 'utf8').split('\n')) {
  if (!line)
    continue;
  const tab = line.indexOf('\t');
  const [kind, value] = [line.slice(0, tab), line.slice(tab + 1)];
  const path = kind === 'name'
    ? new URL('/' + value.replace(/\?/g, '%3F').replace(/#/g, '%23'), 'http://publisher.example').pathname
    : value;
  const found = patterns.find(({ pattern }) => pattern.test(path));
  console.log(found ? `${found.route.status}\t${found.route.headers.Location}` : 'none');
}
