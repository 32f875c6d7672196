#pragma once
// The scenario checks of the styling station.

namespace plum {

struct ScenarioTables;

/// `expect dryer playing|stopped`: whether the dryer's hum still plays on its channel.
void addStylingChecks(ScenarioTables& tables);

}  // namespace plum
