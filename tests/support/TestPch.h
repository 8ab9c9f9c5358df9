// Headers most tests include, compiled once per build for all test
// executables (they cost more to parse than most tests' own code).
// Only public engine headers and the test framework belong here: a test
// that must see nothing but what it includes opts out (voeng_add_test NO_PCH).
#pragma once

#include <gtest/gtest.h>

#include <Vo3d.h>
#include <ctl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
