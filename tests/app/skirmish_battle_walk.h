// The fixture of the walks through a battle started by the --battle road: a
// copy of the demo installation, the test's clock, and the Skirmish map, with
// the walk's own reader of the battle's mouse.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app_test_support.h"
#include "battle/battle_loop.h"
#include "demo_copy.h"
#include "test_support.h"

namespace apptest {

class SkirmishBattleWalk : public testing::Test {
protected:
    explicit SkirmishBattleWalk(void (*readMouse)()) : readMouse_(readMouse) {}
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir_.path(), error)) << error;
        battleLoopHooks.readMouseInput = readMouse_;
    }
    void TearDown() override { battleLoopHooks.readMouseInput = nullptr; }

    KeepCurrentDirectory keep_;
    testsupport::VirtualClock clock_;
    testsupport::TempDir dir_;
    ScopedEnv registry_{"VESKARN_REGISTRY", dir_.file("registry.ini")};
    ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
    ScopedEnv battle_{"VESKARN_BATTLE", "Skirmish.MAP"};

private:
    void (*readMouse_)();
};

}  // namespace apptest
