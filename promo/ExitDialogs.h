#pragma once
// The Back key and the two ways of asking whether to leave: the exit dialog with two of the
// maker's games (once the more-games sprite sheet has arrived) and the plain exit question.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/image/PictureDecoder.h"
#include "platform/net/HttpClient.h"
#include "promo/MoreGames.h"

namespace plum {

class GameRoot;

/// The app-wide key handler: closes the open overlay in a fixed order or asks whether to leave.
/// It never changes the screen.
void onKeyDown(GameRoot& root);

/// Opens the exit dialog with a fresh random pair of icon tiles.
void openExitDialog(GameRoot& root);
/// Cuts tile 1..4 out of the sprite sheet onto an opaque black picture placed in the exit dialog.
void showImage(GameRoot& root, int tile, int x, int y);
/// The plain exit question with its two lines of text.
void showCustomAlert(GameRoot& root, const std::string& question, const std::string& secondLine);

// The answers.
void yesPress(GameRoot& root);
void nPress(GameRoot& root);
void xPress(GameRoot& root);
void alertYesClick(GameRoot& root);
void alertNoClick(GameRoot& root);

/// The start-up's wiring of the exit question's Yes and No, and of the exit dialog's rate button.
void wireExitQuestion(GameRoot& root);
void wireRateButton(GameRoot& root);

}  // namespace plum
