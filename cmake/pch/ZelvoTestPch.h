// The program's precompiled headers plus the test framework, shared by every
// test program.
#pragma once

#include "ZelvoPch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
