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
  default:
    // Key 6 and unknown keys have no role; playPositionalRole runs nothing for them.
    playPositionalRole(key);
    break;
  }
}

int Role::defaultRoleKey(int first, int last) const
{
  if (playerNumber < 1 || playerNumber > 11)
    return 0;
  if (roles[playerNumber - 1] == 1)
    return 1;
  return playerNumber >= first && playerNumber <= last ? defaultKey[playerNumber] : 0;
}

int Role::heldRoleKey() const
{
  if (playerNumber < 1 || playerNumber > 11)
    return 0;
  return roles[playerNumber - 1];
}

void Role::playDefaultRole(int first, int last)
{
  playRoleOfKey(defaultRoleKey(first, last));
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
  if (!dispatchGetUp(dispatchState.gettingUp11))
    playRoleOfKey(heldRoleKey());
}
