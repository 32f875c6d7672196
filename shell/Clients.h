#pragma once
// The three clients the child may choose on the instructions screen. Each is the same figure,
// with the same tree of named clips, drawn in her own colours: her skin and its shade, her
// natural hair, brows, lips and eyes, swapped into the drawings' files as they are drawn
// (Recolour, platform/core/Symbol.h). Where her face is drawn (its outline and jaw, ears, nose,
// eyes, her own brows and lips) she has drawings of her own, over the same viewBoxes and with
// the same anchor points, so that every hair piece, make-up option and dress sits on her as on
// the first. The first client is drawn in the files' own colours and drawings and is the default
// of every run; the choice holds until the child makes another.

#include <array>
#include <string>
#include <string_view>

namespace plum {

class GameRoot;
class Library;
struct Recolour;

/// One client's look and voice; colours 0xRRGGBB.
struct Client {
  const char* name;
  unsigned skin, skinShade, skinLine;    // skin, its shade, the soft lines of nose and ears
  unsigned hair, hairLight;              // natural hair and its highlight
  unsigned brow;
  unsigned lip, lipLine;                 // her own lips, before any lip colour
  unsigned iris, irisRim;                // her own eyes, before any lens colour
  unsigned outline;                      // the figure's outlines: dark plum, darker on dark skin
  std::string_view voice;                // added to her voice sounds' names ("giggle" + voice)
  /// Her face drawings: each of kClientFaceDrawings drawn from the file of the same name with
  /// "_" and this before ".svg" ("head_calm_ayo.svg"); empty: the files themselves.
  std::string_view faces;
};

/// The clients, the first being the one the drawings are drawn for.
inline constexpr std::array<Client, 3> kClients{{
    {"Mina", 0xF2C9A0, 0xE0AE82, 0xCF9467, 0x8B5A2B, 0xB07A45, 0x6B4226, 0xE89C92, 0xA5575A, 0x8A5530, 0x5C3418,
     0x3D1F47, "", ""},
    // Deep brown skin; her dark hair is kept a little off black, so that every dye still shows.
    // Her outlines are the deepest plum, which keeps them 3.5 : 1 against her skin (the dark plum
    // would be 2.9 : 1 and fade where it runs over her shade).
    {"Ayo", 0x9A6442, 0x80502F, 0x5E3520, 0x563625, 0x7A5238, 0x2E1C14, 0xB96C6C, 0x7A383E, 0x4A2C18, 0x2A180C,
     0x2A1030, "-low", "ayo"},
    // A warm medium tone, auburn hair and green eyes.
    {"Lucia", 0xD9A272, 0xC2875A, 0xA66A3E, 0xA4471F, 0xC9683A, 0x7A3218, 0xD9877E, 0x9A4C4A, 0x4F8A3C, 0x2F5A22,
     0x3D1F47, "-high", "lucia"},
}};
inline constexpr int kClientCount = int(kClients.size());

/// The symbols drawn in the chosen client's colours: the figure and the washing figure, and what
/// shows her hair or her face beside them (the colour screen's locks, the brush laid on her hair,
/// the snipped bits, the brows' category on the make-up panel).
inline constexpr const char* kClientSymbols[] = {"ClientFigure", "WashingFigure", "SwatchLock",
                                                 "DryerPanel",   "Snip",          "Icon_cat_brow"};

/// The drawings where the face is drawn, which each client but the first draws from her own files
/// (Client::faces). Each of her files covers the same viewBox as the one it stands for.
inline constexpr const char* kClientFaceDrawings[] = {
    "figure/head/chin.svg",         "figure/head/chin_tilt.svg",     "figure/head/eye_whites.svg",
    "figure/head/head_calm.svg",    "figure/head/head_eek.svg",      "figure/head/head_happy.svg",
    "figure/head/head_makeup.svg",  "figure/head/head_makeup_tilt.svg", "items/face/brow1.svg",
    "items/face/lip1.svg",          "washing/face_calm.svg",         "washing/face_happy.svg",
};

/// The file client `c` draws instead of the face drawing `src` (its own name when she has none).
std::string clientFaceFile(const Client& c, std::string_view src);
/// The portrait of client n (1..3) on the instructions screen: "ClientPortrait1" ...
inline constexpr const char* kClientPortraitSymbols[] = {"ClientPortrait1", "ClientPortrait2", "ClientPortrait3"};

/// The recolouring of client `n` (1..3): the swaps from the first client's colours to hers.
/// None for the first client, who is drawn in the files' own colours.
Recolour clientRecolour(int n);

/// Registers the clients' recolourings with the library, the portraits in their clients'
/// colours, and the default client (the first) as the chosen one. Run once, at launch.
void registerClients(GameRoot& root);

/// Makes client `n` the chosen one: the figures made from now on are drawn in her colours and
/// speak with her voice. A number outside 1..3 chooses the first.
void chooseClient(GameRoot& root, int n);

/// The chosen client (1..3).
int chosenClient(const GameRoot& root);

/// What the chosen client's voice adds to the name of the voice sound `sound` ("giggle", "gasp",
/// "splutter", "mm"): "-low" makes "giggle-low". Empty for the first client and for other sounds.
std::string_view clientVoiceSuffix(const GameRoot& root, std::string_view sound);

}  // namespace plum
