// The scenario runner: `plum-scenarios FILE...` plays each file headless against the game's
// stations and exits with the runner's status. It is a program of its own, so that the game's
// binary carries neither the runner's loopback server nor its test pictures.

#include <iostream>
#include <string>
#include <vector>

#include "app/Stations.h"
#include "scenario/Scenario.h"

int main(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) {
    std::cerr << "usage: plum-scenarios FILE...\n";
    return 2;
  }
  return plum::runScenarios(plum::gameStations(), files, std::cout);
}
