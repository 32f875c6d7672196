#include "ToolTray.h"

#include <string>

#include "FirstVisit.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr const char* kDropZones[] = {"hitter_mc/hitt1", "hitter_mc/hitt2", "hitter_mc/hitt3"};

// The head looks nervous at the scissors and happy at everything else; 0 leaves it alone.
struct TrayTool {
  const char* icon;
  int frame;  // the dragged tool's
  int head;
};
constexpr TrayTool kTray[] = {
    {"icons0_mc", kToolDryer, 0},
    {"icons1_mc", toolFrame(Tool::Curler), 3},
    {"icons2_mc", toolFrame(Tool::Wrap), 3},
    {"icons3_mc", toolFrame(Tool::Waver), 3},
    {"icons4_mc", toolFrame(Tool::Brush), 3},
    {"icons5_mc", toolFrame(Tool::Cutter), 2},
};

// The tray icon classes, one per icon, all alike.
constexpr const char* kIconClasses[] = {"brimble_2_370_436", "brimble_2_396_428", "brimble_2_397_416",
                                        "brimble_2_400_422", "brimble_2_402_424", "brimble_2_403_431"};
constexpr const char* kToolClass = "brimble_2_188_454";
constexpr const char* kSnipClass = "brimble_2_614_458";
constexpr int kSnipFrames = 20;

}  // namespace

bool toolTouches(GameRoot& root, std::string_view path) {
  Clip* hit = root.find(kToolHitArea);
  Clip* other = root.find(path);
  return hit && other && hit->hitTestObject(*other);
}

void parkTool(GameRoot& root, double x) {
  Clip* tool = root.find(kTool);
  if (!tool) return;
  tool->showFrame(kToolParked);
  tool->x = x;
  root.stage().stopDrag();
}

void followTool(GameRoot& root) {
  Clip* tool = root.find(kTool);
  // Without a tool in hand (or before the first frame has a hit area) the pointer stays as it is.
  if (!tool || tool->currentFrame() == kToolParked || !root.find(kToolHitArea)) return;
  bool overButton = toolTouches(root, "moregames") || toolTouches(root, "snd_mc");
  if (overButton) root.stage().showCursor();
  else root.stage().hideCursor();
  tool->visible = !overButton;
}

void putToolBack(GameRoot& root) {
  int frame = root.frameAt(kTool);
  if (frame == kToolParked || frame == kToolDryer || frame == 0) return;
  // The brush cannot go back while the whole-hair step waits for it.
  if (root.frameAt("dreammc") == 2) return;
  bool overZone = false;
  for (const char* zone : kDropZones) overZone = overZone || toolTouches(root, zone);
  if (!overZone) return;
  root.sound().rollsound();
  root.stage().showCursor();
  root.showFrame(kFigureHead, 1);
  root.showFrame("hitter_mc", 1);
  for (const char* icon : kStylingIcons) root.showFrame(icon, 1);
  parkTool(root, kParkedX);
}

void pickUpTool(GameRoot& root, std::string_view target) {
  for (const TrayTool& t : kTray) {
    if (target != t.icon || root.frameAt(t.icon) != 1) continue;
    root.sound().rollsound();
    root.playthrough.lval = 0;
    root.playthrough.rval = 0;
    root.stage().hideCursor();
    if (t.frame == kToolDryer) {
      root.showFrame("dreammc", 1);  // the drying bar comes into view
    } else {
      // On the first visit the brush is the one tool on offer after drying: taking it arms the
      // whole-hair step.
      if (t.frame == toolFrame(Tool::Brush) && root.frameAt("icons1_mc") == 2) {
        root.showFrame(kHintArrow, kArrowForBrush);
        root.showFrame("dreammc", 2);
      }
      root.showFrame(kFigureHead, t.head);
      root.showFrame("hitter_mc", 2);
    }
    root.showFrame(t.icon, 2);
    if (Clip* tool = root.find(kTool)) {
      tool->showFrame(t.frame);
      root.stage().startDrag(*tool);
    }
    return;
  }
}

void registerToolTrayClasses(GameRoot& root) {
  Library& lib = root.library();
  for (const char* name : kIconClasses)
    lib.registerClass(name, [](Clip& clip) {
      clip.setFrameAction(1, [](Clip& self) {
        self.stop();
        self.mouseChildren = false;
        self.buttonMode = true;
      });
      clip.setFrameAction(2, [](Clip& self) { self.buttonMode = false; });
    });
  lib.registerClass(kToolClass, [&root](Clip& clip) {
    clip.setFrameAction(1, [](Clip& self) {
      self.stop();
      // The tool itself takes every press and release made through it.
      self.mouseChildren = false;
    });
    clip.setFrameAction(kToolParked, [&root](Clip&) { root.sound().stopDryer(); });
    clip.setFrameAction(kToolDryer, [&root](Clip&) { root.sound().dryersound(); });
  });
  lib.registerClass(kSnipClass, [](Clip& clip) {
    clip.setFrameAction(kSnipFrames, [](Clip& self) {
      self.stop();
      if (Clip* tool = self.parent()) tool->showFrame(toolFrame(Tool::Cutter));
    });
  });
}

}  // namespace plum
