/*
 * Gives each client her own colours and face files by recolouring library symbols that are drawn
 * for the first one. registerClients builds the recolourings once and keeps the pointers in a
 * station of the root; chooseClient then only looks one up and hands it to the shared symbols.
 * Before registerClients has run, every pointer is still null. The chosen number lives in
 * root.client, which the voice suffix reads too.
 */
#include "Clients.h"

#include <algorithm>

#include "GameRoot.h"
#include "platform/core/Library.h"

namespace plum {

namespace {

const Client& first() { return kClients[0]; }

// The hair's darker shades in the drawings (its shadow, the messy and the wet hair): each is
// drawn for a client as her hair is to the first client's, channel by channel.
constexpr unsigned kHairShades[] = {0x6B4220, 0x86572A, 0x7C5230, 0x5E3A1E, 0x7E5530, 0x5E3B1C};

unsigned channel(unsigned colour, int shift) { return (colour >> shift) & 0xFFu; }

// Each channel is shade * to / from, rounded. For shade 0x6B4220 with hair going from 0x8B5A2B to
// 0x563625, red is 107 * 86 / 139 = 66, green 66 * 54 / 90 = 40 and blue 32 * 37 / 43 = 28, which
// gives 0x42281C.
unsigned scaledLike(unsigned shade, unsigned from, unsigned to) {
  unsigned out = 0;
  for (int shift : {16, 8, 0}) {
    // At least 1, so that a zero channel does not divide by zero.
    const double f = std::max(1u, channel(from, shift));
    const double v = std::clamp(double(channel(shade, shift)) * double(channel(to, shift)) / f, 0.0, 255.0);
    out |= unsigned(v + 0.5) << shift;
  }
  return out;
}

// The recolourings registered with the library, the first client's null.
struct ClientColours {
  std::array<const Recolour*, kClientCount> recolour{};
};

bool isVoiceSound(std::string_view sound) {
  return sound == "giggle" || sound == "gasp" || sound == "splutter" || sound == "mm";
}

}  // namespace

Recolour clientRecolour(int n) {
  Recolour r;
  if (n < 1 || n > kClientCount) return r;
  const Client& a = first();
  const Client& c = kClients[size_t(n - 1)];
  r.name = c.name;
  if (n == 1) return r;
  r.swaps = {{a.skin, c.skin},   {a.skinShade, c.skinShade}, {a.skinLine, c.skinLine}, {a.hair, c.hair},
             {a.hairLight, c.hairLight}, {a.brow, c.brow}, {a.lip, c.lip}, {a.lipLine, c.lipLine},
             {a.iris, c.iris},   {a.irisRim, c.irisRim}};
  for (unsigned shade : kHairShades) r.swaps.push_back({shade, scaledLike(shade, a.hair, c.hair)});
  if (c.outline != a.outline) r.swaps.push_back({a.outline, c.outline});
  if (!c.faces.empty())
    for (const char* src : kClientFaceDrawings) r.files.push_back({src, clientFaceFile(c, src)});
  return r;
}

std::string clientFaceFile(const Client& c, std::string_view src) {
  std::string file(src);
  if (c.faces.empty() || !file.ends_with(".svg")) return file;
  // The suffix goes in before the four characters of the extension: brow1.svg becomes
  // brow1_ayo.svg.
  return file.substr(0, file.size() - 4) + "_" + std::string(c.faces) + ".svg";
}

void registerClients(GameRoot& root) {
  Library& library = root.library();
  ClientColours& colours = root.station<ClientColours>();
  for (int n = 2; n <= kClientCount; ++n) colours.recolour[size_t(n - 1)] = library.addRecolour(clientRecolour(n));
  for (int n = 1; n <= kClientCount; ++n)
    library.setSymbolRecolour(kClientPortraitSymbols[n - 1], colours.recolour[size_t(n - 1)]);
  chooseClient(root, 1);
}

void chooseClient(GameRoot& root, int n) {
  if (n < 1 || n > kClientCount) n = 1;
  root.client = n;
  const Recolour* r = root.station<ClientColours>().recolour[size_t(n - 1)];
  for (const char* symbol : kClientSymbols) root.library().setSymbolRecolour(symbol, r);
}

// root.client is a public field, so the number is clamped before it indexes kClients.
int chosenClient(const GameRoot& root) { return std::clamp(root.client, 1, kClientCount); }

std::string_view clientVoiceSuffix(const GameRoot& root, std::string_view sound) {
  return isVoiceSound(sound) ? kClients[size_t(chosenClient(root) - 1)].voice : std::string_view();
}

}  // namespace plum
