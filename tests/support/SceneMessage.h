#pragma once
// Builds the server's perception message for a robot standing at a given
// place on the field, in the server's own form: time, game state, gyro,
// accelerometer, the 22 joint angles and, when asked, the vision of the four
// corner flags, the four goal posts and the ball in polar coordinates from
// the camera (optionally the camera in the head, turned by the head's joints,
// with the server's view cone). End-to-end tests script games with it.
#include <map>
#include <string>

namespace testsupport {

struct SceneSpec
{
  double time = 0.0;          ///< server time, s
  double gameTime = 0.0;      ///< game time, s
  std::string playMode = "BeforeKickOff";
  int reportUnum = 0;         ///< put (unum N) (team left) into the game state when > 0
  /// The robot: field position and facing (rad); its camera's height.
  double x = 0.0, y = 0.0, facing = 0.0, cameraHeight = 0.5;
  /// When set, the camera sits in the head as on the server's humanoid: it
  /// pans and tilts with hj1 and hj2 of jointDegrees, above a torso
  /// torsoHeight above the ground at (x, y); cameraHeight is then unused.
  /// Otherwise the camera looks along the facing from cameraHeight.
  bool cameraOnHead = false;
  double torsoHeight = 0.33;
  /// With cameraOnHead: half the camera's view, horizontally and vertically
  /// (degrees); what lies outside is not seen. 0 sees everything.
  double viewHalfAngle = 0.0;
  /// Torso gyro, degrees per second about the torso's axes (x right, y forward, z up).
  double gyroX = 0.0, gyroY = 0.0, gyroZ = 0.0;
  /// The ball's field position.
  double ballX = 0.0, ballY = 0.0;
  bool vision = true;
  /// Accelerometer reading, m/s^2 (torso frame; 9.81 up when standing).
  double accX = 0.0, accY = 0.0, accZ = 9.81;
  /// Joint angles in degrees by perceptor name (hj1, llj3, ...); others 0.
  std::map<std::string, double> jointDegrees;
  /// Field length and width, goal width and height (the project's defaults).
  double fieldLength = 30.0, fieldWidth = 20.0, goalWidth = 2.1, goalHeight = 0.8;
};

std::string sceneMessage(SceneSpec const &spec);

} // namespace testsupport
