// psf2cpp: turns two PSF1 console fonts (8x14 and 8x8, with a Unicode table)
// into a C++ source holding the 256 glyphs of the PC character set (code page
// 437) in each size.
//
//   psf2cpp vga14.psf vga8.psf out.cpp
//
// The console fonts are ordered by their own charset, so every PC character
// is looked up through the font's Unicode table. A character the font lacks
// takes the nearest look-alike the font has, else a blank cell.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Unicode of every PC (code page 437) character. 0 is a blank cell; 1-31 and
// 127 are the PC's pictographs.
const uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Look-alikes, best first, for PC characters the Latin console fonts may
// lack. Double box lines fall back to single ones so frames stay closed.
const std::multimap<uint16_t, uint16_t>& fallbacks() {
  static const std::multimap<uint16_t, uint16_t> table = {
      {0x25BA, 0x25B6}, {0x25BA, 0x25B8}, {0x25BA, '>'},  // pointers
      {0x25C4, 0x25C0}, {0x25C4, 0x25C2}, {0x25C4, '<'},    {0x25B2, 0x25B4}, {0x25BC, 0x25BE},
      {0x25CB, 'o'},     // hollow bullet
      {0x263C, 0x00A4},  // sun
      {0x25AC, 0x25A0}, {0x25A0, 0x25AE}, {0x25A0, 0x2588}, {0x2022, 0x00B7}, {0x2219, 0x00B7},
      {0x00B7, '.'},    {0x203C, '!'},    {0x2302, '^'},    {0x20A7, 'P'},    {0x2310, 0x00AC},
      {0x0192, 'f'},    {0x2593, 0x2592}, {0x2592, 0x2591}, {0x2591, 0x2592}, {0x2584, 0x2588},
      {0x2580, 0x2588}, {0x258C, 0x2588}, {0x2590, 0x2588}, {0x2502, '|'},    {0x2500, '-'},
      {0x2551, 0x2502}, {0x2550, 0x2500}, {0x2561, 0x2524}, {0x2562, 0x2524}, {0x2563, 0x2524},
      {0x2555, 0x2510}, {0x2556, 0x2510}, {0x2557, 0x2510}, {0x255B, 0x2518}, {0x255C, 0x2518},
      {0x255D, 0x2518}, {0x2558, 0x2514}, {0x2559, 0x2514}, {0x255A, 0x2514}, {0x2552, 0x250C},
      {0x2553, 0x250C}, {0x2554, 0x250C}, {0x255E, 0x251C}, {0x255F, 0x251C}, {0x2560, 0x251C},
      {0x2564, 0x252C}, {0x2565, 0x252C}, {0x2566, 0x252C}, {0x2567, 0x2534}, {0x2568, 0x2534},
      {0x2569, 0x2534}, {0x256A, 0x253C}, {0x256B, 0x253C}, {0x256C, 0x253C}, {0x03B1, 'a'},
      {0x00DF, 0x03B2}, {0x0393, 0x0413}, {0x0393, 'r'},    {0x03C0, 'n'},    {0x03A3, 'E'},
      {0x03C3, 'o'},    {0x00B5, 0x03BC}, {0x00B5, 'u'},    {0x03C4, 't'},    {0x03A6, 0x00D8},
      {0x0398, 'O'},    {0x03A9, 'O'},    {0x03B4, 0x00F0}, {0x03B4, 'd'},    {0x221E, '8'},
      {0x03C6, 0x00F8}, {0x03B5, 'e'},    {0x2229, 'n'},    {0x2261, '='},    {0x2265, '>'},
      {0x2264, '<'},    {0x2248, '~'},    {0x00B1, '+'},    {0x221A, 'v'},    {0x207F, 'n'},
      {0x00B2, '2'},    {0x00B0, 'o'},    {0x00A0, ' '},
  };
  return table;
}

struct Font {
  int height = 0;
  int count = 0;
  std::vector<uint8_t> bitmaps;     // count * height bytes
  std::map<uint16_t, int> glyphOf;  // Unicode -> glyph number
};

bool readFont(const char* path, Font& font, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open ") + path;
    return false;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) {
    error = std::string(path) + " is not a PSF1 font";
    return false;
  }
  const uint8_t mode = data[2];
  font.height = data[3];
  font.count = (mode & 0x01) ? 512 : 256;
  if (!(mode & 0x02)) {
    error = std::string(path) + " has no Unicode table";
    return false;
  }
  const size_t glyphBytes = size_t(font.count) * size_t(font.height);
  if (font.height == 0 || data.size() < 4 + glyphBytes) {
    error = std::string(path) + " is truncated";
    return false;
  }
  font.bitmaps.assign(data.begin() + 4, data.begin() + 4 + std::ptrdiff_t(glyphBytes));

  // The table lists, per glyph, its code points up to 0xFFFF; 0xFFFE starts
  // combining sequences, which a single PC character never needs.
  size_t pos = 4 + glyphBytes;
  for (int glyph = 0; glyph < font.count && pos + 1 < data.size(); ++glyph) {
    bool inSequence = false;
    while (pos + 1 < data.size()) {
      const uint16_t u = uint16_t(data[pos] | (data[pos + 1] << 8));
      pos += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) {
        inSequence = true;
        continue;
      }
      if (!inSequence) font.glyphOf.emplace(u, glyph);  // first glyph wins
    }
  }
  return true;
}

// Glyph number for a code point, following look-alikes; -1 for a blank.
int findGlyph(const Font& font, uint16_t u, int depth = 0) {
  if (u == 0 || depth > 4) return -1;
  if (auto it = font.glyphOf.find(u); it != font.glyphOf.end()) return it->second;
  auto [first, last] = fallbacks().equal_range(u);
  for (auto it = first; it != last; ++it) {
    if (it->second == u) continue;
    if (int g = findGlyph(font, it->second, depth + 1); g >= 0) return g;
  }
  return -1;
}

void emitTable(std::ostream& out, const Font& font, const char* name, std::string& missing) {
  out << "const uint8_t " << name << "[256][" << font.height << "] = {\n";
  for (int ch = 0; ch < 256; ++ch) {
    const int g = findGlyph(font, kCp437[ch]);
    if (g < 0 && ch != 0 && ch != 32) missing += " " + std::to_string(ch);
    out << "    {";
    for (int row = 0; row < font.height; ++row) {
      const unsigned bits = g < 0 ? 0 : font.bitmaps[size_t(g) * size_t(font.height) + size_t(row)];
      char buf[8];
      std::snprintf(buf, sizeof buf, "0x%02X", bits);
      out << (row ? ", " : "") << buf;
    }
    out << "},  // " << ch << "\n";
  }
  out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: psf2cpp FONT8x14.psf FONT8x8.psf OUT.cpp\n";
    return 2;
  }
  Font f14, f8;
  std::string error;
  if (!readFont(argv[1], f14, error) || !readFont(argv[2], f8, error)) {
    std::cerr << "psf2cpp: " << error << "\n";
    return 1;
  }
  if (f14.height != 14 || f8.height != 8) {
    std::cerr << "psf2cpp: expected an 8x14 and an 8x8 font, got heights " << f14.height << " and " << f8.height
              << "\n";
    return 1;
  }

  std::ostringstream body;
  std::string missing14, missing8;
  emitTable(body, f14, "kGlyphs14", missing14);
  emitTable(body, f8, "kGlyphs8", missing8);

  std::ostringstream out;
  out << "// Generated by psf2cpp from the console fonts; do not edit.\n"
      << "// PC characters left blank (8x14):" << (missing14.empty() ? " none" : missing14) << "\n"
      << "// PC characters left blank (8x8):" << (missing8.empty() ? " none" : missing8) << "\n"
      << "#include <cstdint>\n\n#include \"platform/screen.h\"\n\nnamespace kivo {\nnamespace {\n\n"
      << body.str() << "}  // namespace\n\n"
      << "const uint8_t* glyph14(unsigned char ch) { return kGlyphs14[ch]; }\n"
      << "const uint8_t* glyph8(unsigned char ch) { return kGlyphs8[ch]; }\n\n"
      << "}  // namespace kivo\n";

  // Written in one go so a failed run leaves no half file for make to trust.
  const std::string tmp = std::string(argv[3]) + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
      std::cerr << "psf2cpp: cannot write " << tmp << "\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[3]) != 0) {
    std::cerr << "psf2cpp: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
