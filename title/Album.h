#pragma once
// Her album, over the title screen: the picture-frame button opens the looks she saved, newest
// first, six to a page. A tap on a look shows it large; a swipe or the arrows go through the
// pages, or through the looks one by one when one is large; the close button goes back (from a
// large look to its page, from the page to the title). A press held for 3 seconds on a look takes
// it out of the album, a ring filling meanwhile so that a grown-up sees it working; letting go
// earlier, or sliding away, keeps it.
//
// The album is the clip `albumMC_mc` above the title screen (frame 1 the page, frame 2 one look
// large); the pictures are read from the device's album store and decoded off the game's thread
// by the picture decoder, so they come in between frames. A look the store gives that does not
// decode is passed over.

namespace plum {

class GameRoot;

/// Wires the album button of the title screen and starts with the album closed; at every title
/// showing.
void wireAlbum(GameRoot& root);
/// Closes the album when it is open (the Back key's first use on the title); true when it was.
bool closeAlbum(GameRoot& root);

}  // namespace plum
