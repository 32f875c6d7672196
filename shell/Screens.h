#pragma once
// The entry action of each screen, one module each. GameRoot registers them as the frame
// actions of its frames 1 to 7.

namespace plum {

class GameRoot;

void titleEntry(GameRoot& root);         // frame 1, "startpage": the start-up
void instructionsEntry(GameRoot& root);  // frame 2, "inspage"
void washingEntry(GameRoot& root);       // frame 3, "page1"
void stylingEntry(GameRoot& root);       // frame 4, "page2"
void colourEntry(GameRoot& root);        // frame 5
void makeupEntry(GameRoot& root);        // frame 6, "page4"
void endEntry(GameRoot& root);           // frame 7, "endpage"

/// The small clip classes whose only behaviour is set on their first frame.
void registerGenericClasses(GameRoot& root);

}  // namespace plum
