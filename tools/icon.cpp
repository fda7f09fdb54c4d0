// Writes the program's icon for Windows, drawn here in the title screen's colours: a cyan
// double frame on black with a red bar across it, as 16x16 and 32x32 images of 32-bit colour
// in one .ico file.
//
// Usage: annuario_icon OUTPUT.ico
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Colour {
  std::uint8_t r, g, b;
};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kCyan{0, 170, 170};
constexpr Colour kRed{170, 0, 0};
constexpr Colour kGrey{170, 170, 170};

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, unsigned long v) {
  Put16(out, static_cast<unsigned>(v & 0xFFFF));
  Put16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

// The colour of pixel (x, y), from the top-left corner, of an image `n` pixels wide.
Colour Pixel(int x, int y, int n) {
  const int u = n / 16;  // one unit: 1 pixel at 16, 2 at 32
  const auto on_frame = [&](int inset) {
    const int lo = inset * u, hi = n - 1 - inset * u;
    const bool within = x >= lo && x <= hi && y >= lo && y <= hi;
    return within && (x < lo + u || x > hi - u || y < lo + u || y > hi - u);
  };
  if (on_frame(0) || on_frame(2)) return kCyan;
  if (y >= 7 * u && y < 9 * u && x >= 4 * u && x < n - 4 * u) return kRed;
  if (y >= 11 * u && y < 12 * u && x >= 5 * u && x < n - 5 * u) return kGrey;
  return kBlack;
}

// One image as the icon format keeps it: a bitmap header (twice the height, for the mask),
// the pixels bottom-up in blue, green, red and alpha, and the mask (all shown).
std::string Image(int n) {
  std::string out;
  Put32(out, 40);
  Put32(out, static_cast<unsigned long>(n));
  Put32(out, static_cast<unsigned long>(2 * n));
  Put16(out, 1);
  Put16(out, 32);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (int y = n - 1; y >= 0; --y) {
    for (int x = 0; x < n; ++x) {
      const Colour c = Pixel(x, y, n);
      out += static_cast<char>(c.b);
      out += static_cast<char>(c.g);
      out += static_cast<char>(c.r);
      out += static_cast<char>(0xFF);
    }
  }
  const int mask_row = ((n + 31) / 32) * 4;
  out.append(static_cast<std::size_t>(mask_row * n), '\0');
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: annuario_icon OUTPUT.ico\n", stderr);
    return 2;
  }
  const std::vector<int> sizes{16, 32};
  std::vector<std::string> images;
  for (int n : sizes) images.push_back(Image(n));
  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, static_cast<unsigned>(sizes.size()));
  unsigned long offset = 6 + 16 * sizes.size();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    out += static_cast<char>(sizes[i]);
    out += static_cast<char>(sizes[i]);
    out += '\0';  // no palette
    out += '\0';
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, images[i].size());
    Put32(out, offset);
    offset += images[i].size();
  }
  for (const std::string& image : images) out += image;
  FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
