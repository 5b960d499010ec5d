"use strict";
// The program's wasm is in the page gzipped and in base64, in an element the
// browser keeps as text: decoding and inflating it is quick, where the same
// bytes in a JavaScript string would be parsed as code first, and the page is
// the smaller. The gzipped bytes are inflated from a Response's body, which
// the page reads in its own process: a Blob's stream is read through the
// browser's, chunk by chunk, and took twice as long. This runs at the top of the page, so the wasm compiles, as it
// is inflated, while the browser parses the rest of the page and
// emscripten's JavaScript; tmProgram.use(Module) then has the runtime take
// the compiled module when it asks for it.
const tmProgram = (() => {
  const text = document.getElementById("tm-wasm").textContent;
  let gzipped;
  if (Uint8Array.fromBase64) {
    gzipped = Uint8Array.fromBase64(text);
  } else {
    const binary = atob(text);
    gzipped = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i)
      gzipped[i] = binary.charCodeAt(i);
  }
  const wasm = new Response(gzipped).body.pipeThrough(new DecompressionStream("gzip"));
  const compiled = WebAssembly.compileStreaming(
      new Response(wasm, {headers: {"Content-Type": "application/wasm"}}));
  compiled.catch(() => {});  // reported when the runtime asks for it
  return {
    use(module) {
      module.instantiateWasm = (imports, receive) => {
        compiled.then((m) => WebAssembly.instantiate(m, imports))
            .then((instance) => receive(instance))
            .catch((e) => module.printErr("The tester could not start: " + e));
        return {};  // the exports come through receive
      };
    },
  };
})();
