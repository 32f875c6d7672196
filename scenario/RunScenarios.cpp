// The scenario runner alone: `plum-scenarios FILE...` runs each file and exits with the runner's
// status (where the build has no window, there is no game binary to carry it).

#include <iostream>
#include <string>
#include <vector>

#include "Scenario.h"

int main(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) {
    std::cerr << "usage: plum-scenarios FILE...\n";
    return 2;
  }
  return plum::runScenarios(files, std::cout);
}
