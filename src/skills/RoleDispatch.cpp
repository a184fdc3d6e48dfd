// Role dispatch by player number: each dispatcher gets a fallen player up,
// or plays the chaser or the player's positional role.

#include "skills/Role.h"

namespace {

/// The default role key of player numbers 2 to 10 (index: number).
int const defaultKey[12] = {0, 0, 3, 4, 5, 7, 8, 9, 10, 11, 12, 0};

} // namespace

bool Role::dispatchGetUp(bool &gettingUp)
{
  if (isFallen())
    gettingUp = true;
  else if (!gettingUp)
    return false;
  if (getUp())
    gettingUp = false;
  return true;
}

void Role::playRoleOfKey(int key)
{
  switch (key)
  {
  case 1: playChaser(); break;
  case 2: playGoalie(); break;
  case 3: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
    playPositionalRole(key);
    break;
  default: break; // key 6 and unknown keys have no role
  }
}

void Role::playDefaultRole(int first, int last)
{
  if (playerNumber < first || playerNumber > last)
    return;
  if (roles[playerNumber - 1] == 1)
    playChaser();
  else
    playRoleOfKey(defaultKey[playerNumber]);
}

void Role::playUniforms2to4()
{
  if (!dispatchGetUp(dispatchState.gettingUp2to4))
    playDefaultRole(2, 4);
}

void Role::playUniforms5to6()
{
  if (!dispatchGetUp(dispatchState.gettingUp5to6))
    playDefaultRole(5, 6);
}

void Role::playUniforms7to10()
{
  if (!dispatchGetUp(dispatchState.gettingUp7to10))
    playDefaultRole(7, 10);
}

void Role::playUniform11()
{
  if (dispatchGetUp(dispatchState.gettingUp11))
    return;
  if (playerNumber >= 1 && playerNumber <= 11)
    playRoleOfKey(roles[playerNumber - 1]);
}
