#pragma once
// Turns the text of a server message into its tree, as the server
// connection does: the characters, then a closing newline.
#include "parser/Predicate.h"

#include <string>

namespace testsupport {

/// The root of the message's tree; an empty rf when the parser rejects the
/// text (its error text goes to *error when given) or it does not complete
/// a message. Parsing stops at the character that completes the message.
dovu::rf<dovu::Predicate> parseMessage(std::string const &text, std::string *error = nullptr);

/// Takes in a message as the main loop does, up to the world model: the
/// Cochlea, the clock, then the world model (the installed singletons).
/// Throws std::invalid_argument when the text does not parse.
void perceiveUpToWorldModel(std::string const &text);

} // namespace testsupport
