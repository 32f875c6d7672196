// Plum Twist: the window build. With --scenario it hands over to the scenario runner, a program
// of its own beside the game's binary, so that the game carries none of it.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Stations.h"
#include "app/WarmOverlays.h"
#include "platform/ads/HouseAdLayer.h"
#include "platform/desktop/DesktopAlbum.h"
#include "platform/desktop/DesktopSaver.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/render/ClipPainter.h"
#include "platform/render/RasterMemory.h"
#include "platform/sdl/DesktopServices.h"
#include "platform/sdl/SdlMixerAudio.h"
#include "platform/sdl/Window.h"
#include "shell/Game.h"

namespace {

int play() {
  using namespace plum;
  render::keepRastersInOwnMappings();
  Renderer renderer(contentDir() / "art");
  // SDL_mixer and the device are opened after the first frame is shown; the sounds are then made
  // on the player's worker, the music first, and the music the title asked for begins once it is
  // made. Nothing waits for it.
  SdlMixerAudio audio(SdlMixerAudio::OpenAt::Later);
  loadSounds(audio);
  GameWindow window(renderer);
  if (!window.open()) {
    std::cerr << "plum-twist: cannot open a window: " << window.error() << "\n";
    return 1;
  }
  DesktopLinks links;
  DesktopSaver saver;
  DesktopExit exit;
  RendererPainter painter(renderer);
  CurlHttpClient http;
  // The feeds the title asks for start after the first frame is shown: libcurl and what it loads
  // are opened then, not before it.
  http.holdRequests(true);
  PictureDecoder pictures;
  // The album in the game's data folder; with no home to keep it in, it lasts for this run only.
  std::filesystem::path albumFolder = albumDir();
  std::unique_ptr<AlbumStore> album;
  if (albumFolder.empty()) album = std::make_unique<MemoryAlbum>();
  else album = std::make_unique<DesktopAlbum>(albumFolder);
  // On the desktop the ads are our own: the banner and the card promote the maker's games.
  HouseAdClient ads(links, publisherSearchLink(Settings{}.publisherName));
  Game game(gameStations(), Devices{audio, links, saver, exit, painter, http, ads, pictures, *album}, Settings{},
            std::random_device{}());
  LoadReport report = loadContent(game.library);
  for (const auto& e : report.errors) std::cerr << "plum-twist: content: " << e << "\n";
  ads.attach(game.library);
  // Each screen's art is made in idle passes while the screen before it shows.
  game.root.setArtPreparer(&window);
  if (!game.root.launch()) {
    std::cerr << "plum-twist: the content has no GameRoot\n";
    return 1;
  }
  warmOverlays(renderer, game.root, window.pixelWidth(), window.pixelHeight());
  // Between frames: sounds made since the last frame are taken in, open save dialogs are looked
  // at, and the network moves on (from the second pass on: the first frame has been sent, and the
  // sound device and the network's library are opened then).
  window.loop().addBetweenFrames([&audio, &saver, &http, &pictures, passes = 0]() mutable {
    if (++passes == 2) {
      audio.open();
      http.holdRequests(false);
    }
    audio.pump();
    saver.poll();
    http.pump();
    pictures.pump();
  });
  // When a frame leaves time over and no art is queued: the end screen's saved picture, then the
  // album's looks checked one a slice, so that its first opening only lists them.
  window.setIdleWork([&painter, &album] { return painter.prepareNext() || album->checkAhead(); });
  HouseAdLayer adLayer(ads);
  window.loop().setOverlay(&adLayer);
  window.run(game.stage);
  audio.stopAll();
  return 0;
}

// The runner is found only in the folder of the running binary (never on PATH), and the files
// are handed to it as its arguments, word for word: no shell reads them. Returns only when it
// cannot be started, with the runner's status for a run that could not begin.
int handOverToScenarioRunner(char** files) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::cerr << "plum-twist: --scenario: cannot tell where this program is: " << ec.message() << "\n";
    return 2;
  }
  const std::string runner = (self.parent_path() / "plum-scenarios").string();
  std::vector<char*> argv{const_cast<char*>("plum-scenarios")};
  for (char** f = files; *f; ++f) argv.push_back(*f);
  argv.push_back(nullptr);
  std::cout.flush();
  execv(runner.c_str(), argv.data());
  std::cerr << "plum-twist: --scenario: cannot start the scenario runner " << runner << ": " << std::strerror(errno)
            << " (it is built beside the game, and installed with `cmake --install BUILD --component scenarios`)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--scenario") return handOverToScenarioRunner(argv + 2);
  if (!args.empty()) {
    std::cerr << "usage: plum-twist [--scenario FILE...]\n";
    return 2;
  }
  return play();
}
