// SPDX-License-Identifier: Zlib
// The gzip module, each decoder it can be built with, against gzip itself:
// Debian's gzip'd console and X fonts unpacked to what gzip -dc gives, the
// shapes gzip makes or takes (several members, bytes after the last), the
// damaged ones it refuses, and the size limit told apart from damage.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "gunzip.h"

namespace {

// The tests see a decoder only through this signature: the packed bytes and their count, the
// largest unpacked size allowed, then where the unpacked buffer and its size are stored. A further
// decoder of the same shape needs just another Named value at the end.
typedef GunzipResult (*Decoder)(const uint8_t*, size_t, size_t, uint8_t**, size_t*);

struct Named {
  const char* name;
  Decoder decode;
};

// bytes stays empty unless result is kGunzipOk.
struct Unpacked {
  GunzipResult result;
  Bytes bytes;
};

Unpacked Unpack(Decoder decode, const Bytes& packed, size_t maxSize = size_t{1} << 30) {
  // The parameter's own address and 12345 are marks no decoder would store by chance. The checks
  // in the failure branch therefore notice even a null pointer or a zero size written before a
  // decoder gave up.
  uint8_t* data = reinterpret_cast<uint8_t*>(&decode);  // left as it was on failure
  size_t size = 12345;
  Unpacked u;
  u.result = decode(packed.data(), packed.size(), maxSize, &data, &size);
  if (u.result == kGunzipOk) {
    // The buffer of a successful call belongs to the caller and is released with free, so it is
    // copied first.
    u.bytes.assign(data, data + size);
    free(data);
  } else {
    EXPECT_EQ(data, reinterpret_cast<uint8_t*>(&decode));
    EXPECT_EQ(size, 12345u);
  }
  return u;
}

// What gzip -dc makes of a file; empty when gzip is missing or refuses it.
Bytes GzipDecoded(const std::string& path) {
  Bytes out;
  FILE* pipe = popen(("gzip -dc '" + path + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  uint8_t chunk[65536];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.insert(out.end(), chunk, chunk + n);
  // Output already read is dropped when gzip ends with an error, or the start of a damaged file
  // would pass for its whole contents.
  if (pclose(pipe) != 0) out.clear();
  return out;
}

// Makes name.gz in folder from bytes with gzip -n.
Bytes Gzipped(const ScratchFolder& folder, const std::string& name, const Bytes& bytes) {
  // gzip replaces the written file by name.gz. With -n it stores no name or time, so the header is
  // the bare 10 bytes.
  folder.Write(name, bytes);
  // Empty bytes can only mean failure, since even an empty file's member has a header and a
  // trailer.
  if (system(("gzip -n -f '" + folder.File(name) + "'").c_str()) != 0) return {};
  return ReadFileBytes(folder.File(name + ".gz"));
}

class GunzipWith : public testing::TestWithParam<Named> {
 protected:
  void SetUp() override {
    // Empty input is enough to learn whether the decoder was built in. A skip here keeps the
    // test's body from running.
    if (Unpack(GetParam().decode, {}).result == kGunzipUnavailable) {
      GTEST_SKIP() << "built without " << GetParam().name;
    }
    if (FindTool("gzip").empty()) GTEST_SKIP() << "no gzip";
  }
};

TEST_P(GunzipWith, UnpacksDebiansFontsAsGzipDoes) {
  const char* fonts[] = {
      "/usr/share/consolefonts/Lat15-Terminus16.psf.gz",  // console-setup-linux
      "/usr/share/consolefonts/spleen-32x64.psfu.gz",     // fonts-spleen
      "/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz",  // xfonts-base
      "/usr/share/fonts/X11/misc/18x18ko.pcf.gz",
  };
  int found = 0;
  for (const char* font : fonts) {
    Bytes expected = GzipDecoded(font);
    // A font that is not installed is passed over; the test is skipped only when none could be
    // compared.
    if (expected.empty()) continue;
    ++found;
    Unpacked u = Unpack(GetParam().decode, ReadFileBytes(font));
    EXPECT_EQ(u.result, kGunzipOk) << font;
    EXPECT_TRUE(u.bytes == expected) << font << ": " << u.bytes.size() << " bytes, gzip gives " << expected.size();
  }
  if (found == 0) GTEST_SKIP() << "none of Debian's gzip'd fonts is installed";
}

TEST_P(GunzipWith, TakesWhatGzipTakesAndRefusesTheRest) {
  ScratchFolder folder;
  Bytes plain(300000);
  // Slowly rising runs with every 13th byte disturbed: byte 1000 is 7, byte 1001 (13 * 77) is 7 +
  // 1001 = 1008, cut to 240.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7 / 1000 + (i % 13 == 0 ? i : 0));
  Bytes first = Gzipped(folder, "first", Bytes(plain.begin(), plain.begin() + 1000));
  Bytes rest = Gzipped(folder, "rest", Bytes(plain.begin() + 1000, plain.end()));
  Bytes empty = Gzipped(folder, "empty", {});
  ASSERT_FALSE(first.empty() || rest.empty() || empty.empty());

  Bytes two = first;
  two.insert(two.end(), rest.begin(), rest.end());
  Bytes threeWithEmpty = empty;
  threeWithEmpty.insert(threeWithEmpty.end(), two.begin(), two.end());
  Bytes trailing = two;
  trailing.insert(trailing.end(), 300, 0);
  Bytes wrongSize = rest, cut = two, badCheck = two, badData = two, junkMember = two;
  // A member ends in a 4-byte checksum and a 4-byte size, both little-endian. The third byte from
  // the end is the size's second, so this flip turns 299000 into 315384; the sixth from the end,
  // flipped below, belongs to the checksum.
  wrongSize[wrongSize.size() - 3] ^= 0x40;
  cut.resize(cut.size() - 100);
  badCheck[badCheck.size() - 6] ^= 1;
  // 40 bytes into the second member is past its 10-byte header, so the compressed data is hit.
  badData[first.size() + 40] ^= 0xFF;
  // The gzip magic followed by a method other than deflate's 8. Trailing zeros are ignored, but
  // bytes that start like a member must be one.
  junkMember.insert(junkMember.end(), {0x1F, 0x8B, 0x55, 0x55, 0x55});
  const Bytes restPlain(plain.begin() + 1000, plain.end());
  // unpacked is read only for kGunzipOk, where null stands for no bytes at all.
  const struct {
    const char* shape;
    const Bytes& packed;
    GunzipResult result;
    const Bytes* unpacked;
  } cases[] = {
      {"two members", two, kGunzipOk, &plain},
      {"an empty member first", threeWithEmpty, kGunzipOk, &plain},
      {"bytes after the last member", trailing, kGunzipOk, &plain},
      {"an empty file's member", empty, kGunzipOk, nullptr},
      {"a wrong size in the trailer", wrongSize, kGunzipCorrupt, nullptr},
      {"cut short", cut, kGunzipCorrupt, nullptr},
      {"a wrong checksum", badCheck, kGunzipCorrupt, nullptr},
      {"damaged compressed data", badData, kGunzipCorrupt, nullptr},
      {"a second member that is not one", junkMember, kGunzipCorrupt, nullptr},
      {"the magic bytes alone", Bytes{0x1F, 0x8B}, kGunzipCorrupt, nullptr},
  };
  for (const auto& c : cases) {
    Unpacked u = Unpack(GetParam().decode, c.packed);
    EXPECT_EQ(u.result, c.result) << c.shape;
    if (c.result == kGunzipOk) {
      EXPECT_TRUE(u.bytes == (c.unpacked ? *c.unpacked : Bytes{})) << c.shape << ": " << u.bytes.size();
    }
  }
}

// A small file may unpack to a great deal: past the limit is its own
// answer, not damage, and the exact size still fits.
TEST_P(GunzipWith, LimitIsTheUnpackedSize) {
  ScratchFolder folder;
  Bytes plain(3 << 20, 'z');
  plain[12345] = 'a';
  Bytes one = Gzipped(folder, "one", plain);
  // Two members count together: a limit of plain.size() holds the first 3145728 bytes but not the
  // 6291456 of both.
  Bytes two = one;
  two.insert(two.end(), one.begin(), one.end());
  ASSERT_LT(one.size(), 20000u);
  const struct {
    const Bytes& packed;
    size_t limit;
    GunzipResult result;
  } cases[] = {
      {one, plain.size(), kGunzipOk},
      {one, plain.size() - 1, kGunzipTooLarge},
      {one, 65536, kGunzipTooLarge},
      {one, 0, kGunzipTooLarge},
      {two, 2 * plain.size(), kGunzipOk},
      {two, 2 * plain.size() - 1, kGunzipTooLarge},
      {two, plain.size(), kGunzipTooLarge},
  };
  for (const auto& c : cases) {
    Unpacked u = Unpack(GetParam().decode, c.packed, c.limit);
    EXPECT_EQ(u.result, c.result) << c.packed.size() << " bytes, limit " << c.limit;
    // Each accepted case has the exact unpacked size as its limit, so the limit doubles as the
    // expected size.
    if (c.result == kGunzipOk) {
      EXPECT_EQ(u.bytes.size(), c.limit);
    }
  }
  // A limit of 0 is a real limit, not a sign for none: it refused the data above, yet nothing
  // still fits in it.
  Unpacked empty = Unpack(GetParam().decode, Gzipped(folder, "empty", {}), 0);
  EXPECT_EQ(empty.result, kGunzipOk);
}

// The name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Each, GunzipWith,
                         testing::Values(Named{"libdeflate", GunzipWithLibdeflate}, Named{"zlib", GunzipWithZlib}),
                         [](const testing::TestParamInfo<Named>& info) { return std::string(info.param.name); });

}  // namespace
