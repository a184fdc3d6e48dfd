#include "localisation/Localizer.h"

namespace dovu {

Localizer::Localizer() {}

// The members release their references in the reverse order of declaration;
// a record goes when its last holder (possibly a player layer) lets go.
Localizer::~Localizer() {}

void Localizer::addLocalMeasurement(rf<DynamicObjectInfo> const &, rf<Distribution> const &) {}

void Localizer::addGlobalMeasurement(rf<DynamicObjectInfo> const &, rf<Distribution> const &) {}

void Localizer::onBeam(rf<BeamEvent>) {}

} // namespace dovu
