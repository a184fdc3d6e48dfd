#include "runtime/RC3DClock.h"

#include "perception/Cochlea.h"
#include "runtime/Singleton.h"

#include <iostream>

namespace dovu {

namespace {

// Two server cycles of 0.02 s or more between messages: one was missed.
double const skipThreshold = 0.04;

} // namespace

void RC3DClock::update()
{
  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  double const t = cochlea.getInfo(Cochlea::iNow)[0];
  if (t == 0)
    return;
  d_dt = t - d_time;
  if (d_dt >= skipThreshold)
    std::cerr << "Skipping messages! dt: " << d_dt << std::endl;
  d_time = t;
}

} // namespace dovu
