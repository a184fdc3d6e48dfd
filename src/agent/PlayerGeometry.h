#ifndef KRASP_AGENT_PLAYERGEOMETRY_H
#define KRASP_AGENT_PLAYERGEOMETRY_H

// Geometry of the player layers: conversions between the library's axes
// (x right, y forward, z up) and the player axes (x forward, y left, z up),
// polar forms, points through the localiser's frames, 2-D tests, and the
// closed-form inverse kinematics of one leg. Free functions without state.

#include <array>
#include <utility>

#include <Eigen/Core>

/// One leg's solution: [0] the side (-1 left, +1 right, written by the owner),
/// [1]..[6] hip yaw-pitch, hip roll, hip pitch, knee, ankle pitch, ankle roll
/// in the player layers' sign convention (radians from the inverse kinematics;
/// the walking engine keeps degrees in records of the same shape).
using LegAngles = std::array<double, 7>;

/// Status of legInverseKinematics.
enum LegIKStatus
{
  LEG_IK_OK = 0,                 ///< reachable, every angle within its range
  LEG_IK_OUT_OF_REACH = -1,      ///< solved at full reach, every angle within its range
  LEG_IK_OUT_OF_RANGE = -2,      ///< reachable, some angle outside its range
  LEG_IK_OUT_OF_REACH_RANGE = -3 ///< solved at full reach, some angle outside its range
};

// --- axes and polar forms ---

/// Library vector (x, y, z) -> player vector (y, -x, z).
Eigen::Vector3d toTeamAxes(const Eigen::Vector3d &v);
/// Player vector -> (distance, bearing, elevation); bearing 0 ahead, + to the left.
Eigen::Vector3d toPolar(const Eigen::Vector3d &v);
/// (distance, bearing, elevation) -> player vector.
Eigen::Vector3d fromPolar(const Eigen::Vector3d &polar);

// --- points through the localiser's frames (need the Localizer singleton) ---

/// Field point -> local frame (library axes); z zeroed when flatten.
Eigen::Vector3d transformGlobalToLocal(Eigen::Vector3d p, bool flatten);
/// Local point (library axes) -> field frame; z zeroed when flatten.
Eigen::Vector3d transformLocalToGlobal(Eigen::Vector3d p, bool flatten);
/// Field point -> egocentric point in player axes.
Eigen::Vector3d globalToRelative(Eigen::Vector3d p);
/// Egocentric point in player axes -> field point.
Eigen::Vector3d relativeToGlobal(Eigen::Vector3d v);

// --- 2-D tests (x and y only unless said otherwise) ---

/// Distance from the origin to the line through a and b (a != b).
double distanceToLine(const Eigen::Vector3d &a, const Eigen::Vector3d &b);
/// Intersection of line p1p2 with line p3p4 (z = 0); (0, 0, 0) for parallel lines.
Eigen::Vector3d intersectLines(const Eigen::Vector3d &p1, const Eigen::Vector3d &p2,
                               const Eigen::Vector3d &p3, const Eigen::Vector3d &p4);
/// The 2-D distance between a and b is at most radius.
bool isWithinRadius(const Eigen::Vector3d &a, const Eigen::Vector3d &b, double radius);
/// Segments pq and ab cross strictly (touching or collinear do not).
bool segmentsCross(const Eigen::Vector3d &p, const Eigen::Vector3d &q,
                   const Eigen::Vector3d &a, const Eigen::Vector3d &b);
/// (b - a) / |b - a| with all three components (a != b).
Eigen::Vector3d unitDirection(const Eigen::Vector3d &a, const Eigen::Vector3d &b);
/// b lies on the way from a to p, the detour through b shorter than 0.025 m.
bool isBetween(const Eigen::Vector3d &a, const Eigen::Vector3d &p, const Eigen::Vector3d &b);
/// Foot of the perpendicular from p onto the line through a and b (z = 0).
Eigen::Vector3d footOfPerpendicular(const Eigen::Vector3d &p, const Eigen::Vector3d &a,
                                    const Eigen::Vector3d &b);
/// (lines p1p2 and p3p4 not parallel, parameter of the intersection along p1p2:
/// 0 at p1, 1 at p2; 0 when parallel).
std::pair<bool, double> lineIntersectionParameterA(const Eigen::Vector3d &p1, const Eigen::Vector3d &p2,
                                                   const Eigen::Vector3d &p3, const Eigen::Vector3d &p4);
/// The same with the parameter along p3p4 (0 at p3, 1 at p4).
std::pair<bool, double> lineIntersectionParameterB(const Eigen::Vector3d &p1, const Eigen::Vector3d &p2,
                                                   const Eigen::Vector3d &p3, const Eigen::Vector3d &p4);

// --- leg inverse kinematics ---

/// Solves one leg (side -1 left, any other value right) for the ankle joint
/// centre at `target` (player axes, torso origin, m) with the foot turned by
/// the rotation `footOrientation` (foot frame -> player axes). Writes [1]..[6]
/// of out in radians (never NaN for finite input; an unreachable target is
/// solved at full reach) and returns a LegIKStatus.
int legInverseKinematics(LegAngles &out, int side, const Eigen::Vector3d &target,
                         const Eigen::Matrix4d &footOrientation);

#endif
