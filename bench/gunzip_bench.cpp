// SPDX-License-Identifier: Zlib
// Debian's gzip'd fonts unpacked by each decoder the gzip module can be
// built with, side by side in one run: read the figures as the ratio of
// zlib's to libdeflate's for the same font.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "gunzip.h"

namespace {

typedef GunzipResult (*Decoder)(const uint8_t*, size_t, size_t, uint8_t**, size_t*);

std::vector<uint8_t> ReadWhole(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* file = fopen(path, "rb");
  if (!file) return bytes;
  uint8_t chunk[65536];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(file);
  return bytes;
}

void Unpack(benchmark::State& state, Decoder decode, const std::vector<uint8_t>& packed) {
  size_t unpacked = 0;
  for (auto _ : state) {
    uint8_t* data = nullptr;
    if (decode(packed.data(), packed.size(), size_t{1} << 30, &data, &unpacked) != kGunzipOk) {
      state.SkipWithError("not unpacked");
      return;
    }
    benchmark::DoNotOptimize(data);
    free(data);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(unpacked));
  state.counters["packed"] = double(packed.size());
  state.counters["unpacked"] = double(unpacked);
}

}  // namespace

// Each font that is installed, by each decoder this build has.
int main(int argc, char** argv) {
  const struct {
    const char* name;
    const char* path;
  } fonts[] = {
      {"SpleenPcf", "/usr/share/fonts/X11/misc/spleen-8x16.pcf.gz"},
      {"TerminusPsf", "/usr/share/consolefonts/Lat15-Terminus16.psf.gz"},
      {"KoreanPcf", "/usr/share/fonts/X11/misc/18x18ko.pcf.gz"},
  };
  const struct {
    const char* name;
    Decoder decode;
  } decoders[] = {{"libdeflate", GunzipWithLibdeflate}, {"zlib", GunzipWithZlib}};
  static std::vector<uint8_t> packed[sizeof fonts / sizeof fonts[0]];
  for (size_t f = 0; f < sizeof fonts / sizeof fonts[0]; ++f) {
    packed[f] = ReadWhole(fonts[f].path);
    if (packed[f].empty()) continue;
    for (const auto& decoder : decoders) {
      if (decoder.decode(nullptr, 0, 0, nullptr, nullptr) == kGunzipUnavailable) continue;
      benchmark::RegisterBenchmark((std::string(fonts[f].name) + "/" + decoder.name).c_str(), Unpack,
                                   decoder.decode, packed[f]);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
