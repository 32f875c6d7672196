// Small clip classes placed in the content whose only behaviour is set on their first frame.

#include "GameRoot.h"
#include "Screens.h"

namespace plum {

void registerGenericClasses(GameRoot& root) {
  Library& lib = root.library();
  Stage& stage = root.stage();
  // A self-hiding clip: 4000 ms after it starts it hides itself, if it still exists.
  lib.registerClass("Symbol1copy3_35", [&stage](Clip& c) {
    c.setFrameAction(1, [&stage](Clip& self) {
      std::weak_ptr<Clip> weak = self.weak_from_this();
      stage.clock().after(4000, [weak] {
        if (auto s = weak.lock()) s->visible = false;
      });
    });
  });
  lib.registerClass("brimble_2_145_461", [](Clip& c) {
    c.setFrameAction(1, [](Clip& self) { self.mouseChildren = false; });
  });
  auto stopAndTakePointer = [](Clip& c) {
    c.setFrameAction(1, [](Clip& self) {
      self.stop();
      self.mouseChildren = false;
    });
  };
  lib.registerClass("brimble_2_170_73", stopAndTakePointer);
  lib.registerClass("brimble_2_187_79", stopAndTakePointer);  // the washing screen's carried item
  lib.registerClass("brimble_2_194_374", [](Clip& c) {
    c.setFrameAction(1, [](Clip& self) { self.mouseChildren = false; });
  });
}

}  // namespace plum
