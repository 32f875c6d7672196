// The start and end feeds: two short texts on the settings host that steer the privacy notice,
// the gate and the promotional pictures without a new release. Both are fetched at every showing
// of the title screen and read once complete; whatever goes wrong leaves the built-in values.

#include "Feeds.h"

#include "FeedText.h"
#include "Gate.h"
#include "PromoPictures.h"

namespace plum {

namespace {

constexpr double kFeedTimeoutMs = 4000;

}  // namespace

void Feeds::resetFeedBuffers() {
  priacyStringData.clear();
  priacyStringData2.clear();
  privacyParents = "parents=off";
  privacyPrivacy = "privacy=on";
}

void Feeds::resetRemoteImages() {
  start_remote_id.clear();
  start_remote_img.clear();
  end_remote_id.clear();
  end_remote_img.clear();
}

void Feeds::createImageHolders() {
  xmlClickLink.clear();
  xmlClickLink2.clear();
}

void Feeds::imageReady(const std::string& id, const std::string& url) {
  xmlClickLink = id;
  pictures_.loadXmlImage(url);
}

void Feeds::imageReady2(const std::string& id, const std::string& url) {
  xmlClickLink2 = id;
  pictures_.loadXmlImage2(url);
}

void Feeds::requestFeeds() {
  loadPrivacy();
  loadPrivacy2();
}

void Feeds::loadPrivacy() {
  // A fetch of an earlier showing that is still on its way would write into this showing's text.
  if (startRequest) http_.cancel(startRequest);
  startRequest = http_.get(
      {privacyTxt, kFeedTimeoutMs, HttpClient::kFeedLimit},
      {.onData = life_.guarded([this](std::string_view piece) { priacyStringData.append(piece); }),
       .onComplete = life_.guarded([this] {
         startRequest = 0;
         priacyLoadingComplete();
       }),
       .onError = life_.guarded([this](HttpFailure) {
         // The defaults of this showing decide: the terms dialog opens, the gate keeps its values.
         startRequest = 0;
         setupPrivacy();
       })});
}

void Feeds::loadPrivacy2() {
  if (endRequest) http_.cancel(endRequest);
  endRequest = http_.get(
      {privacyTxt2, kFeedTimeoutMs, HttpClient::kFeedLimit},
      {.onData = life_.guarded([this](std::string_view piece) { priacyStringData2.append(piece); }),
       .onComplete = life_.guarded([this] {
         endRequest = 0;
         priacyLoadingComplete2();
       }),
       // A failed end feed changes nothing: no end image, no pop-up image 2.
       .onError = life_.guarded([this](HttpFailure) { endRequest = 0; })});
}

void Feeds::priacyLoadingComplete() {
  // A text that is not a start feed (an error page, an empty or cut-short answer) is treated
  // like a failed fetch: the privacy defaults of this showing, and the gate as it was.
  if (std::optional<StartFeed> f = readStartFeed(priacyStringData)) {
    privacyParents = f->parents;
    privacyPrivacy = f->privacy;
    // A keyed field without its key leaves its target as it was. The gate values stay texts.
    if (f->showCases) gate_.showCases = *f->showCases;
    if (f->loading_time) gate_.loading_time = *f->loading_time;
    if (f->show_interstitial_at_second) gate_.show_interstitial_at_second = *f->show_interstitial_at_second;
    if (f->small_id) start_remote_id = *f->small_id;
    if (f->small_img) start_remote_img = *f->small_img;
    pictures_.laodImage_START(start_remote_img);
    imageReady(f->xml_img_id.value_or(""), f->img_img_url.value_or(""));
  }
  setupPrivacy();
}

void Feeds::priacyLoadingComplete2() {
  std::optional<EndFeed> f = readEndFeed(priacyStringData2);
  if (!f) return;
  if (f->small_id) end_remote_id = *f->small_id;
  if (f->small_img) end_remote_img = *f->small_img;
  pictures_.laodImage_END(end_remote_img);
  imageReady2(f->xml_img_id.value_or(""), f->img_img_url.value_or(""));
}

}  // namespace plum
