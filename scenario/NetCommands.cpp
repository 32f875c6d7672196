// The scenario commands and checks of the network and the ads: the runner's own HTTP server on
// 127.0.0.1 with what it answers, the wait for the network, and the scripted ad client.
//
// On the desktop the server is a real one on the loopback address, reached by the curl client.
// Where there are no sockets and no threads (WebAssembly under node, whose event loop cannot turn
// while the runner waits), it is the in-process server, reached by the in-process client with
// the same time-outs, limits and faults; time on its wire is the client's clock, which `netwait`
// moves on, so its 10 s bound counts on that clock too.
//
// The server comes up at the first network command or at `start`, whichever is first, and lives
// for the whole file. Unless the scenario set them, it is the settings host and the web host, and
// `$HOST` stands for its address ("http://127.0.0.1:PORT") in every command after that.
//
// Answers reach the game only inside `netwait`, so a scenario's game clock never depends on how
// quickly the network answered. Ad events reach it between display frames, like the window's.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ScenarioContext.h"
#include "platform/image/TestPictures.h"
#ifdef PLUM_SCENARIO_DESKTOP
#include "platform/net/LoopbackServer.h"
#endif

namespace plum {

#ifdef PLUM_SCENARIO_DESKTOP
using ScenarioServer = LoopbackServer;
#else
using ScenarioServer = InProcessServer;
#endif

struct NetScenario {
  ScenarioServer server;
  bool deliveryHooked = false;
};

namespace {

using When = ScenarioCommand::When;
using Answer = ServedAnswer;

constexpr double kNetwaitMs = 10000;
constexpr int kNetwaitSliceMs = 20;
constexpr int kMaxImageSide = 4096;

// The file's server, started on first use; null (after reporting) when no port could be had.
ScenarioServer* server(ScenarioContext& ctx, int line) {
  if (!ctx.net) {
    ctx.net = std::make_shared<NetScenario>();
    if (ctx.net->server.running()) ctx.expansions.push_back({"$HOST", ctx.net->server.base()});
  }
  if (!ctx.net->server.running()) {
    ctx.fail(line, "the loopback server on 127.0.0.1", "none could be started");
    ctx.abandon();
    return nullptr;
  }
  return &ctx.net->server;
}

// A word of the command with $HOST in it replaced: the first network command of a file runs
// before the runner knew the address.
std::string word(ScenarioContext& ctx, const Command& c, size_t i) {
  std::string s = ctx.value(c.words[i]);
  for (const auto& [w, value] : ctx.expansions)
    for (size_t at = s.find(w); at != std::string::npos; at = s.find(w, at + value.size())) s.replace(at, w.size(), value);
  return s;
}

bool pathWord(ScenarioContext& ctx, const Command& c, std::string& path) {
  path = word(ctx, c, 1);
  if (!path.empty() && path[0] == '/') return true;
  ctx.fail(c.line, c.words[0].text + " to get a path beginning with /", "\"" + path + "\"");
  return false;
}

std::string contentTypeOf(const std::string& file) {
  std::string ext = std::filesystem::path(file).extension().string();
  for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".xml") return "text/xml";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// serve, serve-file, serve-image, serve-jpeg, serve-status, serve-hang, serve-reset: what GET
// PATH answers.
void serve(ScenarioContext& ctx, const Command& c) {
  ScenarioServer* s = server(ctx, c.line);
  std::string path;
  if (!s || !pathWord(ctx, c, path)) return;
  const std::string& cmd = c.words[0].text;
  Answer a;
  if (cmd == "serve") {
    a.body = word(ctx, c, 2);
  } else if (cmd == "serve-file") {
    std::filesystem::path file = std::filesystem::path(ctx.file()).parent_path() / word(ctx, c, 2);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) return ctx.fail(c.line, "a file to serve at " + file.string(), "it cannot be read");
    a.body = bytes.str();
    a.contentType = contentTypeOf(file.string());
  } else if (cmd == "serve-image") {
    double w = 0, h = 0;
    if (!ctx.number(c, 2, w) || !ctx.number(c, 3, h)) return;
    // Optional: a colour RRGGBB and the word transparent-corners, in any order.
    PngLook look;
    for (size_t i = 4; i < c.words.size(); ++i) {
      std::string extra = word(ctx, c, i);
      unsigned colour = 0;
      if (extra == "transparent-corners") look.transparentCorners = true;
      else if (extra.size() == 6 && std::sscanf(extra.c_str(), "%6x", &colour) == 1) look.colour = colour;
      else return ctx.fail(c.line, "a colour RRGGBB or transparent-corners", "\"" + extra + "\"");
    }
    a.body = makePng(int(w), int(h), look);
    if (a.body.empty())
      return ctx.fail(c.line, "an image size from 1 to " + std::to_string(kMaxImageSide), word(ctx, c, 2) + " x " + word(ctx, c, 3));
    a.contentType = "image/png";
  } else if (cmd == "serve-jpeg") {
    // serve-jpeg PATH W H [SCANS | claiming]: a progressive JPEG (in SCANS scans, or the
    // standard ten), or a 64 x 64 JPEG whose header claims W x H.
    double w = 0, h = 0, scans = 0;
    if (!ctx.number(c, 2, w) || !ctx.number(c, 3, h)) return;
    if (w < 1 || h < 1 || w > 65535 || h > 65535)
      return ctx.fail(c.line, "a JPEG size from 1 to 65535", word(ctx, c, 2) + " x " + word(ctx, c, 3));
    std::string extra = c.words.size() > 4 ? word(ctx, c, 4) : "";
    if (extra == "claiming") {
      a.body = makeJpegClaiming(int(w), int(h));
    } else {
      if (!extra.empty() && !parseScenarioNumber(extra, scans))
        return ctx.fail(c.line, "a number of scans or the word claiming", "\"" + extra + "\"");
      if (w > kMaxImageSide || h > kMaxImageSide)
        return ctx.fail(c.line, "an image size from 1 to " + std::to_string(kMaxImageSide), word(ctx, c, 2) + " x " + word(ctx, c, 3));
      a.body = makeProgressiveJpeg(int(w), int(h), int(scans));
    }
    a.contentType = "image/jpeg";
  } else if (cmd == "serve-status") {
    double code = 0;
    if (!ctx.number(c, 2, code)) return;
    if (code < 100 || code > 599) return ctx.fail(c.line, "a status from 100 to 599", word(ctx, c, 2));
    a.status = int(code);
    a.body = word(ctx, c, 3);
    // A redirect goes where its text says.
    if (a.status >= 300 && a.status < 400) a.location = a.body;
  } else if (cmd == "serve-hang") {
    a.kind = Answer::Kind::Hang;
  } else if (cmd == "serve-reset") {
    a.kind = Answer::Kind::Reset;
  }
  s->answer(path, std::move(a));
}

void serveDelay(ScenarioContext& ctx, const Command& c) {
  ScenarioServer* s = server(ctx, c.line);
  std::string path;
  double ms = 0;
  if (!s || !pathWord(ctx, c, path) || !ctx.number(c, 2, ms)) return;
  s->delay(path, ms);
}

void netwait(ScenarioContext& ctx, const Command& c) {
  // Real time passes, the game clock does not: answers are handed over, and whatever they start
  // (a picture the feed names) is waited for too.
  // Downloaded pictures are decoded off the game's thread: their results are handed over here
  // too, and waited for like answers.
  auto& http = ctx.devices().http;
  PictureDecoder& pictures = ctx.devices().pictures;
  auto realNow = [] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  const double realDeadline = realNow() + kNetwaitMs;
#ifdef PLUM_SCENARIO_DESKTOP
  auto wireNow = realNow;
#else
  // The in-process wire's clock; real time bounds the wait as well, should the game's handlers
  // keep asking for answers that come at once.
  auto wireNow = [&http] { return http.now(); };
#endif
  const double wireDeadline = wireNow() + kNetwaitMs;
  for (;;) {
    http.pump();
    pictures.pump();
    if (http.inFlight() == 0 && pictures.pending() == 0) return;
    if (wireNow() >= wireDeadline || realNow() >= realDeadline)
      return ctx.fail(c.line, "the network quiet within 10 s",
                      std::to_string(http.inFlight()) + " requests in flight, " + std::to_string(pictures.pending()) +
                          " pictures decoding");
    if (http.inFlight() > 0)
      http.waitForActivity(kNetwaitSliceMs);
    else
      pictures.waitForResult(kNetwaitSliceMs);
  }
}

// ad banner W H | banner-fail | interstitial-ready | interstitial-fail | dismiss interstitial|other
// | refuse-visibility yes|no
void ad(ScenarioContext& ctx, const Command& c) {
  ScriptedAdClient& ads = ctx.devices().ads;
  const std::string what = c.words[1].text;
  size_t args = c.words.size() - 2;
  auto need = [&](size_t n, const char* form) {
    if (args == n) return true;
    ctx.fail(c.line, std::string("ad ") + form, "ad " + what + " with " + std::to_string(args) + " more words");
    return false;
  };
  auto happened = [&](bool ok, const char* why) {
    if (!ok) ctx.fail(c.line, "ad " + what + " " + why, "the game did not ask for it");
  };
  if (what == "banner") {
    double w = 0, h = 0;
    if (!need(2, "banner W H") || !ctx.number(c, 2, w) || !ctx.number(c, 3, h)) return;
    happened(ads.scriptBanner(int(w), int(h)), "after the game asked for the banner");
  } else if (what == "banner-fail") {
    if (need(0, "banner-fail")) happened(ads.scriptBannerFailure(), "after the game asked for the banner");
  } else if (what == "interstitial-ready") {
    if (need(0, "interstitial-ready")) happened(ads.scriptInterstitialReady(), "while a load is outstanding");
  } else if (what == "interstitial-fail") {
    if (need(0, "interstitial-fail")) happened(ads.scriptInterstitialFailure(), "while a load is outstanding");
  } else if (what == "dismiss") {
    if (!need(1, "dismiss interstitial|other")) return;
    const std::string& which = c.words[2].text;
    if (which != "interstitial" && which != "other")
      return ctx.fail(c.line, "ad dismiss interstitial|other", "ad dismiss " + which);
    if (!ads.scriptDismiss(which == "interstitial"))
      ctx.fail(c.line, "an interstitial on screen to dismiss", "none shown");
  } else if (what == "refuse-visibility") {
    if (!need(1, "refuse-visibility yes|no")) return;
    const std::string& yn = c.words[2].text;
    if (yn != "yes" && yn != "no") return ctx.fail(c.line, "ad refuse-visibility yes|no", "ad refuse-visibility " + yn);
    ads.scriptRefuseVisibility(yn == "yes");
  } else {
    ctx.fail(c.line, "ad banner|banner-fail|interstitial-ready|interstitial-fail|dismiss|refuse-visibility", "ad " + what);
  }
}

// Every start: the file's server is the settings and web host unless the scenario gave its own
// (an empty web host included), the scripted client measures on the scenario's screen, and ad
// events come between frames.
void beforeGame(ScenarioContext& ctx) {
  ScenarioServer* s = server(ctx, 0);
  if (!s) return;
  if (!ctx.settingsGiven.count("settingsHost")) ctx.settings.settingsHost = s->base();
  if (!ctx.settingsGiven.count("webHost")) ctx.settings.webHost = s->base();
#ifndef PLUM_SCENARIO_DESKTOP
  ctx.devices().http.serveFrom(s);
#endif
  ctx.devices().ads.screen = {ctx.screenWidth, ctx.screenHeight};
  if (ctx.net->deliveryHooked) return;
  ctx.net->deliveryHooked = true;
  ctx.beforeLaunch.push_back([](ScenarioContext& ctx) {
    ScriptedAdClient& ads = ctx.devices().ads;
    // Timers run before the frame of the same moment: events come just before each frame.
    ctx.game()->stage.clock().every(1000.0 / Clock::kFrameRate, [&ads] { ads.deliverEvents(); });
  });
}

void requested(ScenarioContext& ctx, const Command& c) {
  ScenarioServer* s = server(ctx, c.line);
  if (!s) return;
  std::string path = word(ctx, c, 2);
  double n = 0;
  if (!parseScenarioNumber(ctx.value(c.words[3]), n))
    return ctx.fail(c.line, "requested " + path + " as a number", "\"" + c.words[3].text + "\"");
  size_t got = s->requests(path);
  if (got != size_t(n)) ctx.fail(c.line, "requested " + path + " " + ctx.value(c.words[3]), std::to_string(got));
}

void banner(ScenarioContext& ctx, const Command& c) {
  const std::string& want = c.words[2].text;
  std::string got = ctx.devices().ads.bannerShown() ? "shown" : "hidden";
  if (want != "shown" && want != "hidden") return ctx.fail(c.line, "banner shown|hidden", "banner " + want);
  if (got != want) ctx.fail(c.line, "banner " + want, got);
}

void adCalls(ScenarioContext& ctx, const Command& c) {
  const std::string& call = c.words[2].text;
  bool known = false;
  for (const char* name : ScriptedAdClient::kCallNames) known = known || call == name;
  if (!known) return ctx.fail(c.line, "ad start|load|ready|showInterstitial|showBanner|setVisible N", "ad " + call);
  double n = 0;
  if (!parseScenarioNumber(ctx.value(c.words[3]), n))
    return ctx.fail(c.line, "ad " + call + " as a number", "\"" + c.words[3].text + "\"");
  int got = ctx.devices().ads.calls(call);
  if (got != int(n)) ctx.fail(c.line, "ad " + call + " " + ctx.value(c.words[3]), std::to_string(got));
}

}  // namespace

void addNetCommands(ScenarioTables& t) {
  auto& cmds = t.commands;
  cmds.push_back({"serve", 2, 2, When::Any, serve});
  cmds.push_back({"serve-file", 2, 2, When::Any, serve});
  cmds.push_back({"serve-image", 3, 5, When::Any, serve});
  cmds.push_back({"serve-jpeg", 3, 4, When::Any, serve});
  cmds.push_back({"serve-status", 3, 3, When::Any, serve});
  cmds.push_back({"serve-hang", 1, 1, When::Any, serve});
  cmds.push_back({"serve-reset", 1, 1, When::Any, serve});
  cmds.push_back({"serve-delay", 2, 2, When::Any, serveDelay});
  cmds.push_back({"netwait", 0, 0, When::Started, netwait});
  cmds.push_back({"ad", 1, 3, When::Started, ad});
  t.checks.push_back({"requested", 2, requested});
  t.checks.push_back({"banner", 1, banner});
  t.checks.push_back({"ad", 2, adCalls});
  t.startHooks.push_back(beforeGame);
}

}  // namespace plum
