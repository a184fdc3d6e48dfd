/*
 * Shared helpers for the perception tests: listOf parses message text and returns its first
 * top-level list, makeCochlea builds a store with a team name already set, and realMessages loads
 * the recorded server lines. nonFiniteEntry scans a store's values, stamps, visible lines, line
 * end points, heard messages and own position, and names the first one that is not finite.
 */
#pragma once
// Message trees and store checks shared by the perception tests.

#include "perception/Cochlea.h"
#include "support/MessageText.h"
#include "support/TestPaths.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace cochleatest {

using testsupport::parseMessage;

/// The first top-level list of a message, e.g. listOf("(pol 1 2 3)").
inline dovu::rf<dovu::Predicate> listOf(std::string const &text)
{
  dovu::rf<dovu::Predicate> root = parseMessage(text);
  // An unparseable or empty text gives a null handle rather than an error.
  if (!root || root->size() == 0)
    return dovu::rf<dovu::Predicate>();
  return root->getPredicateChecked(0);
}

inline std::unique_ptr<dovu::Cochlea> makeCochlea(std::string const &team = "Krasp")
{
  std::unique_ptr<dovu::Cochlea> cochlea(new dovu::Cochlea);
  cochlea->setTeamName(team);
  return cochlea;
}

/// The 200 recorded server messages, one a line.
inline std::vector<std::string> realMessages()
{
  std::vector<std::string> lines;
  std::ifstream in(testpaths::data("server-messages.txt"));
  std::string line;
  // If the file is missing, the first getline fails at once and the list comes back empty; blank
  // lines are skipped.
  while (std::getline(in, line))
    if (!line.empty())
      lines.push_back(line);
  return lines;
}

inline bool finite(Eigen::Vector3d const &v)
{
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

/// Empty when everything the store holds is a number; otherwise names the
/// first offending entry.
inline std::string nonFiniteEntry(dovu::Cochlea const &c)
{
  using dovu::Cochlea;
  for (int i = 0; i < Cochlea::iInfoCount; ++i)
  {
    Cochlea::InfoID id = static_cast<Cochlea::InfoID>(i);
    Eigen::Vector4d const &v = c.getInfo(id);
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(v[k]))
        return "value " + std::to_string(i);
    if (!std::isfinite(c.getTimestamp(id)) || !std::isfinite(c.getDt(id)))
      return "stamp " + std::to_string(i);
  }
  for (dovu::VisibleLine const &line : c.getVisibleLines())
    if (!finite(line.polarStart) || !finite(line.polarEnd) || !finite(line.cartesianStart) ||
        !finite(line.cartesianEnd) || !std::isfinite(line.length))
      return "line";
  for (Eigen::Vector3d const &e : c.getLineEndpoints())
    if (!finite(e))
      return "line end point";
  for (dovu::HeardMessage const &m : c.getHeardMessages())
    if (!std::isfinite(m.time) || !std::isfinite(m.direction))
      return "heard message";
  if (!c.getMyPos().allFinite())
    return "mypos";
  return std::string();
}

} // namespace cochleatest
