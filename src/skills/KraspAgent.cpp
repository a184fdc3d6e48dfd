/*
 * Builds the agent on the Role layer and keeps its player number; init puts a KalmanLocalizer
 * behind the shared Localizer singleton.
 */
#include "skills/KraspAgent.h"

#include "comm/AgentSocketComm.h"
#include "localisation/KalmanLocalizer.h"
#include "localisation/Localizer.h"
#include "runtime/Singleton.h"

using dovu::Singleton;

KraspAgent::KraspAgent(std::string teamName, std::string confFile, std::string host, int port,
                       int unum)
  : Role(teamName, confFile, host, port, unum)
{
  playerNumber = unum;
}

void KraspAgent::init()
{
  Singleton<dovu::Localizer>::initialize<dovu::KalmanLocalizer>();
}
