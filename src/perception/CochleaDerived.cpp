// Observations the server does not send, derived from the walked message.

#include "perception/Cochlea.h"

#include "model/Geometry.h"

#include <cmath>

namespace dovu {

namespace {

// The centre circle shows as ten short lines turning by pi/5 from one to
// the next; a junction counts when its angle is within pi/18 of that.
double const circleTurn = 0.6283185307179586;
double const turnTolerance = 0.17453292519943295;
double const junctionDistance = 0.4;
unsigned const circleJunctions = 10;

} // namespace

std::vector<LineJunction> Cochlea::findLineJunctions(std::vector<VisibleLine> lines, double maxDistance)
{
  std::vector<LineJunction> junctions;
  if (lines.size() < 2)
    return junctions;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
  {
    VisibleLine const &a = lines[i];
    for (std::size_t j = i + 1; j < lines.size(); ++j)
    {
      VisibleLine const &b = lines[j];
      Eigen::Vector3d const *aPolar = nullptr;
      Eigen::Vector3d const *bPolar = nullptr;
      if ((a.cartesianStart - b.cartesianStart).norm() < maxDistance)
      {
        aPolar = &a.polarStart;
        bPolar = &b.polarStart;
      }
      else if ((a.cartesianStart - b.cartesianEnd).norm() < maxDistance)
      {
        aPolar = &a.polarStart;
        bPolar = &b.polarEnd;
      }
      else if ((a.cartesianEnd - b.cartesianEnd).norm() < maxDistance)
      {
        aPolar = &a.polarEnd;
        bPolar = &b.polarEnd;
      }
      else if ((a.cartesianEnd - b.cartesianStart).norm() < maxDistance)
      {
        aPolar = &a.polarEnd;
        bPolar = &b.polarStart;
      }
      else
        continue;
      LineJunction junction;
      junction.first = a;
      junction.second = b;
      junction.firstPolar = *aPolar;
      junction.secondPolar = *bPolar;
      junction.firstPoint = polarToCartesian(junction.firstPolar);
      junction.secondPoint = polarToCartesian(junction.secondPolar);
      junctions.push_back(junction);
    }
  }
  return junctions;
}

void Cochlea::synthesizeDerivedData()
{
  if (d_visibleLines.empty())
    return;

  // The search is quadratic: a message full of short lines must not make it
  // expensive, and the circle needs only ten.
  std::vector<VisibleLine> shortLines;
  for (VisibleLine const &line : d_visibleLines)
  {
    if (shortLines.size() >= maxShortLines)
      break;
    if (isShortLine(line))
      shortLines.push_back(line);
  }

  std::vector<LineJunction> junctions = findLineJunctions(shortLines, junctionDistance);
  unsigned accepted = 0;
  Eigen::Vector3d sum = Eigen::Vector3d::Zero();
  for (LineJunction const &junction : junctions)
  {
    Eigen::Vector3d firstDir = junction.first.cartesianStart - junction.first.cartesianEnd;
    Eigen::Vector3d secondDir = junction.second.cartesianStart - junction.second.cartesianEnd;
    firstDir /= firstDir.norm();
    secondDir /= secondDir.norm();
    double angle = std::acos(firstDir.dot(secondDir));
    // A zero-length line gives a NaN angle, which fails this test.
    if (std::fabs(angle - circleTurn) < turnTolerance)
    {
      ++accepted;
      sum += junction.firstPoint;
      sum += junction.secondPoint;
    }
  }
  if (accepted != circleJunctions)
    return;

  Eigen::Vector3d polar = cartesianToPolar(Eigen::Vector3d(sum * 0.05));
  if (!std::isfinite(polar.x()) || !std::isfinite(polar.y()) || !std::isfinite(polar.z()))
    return;
  d_info[iCenterCircle] = Eigen::Vector4d(polar.x(), polar.y(), polar.z(), 0.0);
  double now = d_info[iNow].x();
  d_dts[iCenterCircle] = timeDifference(now, d_timestamps[iCenterCircle]);
  d_timestamps[iCenterCircle] = now;
}

} // namespace dovu
