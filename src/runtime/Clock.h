#ifndef DOVU_RUNTIME_CLOCK_H
#define DOVU_RUNTIME_CLOCK_H

namespace dovu {

/// The simulation time of the newest message that carried one, in seconds of
/// server time. A singleton (`Singleton<Clock>`); start-up installs an
/// RC3DClock. Updated once per wait step and loop pass, after the Cochlea.
class Clock
{
public:
  Clock() : d_time(0), d_dt(0) {}
  virtual ~Clock() {}

  virtual void update() = 0;

  double getTime() const { return d_time; }
  /// The difference between the current time and the one before it.
  double getDt() const { return d_dt; }

protected:
  double d_time;
  double d_dt;
};

} // namespace dovu

#endif
