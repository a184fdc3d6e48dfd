#pragma once
// Where the tests find their data and the build's outputs.
#include <string>

namespace testpaths {
inline std::string data(const std::string &name) { return std::string(KRASP_TEST_DATA) + "/" + name; }
inline std::string source(const std::string &name) { return std::string(KRASP_SOURCE_DIR) + "/" + name; }
}
