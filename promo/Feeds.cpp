// The start and end feeds: two short texts on the settings host that steer the privacy notice,
// the gate and the promotional pictures without a new release. Both are fetched at every showing
// of the title screen and read once complete; whatever goes wrong leaves the built-in values.

#include "FeedText.h"
#include "Promo.h"
#include "shell/GameRoot.h"

namespace plum {

namespace {

constexpr double kFeedTimeoutMs = 4000;

}  // namespace

void Promo::requestFeeds() {
  loadPrivacy();
  loadPrivacy2();
}

void Promo::loadPrivacy() {
  HttpClient& http = root_.devices().http;
  // A fetch of an earlier showing that is still on its way would write into this showing's text.
  if (feeds.startRequest) http.cancel(feeds.startRequest);
  feeds.startRequest = http.get(
      {feeds.privacyTxt, kFeedTimeoutMs, HttpClient::kFeedLimit},
      {.onData = guarded([this](std::string_view piece) { feeds.priacyStringData.append(piece); }),
       .onComplete = guarded([this] {
         feeds.startRequest = 0;
         priacyLoadingComplete();
       }),
       .onError = guarded([this](HttpFailure) {
         // The defaults of this showing decide: the terms dialog opens, the gate keeps its values.
         feeds.startRequest = 0;
         setupPrivacy();
       })});
}

void Promo::loadPrivacy2() {
  HttpClient& http = root_.devices().http;
  if (feeds.endRequest) http.cancel(feeds.endRequest);
  feeds.endRequest = http.get(
      {feeds.privacyTxt2, kFeedTimeoutMs, HttpClient::kFeedLimit},
      {.onData = guarded([this](std::string_view piece) { feeds.priacyStringData2.append(piece); }),
       .onComplete = guarded([this] {
         feeds.endRequest = 0;
         priacyLoadingComplete2();
       }),
       // A failed end feed changes nothing: no end image, no pop-up image 2.
       .onError = guarded([this](HttpFailure) { feeds.endRequest = 0; })});
}

void Promo::priacyLoadingComplete() {
  // A text that is not a start feed (an error page, an empty or cut-short answer) is treated
  // like a failed fetch: the privacy defaults of this showing, and the gate as it was.
  if (std::optional<StartFeed> f = readStartFeed(feeds.priacyStringData)) {
    feeds.privacyParents = f->parents;
    feeds.privacyPrivacy = f->privacy;
    // A keyed field without its key leaves its target as it was. The gate values stay texts.
    if (f->showCases) gate.showCases = *f->showCases;
    if (f->loading_time) gate.loading_time = *f->loading_time;
    if (f->show_interstitial_at_second) gate.show_interstitial_at_second = *f->show_interstitial_at_second;
    if (f->small_id) feeds.start_remote_id = *f->small_id;
    if (f->small_img) feeds.start_remote_img = *f->small_img;
    laodImage_START(feeds.start_remote_img);
    imageReady(f->xml_img_id.value_or(""), f->img_img_url.value_or(""));
  }
  setupPrivacy();
}

void Promo::priacyLoadingComplete2() {
  std::optional<EndFeed> f = readEndFeed(feeds.priacyStringData2);
  if (!f) return;
  if (f->small_id) feeds.end_remote_id = *f->small_id;
  if (f->small_img) feeds.end_remote_img = *f->small_img;
  laodImage_END(feeds.end_remote_img);
  imageReady2(f->xml_img_id.value_or(""), f->img_img_url.value_or(""));
}

}  // namespace plum
