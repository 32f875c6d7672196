#include "Album.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/StageSize.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr const char* kAlbum = "albumMC_mc";
constexpr const char* kAlbumButton = "albumBtn";
constexpr int kPageFrame = 1;
constexpr int kLargeFrame = 2;
// The six looks of a page, newest first, left to right and then the next row.
constexpr const char* kSlots[] = {"look1_mc", "look2_mc", "look3_mc", "look4_mc", "look5_mc", "look6_mc"};
constexpr int kPerPage = int(std::size(kSlots));
constexpr const char* kLarge = "bigLook_mc";
constexpr const char* kEmpty = "emptyMC_mc";
constexpr const char* kPrev = "prevBtn";
constexpr const char* kNext = "nextBtn";
constexpr const char* kClose = "closeBtn";
constexpr const char* kRing = "ring_mc";
constexpr const char* kPictureHolder = "pic_mc";
constexpr const char* kPicture = "lookPicture";

// A look on the page is 168 x 126 units, one large 600 x 450. Pictures are decoded at twice the
// page's size, so they stay sharp on a large screen, and at the saved size for the large one.
struct PictureSpot {
  int width, height;  // as decoded
  double scale;
};
constexpr PictureSpot kOnPage{336, 252, 0.5};
constexpr PictureSpot kShownLarge{kStageWidth, kStageHeight, 0.75};

// The hold that takes a look out: the ring's 12 steps of 250 ms.
constexpr double kHoldStepMs = 250;
constexpr int kHoldSteps = 12;
// A press that travels this far sideways is a swipe; one that travels farther than a tap's
// wobble before 3 seconds is not a hold.
constexpr double kSwipeUnits = 60;
constexpr double kWobbleUnits = 24;
// A press let go later than this was a hold begun and given up, not a tap.
constexpr double kTapMs = 700;

// What the open album shows and the press under way; nothing of it outlives the run.
struct AlbumView {
  std::vector<LookId> looks;  // newest first, as the store listed them
  int page = 0;
  int large = -1;  // the look shown large, an index into `looks`; -1 on the page
  std::vector<PictureDecoder::Ticket> decoding;
  // The press under way: where it began, on which part, and its hold.
  bool pressed = false;
  Point pressAt;
  double pressedAtMs = 0;
  std::string pressedOn;
  Clock::TimerId hold = 0;
  int holdSteps = 0;
};

AlbumView& view(GameRoot& root) { return root.station<AlbumView>(); }
Clip* album(GameRoot& root) { return root.find(kAlbum); }
bool isOpen(GameRoot& root) {
  Clip* a = album(root);
  return a && a->visible;
}

int pages(const AlbumView& v) { return std::max(1, (int(v.looks.size()) + kPerPage - 1) / kPerPage); }

void dropDecodes(GameRoot& root) {
  for (auto t : view(root).decoding) root.devices().pictures.cancel(t);
  view(root).decoding.clear();
}

void clearPicture(Clip& look) {
  if (Clip* holder = look.child(kPictureHolder))
    for (auto& c : holder->childrenSnapshot()) holder->removeChild(c.get());
}

// Asks for a look's picture; it goes into the holder at `path` below the album when it is
// decoded, unless the album has moved on. A look that cannot be read or decoded stays blank.
void showPicture(GameRoot& root, const std::string& path, LookId id, const PictureSpot& spot) {
  std::vector<uint8_t> jpeg = root.devices().album.read(id);
  if (jpeg.empty()) return;
  auto ticket = root.devices().pictures.decode(
      std::move(jpeg), PictureFit::scaleInto(spot.width, spot.height),
      [&root, path, spot](std::optional<Bitmap> picture, const std::string&) {
        Clip* look = album(root) ? album(root)->find(path) : nullptr;
        if (!picture || !look) return;
        clearPicture(*look);
        Clip* holder = look->child(kPictureHolder);
        if (!holder) return;
        auto clip = std::make_shared<Clip>(root.library(), nullptr);
        clip->setName(kPicture);
        clip->setBitmap(std::make_shared<const Bitmap>(std::move(*picture)));
        clip->scaleX = clip->scaleY = spot.scale;
        holder->addChild(clip);
      });
  view(root).decoding.push_back(ticket);
}

// Shows what the view says: the page with its looks, or one look large.
void refresh(GameRoot& root) {
  Clip* a = album(root);
  if (!a) return;
  AlbumView& v = view(root);
  dropDecodes(root);
  if (v.large >= int(v.looks.size())) v.large = int(v.looks.size()) - 1;
  v.page = std::clamp(v.page, 0, pages(v) - 1);
  a->showFrame(v.large >= 0 ? kLargeFrame : kPageFrame);
  if (v.large >= 0) {
    if (Clip* holder = a->child(kLarge)) {
      holder->mouseChildren = false;
      clearPicture(*holder);
      showPicture(root, kLarge, v.looks[size_t(v.large)], kShownLarge);
    }
  } else {
    for (int i = 0; i < kPerPage; ++i) {
      Clip* slot = a->child(kSlots[i]);
      if (!slot) continue;
      size_t index = size_t(v.page * kPerPage + i);
      slot->mouseChildren = false;
      slot->visible = index < v.looks.size();
      clearPicture(*slot);
      if (slot->visible) showPicture(root, kSlots[i], v.looks[index], kOnPage);
    }
    root.setVisible(std::string(kAlbum) + "/" + kEmpty, v.looks.empty());
  }
  // The arrows show only where there is somewhere to go.
  bool more = v.large >= 0 ? v.looks.size() > 1 : pages(v) > 1;
  root.setVisible(std::string(kAlbum) + "/" + kPrev, more);
  root.setVisible(std::string(kAlbum) + "/" + kNext, more);
}

// One step through the album: a page on the page view, a look when one is large; round the end.
void turn(GameRoot& root, int by) {
  AlbumView& v = view(root);
  if (v.large >= 0) {
    int n = int(v.looks.size());
    if (n < 2) return;
    v.large = ((v.large + by) % n + n) % n;
  } else {
    int n = pages(v);
    if (n < 2) return;
    v.page = ((v.page + by) % n + n) % n;
  }
  root.sound().rollsound1();
  refresh(root);
}

Clip* ringOf(GameRoot& root, const std::string& part) {
  Clip* a = album(root);
  Clip* holder = a ? a->child(part) : nullptr;
  return holder ? holder->child(kRing) : nullptr;
}

void endHold(GameRoot& root) {
  AlbumView& v = view(root);
  if (v.hold) root.stage().clock().cancel(v.hold);
  v.hold = 0;
  v.holdSteps = 0;
  if (Clip* ring = ringOf(root, v.pressedOn)) ring->visible = false;
}

// The look a part of the album shows: its index in `looks`, or -1.
int lookOn(GameRoot& root, const std::string& part) {
  AlbumView& v = view(root);
  if (part == kLarge) return v.large;
  for (int i = 0; i < kPerPage; ++i)
    if (part == kSlots[i]) {
      int index = v.page * kPerPage + i;
      return index < int(v.looks.size()) ? index : -1;
    }
  return -1;
}

// The hold has lasted 3 seconds: the look goes from the store and from the album.
void takeOut(GameRoot& root, int index) {
  AlbumView& v = view(root);
  endHold(root);
  v.pressed = false;
  if (index < 0 || index >= int(v.looks.size())) return;
  root.devices().album.remove(v.looks[size_t(index)]);
  v.looks = root.devices().album.looks();
  root.sound().rollsound1();
  if (v.large >= 0 && v.looks.empty()) v.large = -1;
  refresh(root);
}

void startHold(GameRoot& root, const std::string& part) {
  AlbumView& v = view(root);
  int index = lookOn(root, part);
  if (index < 0) return;
  Clip* ring = ringOf(root, part);
  if (ring) {
    ring->showFrame(1);
    ring->visible = true;
  }
  v.hold = root.stage().clock().every(kHoldStepMs, [&root, part, index] {
    AlbumView& v = view(root);
    ++v.holdSteps;
    if (Clip* ring = ringOf(root, part)) ring->showFrame(v.holdSteps + 1);
    if (v.holdSteps >= kHoldSteps) takeOut(root, index);
  });
}

// The album's own part under the pointer: the name of its child that holds the target.
std::string partOf(GameRoot& root, const PointerEvent& e) {
  Clip* a = album(root);
  for (Clip* c = e.target; c && a; c = c->parent())
    if (c->parent() == a) return c->name();
  return {};
}

void onPress(GameRoot& root, const PointerEvent& e) {
  AlbumView& v = view(root);
  endHold(root);
  v.pressed = true;
  v.pressAt = e.stage;
  v.pressedAtMs = root.stage().clock().now();
  v.pressedOn = partOf(root, e);
  startHold(root, v.pressedOn);
}

void onMove(GameRoot& root, const PointerEvent& e) {
  AlbumView& v = view(root);
  if (!v.pressed || !v.hold) return;
  if (std::hypot(e.stage.x - v.pressAt.x, e.stage.y - v.pressAt.y) > kWobbleUnits) endHold(root);
}

void closeLarge(GameRoot& root) {
  AlbumView& v = view(root);
  v.page = v.large / kPerPage;
  v.large = -1;
  refresh(root);
}

void onRelease(GameRoot& root, const PointerEvent& e) {
  AlbumView& v = view(root);
  if (!v.pressed) return;  // the press took a look out, or began outside the album
  v.pressed = false;
  endHold(root);
  double dx = e.stage.x - v.pressAt.x;
  if (std::fabs(dx) >= kSwipeUnits && std::fabs(dx) > std::fabs(e.stage.y - v.pressAt.y)) {
    // A swipe to the left brings the next page, or the next look, as a page turned by a finger.
    turn(root, dx < 0 ? 1 : -1);
    return;
  }
  std::string part = partOf(root, e);
  if (part.empty() || part != v.pressedOn || root.stage().clock().now() - v.pressedAtMs > kTapMs) return;
  if (part == kPrev) return turn(root, -1);
  if (part == kNext) return turn(root, 1);
  if (part == kClose) {
    root.sound().rollsound1();
    if (v.large >= 0) closeLarge(root);
    else closeAlbum(root);
    return;
  }
  if (part == kLarge) {
    root.sound().rollsound1();
    return closeLarge(root);
  }
  if (int index = lookOn(root, part); index >= 0) {
    root.sound().rollsound1();
    v.large = index;
    refresh(root);
  }
}

void openAlbum(GameRoot& root) {
  Clip* a = album(root);
  if (!a) return;
  root.sound().rollsound1();
  AlbumView& v = view(root);
  v = AlbumView{};
  v.looks = root.devices().album.looks();
  a->visible = true;
  // Every press on the album is the album's, whatever lies beneath.
  a->addHandler(PointerEventType::Press, "albumPress", [&root](const PointerEvent& e) { onPress(root, e); });
  a->addHandler(PointerEventType::Move, "albumMove", [&root](const PointerEvent& e) { onMove(root, e); });
  a->addHandler(PointerEventType::Release, "albumRelease", [&root](const PointerEvent& e) { onRelease(root, e); });
  refresh(root);
}

}  // namespace

void wireAlbum(GameRoot& root) {
  // A new title showing makes a new album clip; whatever the last one was doing is over.
  endHold(root);
  dropDecodes(root);
  view(root) = AlbumView{};
  root.setVisible(kAlbum, false);
  if (Clip* b = root.find(kAlbumButton))
    b->addHandler(PointerEventType::Click, "openAlbum", [&root](const PointerEvent&) { openAlbum(root); });
  root.wireRollOver(kAlbumButton);
}

bool closeAlbum(GameRoot& root) {
  if (!isOpen(root)) return false;
  endHold(root);
  dropDecodes(root);
  view(root) = AlbumView{};
  for (const char* slot : kSlots)
    if (Clip* s = root.find(std::string(kAlbum) + "/" + slot)) clearPicture(*s);
  root.setVisible(kAlbum, false);
  return true;
}

}  // namespace plum
