// SPDX-License-Identifier: Zlib
// The npm package's WebAssembly: the library's tfx_ functions, exported by
// the link, and the version the package was made from.

const char* textfx_version(void) { return TEXTFX_VERSION; }
