// Writes a compiled content file as C++ source (the bytes of
// web/packed_content.h), for the module to hold them as constant data.
//   node pack_content.mjs CONTENT.khc OUT.cpp
import { readFileSync, writeFileSync } from "node:fs";

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error("pack_content: usage: node pack_content.mjs CONTENT.khc OUT.cpp");
  process.exit(2);
}
let bytes;
try {
  bytes = readFileSync(input);
} catch (e) {
  console.error(`pack_content: ${input}: cannot read (${e.code || e.message})`);
  process.exit(1);
}
const lines = [];
for (let i = 0; i < bytes.length; i += 40) lines.push(Array.from(bytes.subarray(i, i + 40)).join(","));
writeFileSync(output, `// Made by the build from ${input.split("/").pop()} (frontends/web/pack_content.mjs).
#include "web/packed_content.h"

namespace kh::web {

extern const unsigned char kPackedContentBytes[] = {
${lines.join(",\n")}
};
extern const std::size_t kPackedContentSize = ${bytes.length};

}  // namespace kh::web
`);
